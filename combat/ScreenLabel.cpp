// combat/ScreenLabel.cpp: following world objects with canvas labels.
#include "combat/ScreenLabel.h"

#include "engine/math.h"

#include <algorithm>
#include <string_view>
#include <vector>

// Projects world points onto the match canvas and keeps fighters' name panels there.
// NamePlate::Create looks up the canvas and cameras, then instantiates the panel. Follow moves the
// panel root, and its Transform overload goes on to FitPlate, which sizes, clamps and shows the
// visible child and records the result in a NamePlateFit. NamePlateStack::Update compares those
// records across the folder and sets covered, which the next FitPlate turns into visibility.
// Create has to come before Follow, because without the canvas nothing is placed.
void ScreenLabelPlacement::Find(const engine::Scene& scene) {
    if (engine::GameObject* canvas = scene.FindWithTag("canvas")) {
        MainCanvas = canvas->GetComponent<engine::RectTransform>();
    }
    if (engine::GameObject* uiCamera = scene.Find("UICamera")) {
        UICam = uiCamera->GetComponent<engine::Camera>();
    }
    mainCamera = engine::Camera::main(scene);
}

void ScreenLabelPlacement::Place(engine::GameObject& label, const glm::vec3& worldPoint) {
    // UICam is not required: it is handed on as null when it was not found.
    if (!MainCanvas || !mainCamera) {
        return;
    }
    screenPos = mainCamera->WorldToScreenPoint(worldPoint);
    engine::ScreenPointToLocalPointInRectangle(*MainCanvas, glm::vec2(screenPos), UICam.Get(), localPos);
    label.transform().SetLocalPosition(glm::vec3(localPos.x, localPos.y, 0.0f));
}

bool ScreenLabelPlacement::Project(const glm::vec3& worldPoint, glm::vec2& local, float& distance) const {
    if (!MainCanvas || !mainCamera) {
        return false;
    }
    const glm::vec3 screen = mainCamera->WorldToScreenPoint(worldPoint);
    // Depth is tested before the 2D conversion, since a point behind the camera can still yield
    // plausible x and y. On this return local and distance keep the caller's values.
    if (screen.z <= 0.0f) {
        return false;
    }
    distance = glm::distance(mainCamera->transform().position(), worldPoint);
    return engine::ScreenPointToLocalPointInRectangle(*MainCanvas, glm::vec2(screen), UICam.Get(), local);
}

void SetNamePanel(engine::GameObject& panel, const std::string& name, const engine::Sprite& flag) {
    engine::Transform& root = panel.transform();
    // Both levels are checked because the name node is a grandchild of the root; a panel without
    // it is left untouched.
    if (root.childCount() == 0 || root.GetChild(0).childCount() == 0) {
        return;
    }
    SetNamePanelName(panel, name);
    engine::Transform& nameNode = root.GetChild(0).GetChild(0);
    // The flag hangs under the name node, so a panel without one still gets its name.
    if (nameNode.childCount() > 0) {
        if (auto* image = nameNode.GetChild(0).gameObject().GetComponent<engine::Image>()) {
            image->sprite = flag;
        }
    }
}

void SetNamePanelName(engine::GameObject& panel, const std::string& name) {
    engine::Transform& root = panel.transform();
    if (root.childCount() == 0 || root.GetChild(0).childCount() == 0) {
        return;
    }
    if (auto* text = root.GetChild(0).GetChild(0).gameObject().GetComponent<engine::Text>()) {
        text->text = name;
    }
}

namespace {
// The folder is hidden while a menu is up, and a hidden object is not found by its tag: it is then looked
// for among the canvas's own children.
engine::GameObject* NamesFolder(const engine::Scene& scene) {
    constexpr std::string_view kTag = "emptyForNames";
    if (engine::GameObject* names = scene.FindWithTag(kTag)) {
        return names;
    }
    engine::GameObject* canvas = scene.FindWithTag("canvas");
    if (!canvas) {
        return nullptr;
    }
    engine::Transform& children = canvas->transform();
    // Looks at direct children only; a hidden folder nested deeper yields null.
    for (int i = 0; i < children.childCount(); ++i) {
        if (engine::GameObject& child = children.GetChild(i).gameObject(); child.CompareTag(kTag)) {
            return &child;
        }
    }
    return nullptr;
}
} // namespace

engine::GameObject* NamePlate::Create(engine::Scene& scene, const engine::Template* prefab,
                                      const glm::vec3& at) {
    // Runs before the template check, so placement is filled in even when no panel is made.
    placement.Find(scene);
    if (!prefab) {
        return nullptr;
    }
    engine::GameObject& panel = scene.Instantiate(*prefab, at, engine::kIdentity);
    // Without a folder the panel stays where it was instantiated, and no stack settles its
    // overlaps.
    if (engine::GameObject* names = NamesFolder(scene)) {
        panel.transform().SetParent(&names->transform(), false);
        // The first panel put in a folder brings the stack; later ones find it, so the folder is
        // settled once per frame.
        if (!names->GetComponent<NamePlateStack>()) {
            names->AddComponent<NamePlateStack>();
        }
    }
    return &panel;
}

void NamePlate::Follow(const engine::Scene& scene, engine::GameObject* panel, const glm::vec3& fighter,
                       int height) {
    if (!panel) {
        return;
    }
    // Read again on each call so that the panel follows a camera switch; the canvas and UICam stay
    // as Create found them.
    placement.mainCamera = engine::Camera::main(scene);
    placement.Place(*panel, fighter + glm::vec3(0.0f, static_cast<float>(height), 0.0f));
}

void NamePlate::Follow(const engine::Scene& scene, engine::GameObject* panel,
                       const engine::Transform& fighter, int height) {
    if (!panel) {
        return;
    }
    // The root moves first: FitPlate subtracts its local position to place the plate.
    Follow(scene, panel, fighter.position(), height);
    FitPlate(*panel, fighter);
}

void NamePlate::FitPlate(engine::GameObject& panel, const engine::Transform& fighter) {
    engine::Transform& root = panel.transform();
    if (root.childCount() == 0 || !placement.MainCanvas) {
        return;
    }
    engine::GameObject& plate = root.GetChild(0).gameObject();
    auto* plateRect = plate.GetComponent<engine::RectTransform>();
    if (!plateRect) {
        return;
    }
    // Added on the first fit; until then NamePlateStack passes over this panel.
    NamePlateFit* fit = panel.GetComponent<NamePlateFit>();
    if (!fit) {
        fit = &panel.AddComponent<NamePlateFit>();
    }
    // The absolute value keeps the head above the origin under a mirrored scale. At scale 2 the
    // head is 2.3 units up.
    const glm::vec3 head =
        fighter.position() + glm::vec3(0.0f, kHeadPerScale * std::abs(fighter.localScale().y), 0.0f);
    glm::vec2 headLocal(0.0f);
    float distance = 0.0f;
    const engine::Rect canvas = placement.MainCanvas->rect();
    // The projection is tested first, so headLocal is read only when it was computed. A head
    // outside the canvas hides the plate, even though the clamp below could pull it back in.
    fit->onScreen = placement.Project(head, headLocal, distance) && canvas.Contains(headLocal);
    if (fit->onScreen) {
        // Full size up to 40 units, then shrinking: at 50 the scale is 0.8, and past about 73 it
        // stays at 0.55. The floor on distance avoids a division by zero.
        const float scale = std::clamp(kNearDistance / std::max(distance, 1e-3f), kSmallest, 1.0f);
        const glm::vec2 half = plateRect->sizeDelta * 0.5f * scale;
        // Adding half the height puts the plate's lower edge, not its middle, at the lift above
        // the head: 11.2 canvas units at scale 0.8.
        glm::vec2 center = headLocal + glm::vec2(0.0f, kLift * scale + half.y);
        // Wholly on screen, and under the top bar rather than behind it.
        const glm::vec2 low = canvas.min + half + glm::vec2(kEdgeMargin);
        const glm::vec2 high = canvas.max - half - glm::vec2(kEdgeMargin, kTopReserve);
        // When the plate is too big for the free area, high falls below low, and glm::clamp needs
        // ordered bounds. Raising high to low then settles on the low edge.
        center = glm::clamp(center, low, glm::max(low, high));
        fit->distance = distance;
        fit->center = center;
        fit->halfSize = half;
        // The centre is in canvas units but the plate hangs under the moved root: centre (120, 80)
        // with the root at (100, 50) gives (20, 30).
        plateRect->SetAnchoredPosition(center - glm::vec2(root.localPosition()));
        if (plate.transform().localScale().x != scale) {
            plate.transform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
        }
    }
    // Only the plate is switched, never the panel: the stack skips inactive panels, so hiding the
    // panel would drop it from the overlap test and clear covered on the next pass.
    const bool shown = fit->onScreen && !fit->covered;
    if (plate.activeSelf() != shown) {
        plate.SetActive(shown);
    }
}

void NamePlateStack::Update() {
    std::vector<NamePlateFit*>& plates = mPlates;
    plates.clear();
    // Room for every plate at once, taken when the plates are made rather than as more come on screen.
    plates.reserve(static_cast<size_t>(transform().childCount()));
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::GameObject& panel = transform().GetChild(i).gameObject();
        if (NamePlateFit* fit = panel.GetComponent<NamePlateFit>()) {
            // Cleared before the filter, so that a plate which was covered when it left the screen
            // does not come back hidden.
            fit->covered = false;
            if (panel.activeSelf() && fit->onScreen) {
                plates.push_back(fit);
            }
        }
    }
    std::sort(plates.begin(), plates.end(),
              [](const NamePlateFit* a, const NamePlateFit* b) { return a->distance < b->distance; });
    for (size_t i = 0; i < plates.size(); ++i) {
        for (size_t j = 0; j < i && !plates[i]->covered; ++j) {
            // A hidden plate hides nothing. If A covers B and B overlaps C but A does not, C stays
            // shown.
            if (plates[j]->covered) {
                continue;
            }
            // Boxes overlap only when they do so on both axes. Half widths of 30 and 30 reach 60,
            // so centres 50 apart overlap in x; plates that just touch do not count.
            const glm::vec2 gap = glm::abs(plates[i]->center - plates[j]->center);
            const glm::vec2 reach = plates[i]->halfSize + plates[j]->halfSize;
            plates[i]->covered = gap.x < reach.x && gap.y < reach.y;
        }
    }
}

NamePanelView ReadNamePanel(const engine::GameObject& panel) {
    NamePanelView view;
    const engine::Transform& root = panel.transform();
    if (root.childCount() == 0 || root.GetChild(0).childCount() == 0) {
        return view;
    }
    const engine::Transform& nameNode = root.GetChild(0).GetChild(0);
    if (const auto* text = nameNode.gameObject().GetComponent<engine::Text>()) {
        view.name = text->text;
    }
    if (nameNode.childCount() > 0) {
        if (const auto* image = nameNode.GetChild(0).gameObject().GetComponent<engine::Image>()) {
            view.flag = image->sprite;
        }
    }
    return view;
}

std::string FlagCountry(const engine::Sprite& flag) {
    if (!flag) {
        return {};
    }
    constexpr std::string_view kPrefix = "flag.";
    const std::string& name = flag.name();
    // "flag.xy" gives "xy"; a name without the prefix comes back whole. compare stops at the end
    // of a shorter name, so short names need no length check.
    return name.compare(0, kPrefix.size(), kPrefix) == 0 ? name.substr(kPrefix.size()) : name;
}
