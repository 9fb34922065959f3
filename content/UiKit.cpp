// content/UiKit.cpp: the widget shapes of every screen.
#include "content/UiKit.h"

namespace content::ui {

// Builds the widget shapes as UI objects under a given parent: each helper creates an object,
// places or stretches its RectTransform, then adds the components that draw it or take presses.
// Node and Fill are the two bases. Shade grows out of Fill, while Card, Label, Picture and
// MakeButton grow out of Node, and MakeButton calls Label again for its caption. The centred
// versions run the same builders and then shift the pivot to the middle. Nothing is stored here,
// so the returned reference is the caller's way to change a widget further.
engine::GameObject& MakeCanvas(engine::Scene& scene, std::string name, int sortingOrder) {
    engine::GameObject& canvas = scene.CreateObject(std::move(name));
    canvas.AddComponent<engine::RectTransform>();
    auto& surface = canvas.AddComponent<engine::Canvas>();
    surface.sortingOrder = sortingOrder;
    surface.screenMatchMode = engine::ScreenMatchMode::Expand;
    return canvas;
}

engine::GameObject& Node(engine::GameObject& parent, std::string name, const glm::vec2& anchor,
                         const glm::vec2& size, const glm::vec2& offset) {
    engine::GameObject& object = engine::CreateUiObject(parent, std::move(name));
    object.GetComponent<engine::RectTransform>()->Place(anchor, size, offset);
    return object;
}

engine::GameObject& Fill(engine::GameObject& parent, std::string name, bool panel) {
    engine::GameObject& object = engine::CreateUiObject(parent, std::move(name));
    // Stretched rather than placed, so it takes its size from the parent and needs no anchor or
    // offset.
    object.GetComponent<engine::RectTransform>()->Stretch();
    if (panel) {
        object.AddComponent<engine::Panel>();
    }
    return object;
}

engine::GameObject& Shade(engine::GameObject& parent, std::string name, const engine::Color& colour) {
    // Leaves `panel` at its default of true, so the shade carries a Panel and shows or hides
    // together with its contents.
    engine::GameObject& object = Fill(parent, std::move(name));
    auto& background = object.AddComponent<engine::Image>();
    background.color = colour;
    return object;
}

engine::GameObject& Card(engine::GameObject& parent, std::string name, const glm::vec2& anchor,
                         const glm::vec2& size, const glm::vec2& offset, const engine::Color& colour) {
    engine::GameObject& object = Node(parent, std::move(name), anchor, size, offset);
    object.AddComponent<engine::Panel>();
    auto& background = object.AddComponent<engine::Image>();
    background.sprite = engine::sprites::RoundedRect(48.0f);
    background.color = colour;
    // The canvas's y axis points up, so a negative distance drops the shadow below the card.
    object.AddComponent<engine::Shadow>().effectDistance = {0.0f, -10.0f};
    return object;
}

engine::Text& Label(engine::GameObject& parent, std::string name, std::string text, float fontSize,
                    const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                    const engine::Color& colour, engine::TextAnchor alignment) {
    engine::GameObject& object = Node(parent, std::move(name), anchor, size, offset);
    auto& label = object.AddComponent<engine::Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = colour;
    label.alignment = alignment;
    label.bestFit = true;
    // Light text over the game gets an outline, so it reads on sky, water and floor alike.
    if (colour.r + colour.g + colour.b > 2.0f) {
        // The test adds the three channels and ignores alpha: white sums to 3 and is outlined, (1,
        // 0.8, 0.3) at 2.1 still is, (1, 0.6, 0.1) at 1.7 is not.
        object.AddComponent<engine::Outline>().effectDistance = {3.0f, 3.0f};
    }
    return label;
}

engine::Image& Picture(engine::GameObject& parent, std::string name, const engine::Sprite& sprite,
                       const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                       const engine::Color& colour) {
    engine::GameObject& object = Node(parent, std::move(name), anchor, size, offset);
    auto& image = object.AddComponent<engine::Image>();
    image.sprite = sprite;
    image.color = colour;
    image.preserveAspect = true;
    return image;
}

engine::Button& MakeButton(engine::GameObject& parent, std::string name, std::string caption,
                           const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                           const engine::Color& colour) {
    engine::GameObject& object = Node(parent, std::move(name), anchor, size, offset);
    auto& face = object.AddComponent<engine::Image>();
    // Taken from the shorter side, so wide and square buttons keep the same look: 600 × 170 gives
    // 51, a 100 × 100 icon button gives 30.
    face.sprite = engine::sprites::RoundedRect(std::min(size.x, size.y) * 0.3f);
    face.color = colour;
    object.AddComponent<engine::Shadow>().effectDistance = {0.0f, -8.0f};
    auto& button = object.AddComponent<engine::Button>();
    // The button's state colours act on this image, which sits on the same object and so lives as
    // long as the button.
    button.targetGraphic = &face;
    // A button that cannot be pressed yet (RATE before a star) dims but stays solid: a see-through face
    // would show the card's or the arena's edges through it and read as broken rather than waiting.
    button.colors.disabled = engine::Color(0.62f, 0.62f, 0.62f, 1.0f);
    if (!caption.empty()) {
        // The type follows the height up to the heading size: a height of 170 gives 71.4, while
        // 200 would give 84 and is held at 72. The text box keeps 20 units free at each side and
        // 10 above and below, so a captioned button must be larger than 40 × 20.
        Label(object, "Caption", std::move(caption), std::min(size::kHeading, size.y * 0.42f), {0.5f, 0.5f},
              size - glm::vec2(40.0f, 20.0f));
    }
    return button;
}

namespace centred {

namespace {
// Turns an element hung by its anchor point into one placed by its centre. A 200 × 100 element at
// the top-right anchor with offset (-120, -80) first has its corner there and its centre at (-220,
// -130); afterwards the centre itself is at (-120, -80).
template <class T>
T& Centre(T& element) {
    auto& rect = *element.gameObject().template GetComponent<engine::RectTransform>();
    // Read before the pivot changes and set again after it, so the caller's offset keeps its
    // numbers and only its meaning moves to the centre.
    const glm::vec2 offset = rect.anchoredPosition();
    rect.pivot = glm::vec2(0.5f);
    rect.SetAnchoredPosition(offset);
    return element;
}
engine::GameObject& Centre(engine::GameObject& object) {
    Centre(*object.GetComponent<engine::RectTransform>());
    return object;
}
} // namespace

engine::GameObject& Node(engine::GameObject& parent, std::string name, const glm::vec2& anchor,
                         const glm::vec2& size, const glm::vec2& offset) {
    // The ui:: prefix matters in these wrappers: a plain Node here would find this very function
    // and call itself without end.
    return Centre(ui::Node(parent, std::move(name), anchor, size, offset));
}

engine::GameObject& Card(engine::GameObject& parent, std::string name, const glm::vec2& anchor,
                         const glm::vec2& size, const glm::vec2& offset, const engine::Color& colour) {
    return Centre(ui::Card(parent, std::move(name), anchor, size, offset, colour));
}

engine::Text& Label(engine::GameObject& parent, std::string name, std::string text, float fontSize,
                    const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                    const engine::Color& colour, engine::TextAnchor alignment) {
    return Centre(ui::Label(parent, std::move(name), std::move(text), fontSize, anchor, size, offset, colour,
                            alignment));
}

engine::Image& Picture(engine::GameObject& parent, std::string name, const engine::Sprite& sprite,
                       const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                       const engine::Color& colour) {
    return Centre(ui::Picture(parent, std::move(name), sprite, anchor, size, offset, colour));
}

engine::Button& MakeButton(engine::GameObject& parent, std::string name, std::string caption,
                           const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset,
                           const engine::Color& colour) {
    // The caption needs no shift of its own: it is anchored to the middle of the button's face and
    // follows it.
    return Centre(ui::MakeButton(parent, std::move(name), std::move(caption), anchor, size, offset, colour));
}

} // namespace centred

} // namespace content::ui
