// engine/ui.h: the retained UI toolkit: a tree of GameObjects under a Canvas, laid out, hit-tested and
// drawn by the UiSystem facility.
//
// Sections: Rect · Painter and Sprite · Canvas · RectTransform · Graphic, Image, Text, effects ·
//           Rich text · Button · InputField · Panel · Joystick · OffScreenIndicator · UiSystem.
//
// Layout. A Canvas is the root of a UI tree; it scales its reference resolution (1080 × 1920, portrait) to
// the screen, matching width or height or a blend of both (matchWidthOrHeight 0 = width, 1 = height), or
// expanding (the whole reference fits on any screen shape, the canvas growing along the longer side), so
// one canvas unit is scaleFactor() pixels. Each child's RectTransform places a rectangle in its parent's:
// anchors (fractions of the parent), a pivot (a fraction of itself), sizeDelta (its size beyond the
// anchors' span) and anchoredPosition (its pivot from the anchors' reference point). The canvas object's
// Transform holds the pixel frame (its position is the screen centre, its scale the scale factor), so a UI
// object's Transform::position() is its pivot in screen pixels and localPosition is the pivot relative to
// the parent's pivot in canvas units, as game code that writes localPosition expects; localScale scales an
// element and its children about its pivot (UI rotation is not drawn).
//
// Order and hits. Canvases draw by sortingOrder; within one, depth first: a parent before its children,
// earlier siblings before later ones, so children are drawn over parents. A pointer hits the last drawn
// raycast target under it (an Image, by default; a Text only if raycastTarget is set); the hit then goes to
// the nearest Button, InputField or Joystick at or above that object. A Button that is not interactable, or
// an Image with no handler above it, swallows the hit: nothing below it clicks. Inactive objects and
// disabled components neither draw nor hit. The window backend feeds pointers through Input; the scenario
// driver calls PressButton, which clicks through the same path at a point of the button that is not
// covered.
//
// Keyboard. Arrow keys move the focus between active, interactable buttons (the nearest in that direction),
// Enter clicks the focused one; a focused InputField takes text, Backspace/Delete, Left/Right/Home/End, and
// Enter or Escape to finish.
//
// Headless: everything but drawing works; the screen is Screen's fixed size. The drawing backend
// (engine/imgui) receives the UiFrame (what to draw, in order) and paints it with Dear ImGui draw lists.
#pragma once

#include "engine/input.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/scene_runtime.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Button;
class Canvas;
class Graphic;
class InputField;
class Joystick;
class OffScreenIndicator;
class RectTransform;
class UiSystem;

// ------------------------------------------------------------------------------------------------ Rect

struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    static Rect FromCenter(const glm::vec2& center, const glm::vec2& size) {
        return {center - size * 0.5f, center + size * 0.5f};
    }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(const glm::vec2& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    // A point at fractions of the rectangle (0,0 bottom-left, 1,1 top-right).
    glm::vec2 At(const glm::vec2& fraction) const { return min + size() * fraction; }
    Rect Intersect(const Rect& other) const { return {glm::max(min, other.min), glm::min(max, other.max)}; }
    bool empty() const { return max.x <= min.x || max.y <= min.y; }
};

// -------------------------------------------------------------------------------- Painter and Sprite

// What a sprite draws with: shapes in screen pixels (y up), filled with a colour. The drawing backend
// implements it; sprites never see the drawing library.
class Painter {
public:
    virtual ~Painter() = default;
    // Pixels per canvas unit of the canvas being drawn: sizes given in canvas units scale with it.
    virtual float scale() const = 0;
    virtual void FillRect(const Rect& rect, const Color& color) = 0;
    // Top and bottom colours blended down the rectangle.
    virtual void FillRectGradient(const Rect& rect, const Color& top, const Color& bottom) = 0;
    virtual void FillRoundedRect(const Rect& rect, float radiusPixels, const Color& color) = 0;
    virtual void FillCircle(const glm::vec2& center, float radius, const Color& color) = 0;
    virtual void StrokeCircle(const glm::vec2& center, float radius, float thickness, const Color& color) = 0;
    // Any simple polygon, convex or not (points in order, either winding).
    virtual void FillPolygon(std::span<const glm::vec2> points, const Color& color) = 0;
    virtual void StrokePolyline(std::span<const glm::vec2> points, bool closed, float thickness,
                                const Color& color) = 0;
    // A snapshot's picture (engine/render.h) stretched over the rectangle, its corners rounded by
    // `radiusPixels` (half the side makes a disc). False, drawing nothing, where there is no picture: no
    // device, or one that cannot draw off-screen; the sprite then draws its own stand-in.
    virtual bool DrawSnapshot(const std::shared_ptr<const Snapshot>& snapshot, const Rect& rect,
                              float radiusPixels, const Color& tint) {
        (void)snapshot, (void)rect, (void)radiusPixels, (void)tint;
        return false;
    }
};

using SpriteDraw = std::function<void(Painter& painter, const Rect& rect, const Color& tint)>;

// A picture drawn by code into a rectangle, tinted by the Image's colour. The empty Sprite is a plain
// filled rectangle. Sprites are shared values: copying one copies a handle.
class Sprite {
public:
    Sprite() = default;
    Sprite(std::string name, SpriteDraw draw);

    const std::string& name() const;
    explicit operator bool() const { return mDef != nullptr; }
    bool operator==(const Sprite& other) const { return mDef == other.mDef; }
    void Draw(Painter& painter, const Rect& rect, const Color& tint) const;

private:
    struct Def {
        std::string name;
        SpriteDraw draw;
    };
    std::shared_ptr<const Def> mDef;
};

// The built-in set. Sizes are in canvas units (scaled by the painter) unless a fraction.
namespace sprites {
Sprite Solid();
// Corner radius in canvas units; a radius of half the height or more makes a pill.
Sprite RoundedRect(float radius = 24.0f);
Sprite Circle();
// Thickness as a fraction of the radius.
Sprite Ring(float thickness = 0.22f);
Sprite Star(int points = 5, float innerRatio = 0.45f);
// Pointing right (the direction a rotation of 0 means); rotate with Image::rotationDegrees.
Sprite Arrow();
// A soft glow: a disc fading to nothing at its edge.
Sprite Glow();
// A tick mark.
Sprite Check();
} // namespace sprites

// -------------------------------------------------------------------------------------------- Canvas

// How the reference resolution meets a screen of another shape.
enum class ScreenMatchMode : uint8_t {
    MatchWidthOrHeight, // blend the width and height fits by matchWidthOrHeight; may cut the reference
    Expand,             // the smaller fit: the reference is always wholly on screen, with room to spare
};

class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Pixels per canvas unit, and the canvas's size in its own units, as of the last layout.
    float scaleFactor() const { return mScale; }
    glm::vec2 size() const { return mSize; }

    void Fields(FieldWriter& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    float mScale = 1.0f;
    glm::vec2 mSize{1080.0f, 1920.0f};
    size_t mSlot = 0;
};

// ------------------------------------------------------------------------------------- RectTransform

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.0f};

    // The pivot's offset from the anchors' reference point, in canvas units. Writing the Transform's
    // localPosition moves it too (the layout reads the change back).
    glm::vec2 anchoredPosition() const;
    void SetAnchoredPosition(const glm::vec2& position);

    // Anchors and pivot at one fraction of the parent (a corner, an edge's middle, the centre), with a size
    // and an offset: the common way to place an element.
    RectTransform& Place(const glm::vec2& anchor, const glm::vec2& size,
                         const glm::vec2& offset = glm::vec2(0.0f));
    // Stretches over the parent with margins (left, bottom, right, top) in canvas units.
    RectTransform& Stretch(float left = 0.0f, float bottom = 0.0f, float right = 0.0f, float top = 0.0f);

    // As of the last layout: the rectangle in its own frame (relative to the pivot, canvas units) and on
    // the screen (pixels, bottom-left origin, including every ancestor's scale).
    Rect rect() const { return mLocalRect; }
    Rect screenRect() const { return mScreenRect; }

    void Fields(FieldWriter& out) const override;

private:
    friend class UiSystem;
    glm::vec2 mAnchored{0.0f};
    glm::vec3 mWrittenLocal{0.0f}; // the localPosition the layout last wrote
    bool mLaidOut = false;
    bool mAnchorSet = false; // placed through this API (else the first layout reads localPosition)
    glm::vec2 mReferencePoint{0.0f};
    Rect mLocalRect;
    Rect mScreenRect;
};

// Converts a screen point (pixels) to a point in the rectangle's own frame (canvas units, relative to its
// pivot). Canvases draw in screen space, so `camera` only says whose screen the point is on (the game
// passes its "UICamera"); it may be null. False if the rectangle has no area to invert.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const glm::vec2& screenPoint,
                                        const Camera* camera, glm::vec2& localPoint);

// Adds a UI child (an object with a RectTransform) under `parent`.
GameObject& CreateUiObject(GameObject& parent, std::string name);

// ---------------------------------------------------------------------------- Graphic, Image, Text, effects

// Something drawn in a rectangle: the base of Image and Text.
class Graphic : public Component {
public:
    Color color{1.0f};
    bool raycastTarget = true;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
};

enum class ImageType : uint8_t { Simple, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };
// Where a fill starts: Horizontal Left/Right; Vertical Bottom/Top; Radial360 Bottom/Right/Top/Left.
enum class FillOrigin : uint8_t {
    Left = 0,
    Right = 1,
    Bottom = 0,
    Top = 1,
    RadialBottom = 0,
    RadialRight = 1,
    RadialTop = 2,
    RadialLeft = 3
};

class Image : public Graphic {
public:
    Sprite sprite; // empty: a plain rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    uint8_t fillOrigin = static_cast<uint8_t>(FillOrigin::RadialTop);
    bool fillClockwise = true;
    float fillAmount = 1.0f; // 0..1, drawn only when type is Filled
    bool preserveAspect = false;
    float rotationDegrees = 0.0f; // counter-clockwise, about the rectangle's centre

    void Fields(FieldWriter& out) const override;
};

enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle : uint8_t { Normal, Bold };

// A run of text in one colour and style, as rich text makes it.
struct TextRun {
    std::string text;
    std::optional<Color> color; // none: the Text's own colour
    bool bold = false;
};

class Text : public Graphic {
public:
    Text();

    std::string text;
    float fontSize = 48.0f; // canvas units (the height of a line)
    TextAnchor alignment = TextAnchor::MiddleCenter;
    FontStyle fontStyle = FontStyle::Bold;
    bool richText = true;
    bool wrap = true;     // wrap words at the rectangle's width
    bool bestFit = false; // shrink (to no less than minFontSize) until the text fits
    float minFontSize = 16.0f;
    float lineSpacing = 1.0f;

    // The text as runs: parsed once per change of `text`.
    const std::vector<TextRun>& runs() const;

    void Fields(FieldWriter& out) const override;

private:
    mutable std::string mParsedText;
    mutable bool mParsedRich = false;
    mutable bool mParsed = false;
    mutable std::vector<TextRun> mRuns;
};

// Drawn under the object's Image or Text, offset by effectDistance (canvas units; y up).
class Shadow : public Component {
public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    glm::vec2 effectDistance{4.0f, -4.0f};
};

// Drawn around the object's Text (or under its Image, grown by effectDistance) in effectColor.
class Outline : public Component {
public:
    Color effectColor{0.0f, 0.0f, 0.0f, 0.85f};
    glm::vec2 effectDistance{3.0f, 3.0f};
};

// -------------------------------------------------------------------------------------------- Rich text

// Rich text: <color=NAME>…</color>, <color=#RRGGBB> and <color=#RRGGBBAA>, <b>…</b>. Names: aqua, black,
// blue, brown, cyan, darkblue, fuchsia, green, grey, gray, lightblue, lime, magenta, maroon, navy, olive,
// orange, purple, red, silver, teal, white, yellow. A tag that is malformed, unknown, unclosed or closed
// out of order is shown as the plain text it is. Adjacent runs of one look merge.
std::vector<TextRun> ParseRichText(std::string_view text);
// The same into `runs`, written over in place so that a text parsed again reuses their room.
void ParseRichText(std::string_view text, std::vector<TextRun>& runs);
std::optional<Color> ParseColorName(std::string_view name);

// ---------------------------------------------------------------------------------------------- Button

// Listeners called in the order added. Each keeps its own state across calls (a counter in a mutable
// lambda counts). During a call a listener may add or remove listeners (the change counts from the next
// call) or destroy the object that owns the event.
template <class... Args>
class UiEventT {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) {
        mListeners.push_back(std::make_shared<Listener>(std::move(listener)));
    }
    void RemoveAllListeners() { mListeners.clear(); }
    int listenerCount() const { return static_cast<int>(mListeners.size()); }
    void Invoke(Args... args) {
        const std::vector<std::shared_ptr<Listener>> calling =
            mListeners; // handles: the listeners are shared
        for (const auto& listener : calling) {
            if (*listener) {
                (*listener)(args...);
            }
        }
    }

private:
    std::vector<std::shared_ptr<Listener>> mListeners;
};

using UiEvent = UiEventT<>;
using UiTextEvent = UiEventT<const std::string&>;

enum class SelectionState : uint8_t { Normal, Highlighted, Pressed, Disabled };

// Tints applied to the target graphic's colour in each state, and the press's shrink.
struct ColorBlock {
    Color normal{1.0f};
    Color highlighted{1.06f, 1.06f, 1.06f, 1.0f};
    Color pressed{0.80f, 0.80f, 0.80f, 1.0f};
    Color disabled{0.62f, 0.62f, 0.62f, 0.55f};
    float pressedScale = 0.95f;
};

class Button : public Component {
public:
    bool interactable = true;
    ColorBlock colors;
    UiEvent onClick;
    // The graphic tinted by the state; default: the Image on the button's own object.
    Ref<Graphic> targetGraphic;

    SelectionState state() const;
    // Active in the hierarchy, enabled and interactable: what a press needs.
    bool IsInteractable() const;
    Graphic* graphic() const;

    void Fields(FieldWriter& out) const override;

private:
    friend class UiSystem;
    bool mHovered = false;
    bool mPressed = false;
};

// ------------------------------------------------------------------------------------------ InputField

// A one-line text entry. It shows `text` in textComponent and, while empty and not being edited, the
// placeholder instead. characterLimit counts characters (not bytes); 0 is no limit.
class InputField : public Component {
public:
    std::string text;
    int characterLimit = 0;
    bool interactable = true;
    Ref<Text> textComponent;
    Ref<Text> placeholder;
    Color caretColor{1.0f};
    UiTextEvent onValueChanged;
    UiTextEvent onEndEdit;

    bool isFocused() const { return mFocused; }
    // Byte offset of the caret in `text`.
    size_t caretPosition() const { return mCaret; }

    // Editing, as the keyboard drives it (also callable directly).
    void ActivateInputField();
    void DeactivateInputField();
    void Insert(std::string_view utf8);
    // The whole text at once (a platform's own text box holds it), limit and control characters applied as
    // Insert applies them; the caret goes to the end.
    void Replace(std::string_view utf8);
    void Backspace();
    void DeleteForward();
    void MoveCaret(int characters);
    void MoveCaretToStart() { mCaret = 0; }
    void MoveCaretToEnd() { mCaret = text.size(); }

    void Fields(FieldWriter& out) const override;

private:
    friend class UiSystem;
    void Sync();
    bool mFocused = false;
    size_t mCaret = 0;
    std::string mShown; // what textComponent was last given
};

// ----------------------------------------------------------------------------------------------- Panel

// Marks an object shown and hidden as a whole (a menu, a screen): the scenario driver's "panels".
class Panel : public Component {};

// -------------------------------------------------------------------------------------------- Joystick

// The on-screen movement stick. Its RectTransform is the touch area: a press anywhere in it (not taken by
// a button drawn above) moves the base under the finger and the knob follows the drag, up to
// baseRadius; the value is the knob's offset over baseRadius, zero inside deadZone. Released, the base
// returns to restPosition (fractions of the area). Its Horizontal/Vertical read Input's stick, so keys, a
// gamepad and the scenario driver move it too (and its knob shows them).
class Joystick : public Component {
public:
    float baseRadius = 150.0f; // canvas units
    float knobRadius = 62.0f;
    float deadZone = 0.1f;
    glm::vec2 restPosition{0.5f, 0.2f};
    bool floating = true; // false: the base stays at restPosition
    bool showWhenIdle = true;
    Color baseColor{1.0f, 1.0f, 1.0f, 0.22f};
    Color knobColor{1.0f, 1.0f, 1.0f, 0.85f};

    float Horizontal() const;
    float Vertical() const;
    glm::vec2 Direction() const;
    bool isHeld() const { return mPointer.has_value(); }
    // Screen pixels, as of the last layout or drag: where the base and the knob are drawn.
    glm::vec2 baseCenter() const { return mBase; }
    glm::vec2 knobCenter() const;

    void Fields(FieldWriter& out) const override;

protected:
    void OnDisable() override;

private:
    friend class UiSystem;
    std::optional<int> mPointer;
    glm::vec2 mBase{0.0f};
    glm::vec2 mDrag{0.0f}; // knob offset from the base, canvas units
    float mScale = 1.0f;
};

// ---------------------------------------------------------------------------------- OffScreenIndicator

// On a panel: an arrow at the screen's edge for each tracked object that the main camera does not see,
// pointing toward it, unless a nearer object's arrow stands in its place. Tracks `targets` and, if targetTag
// is set, every active object with that tag.
class OffScreenIndicator : public Component {
public:
    struct Marker {
        glm::vec2 position{0.0f};  // screen pixels
        float angleDegrees = 0.0f; // counter-clockwise from +x
        Ref<GameObject> target;
    };

    // Arrows nearer each other than this many arrow sizes would overlap: only the nearest target's is drawn.
    static constexpr float kSpacing = 0.8f;

    std::vector<Ref<GameObject>> targets;
    std::string targetTag;
    Color color = Rgb(0xFF4D4D);
    float arrowSize = 64.0f;  // canvas units
    float edgeMargin = 56.0f; // canvas units from the screen's edge
    Sprite sprite = sprites::Arrow();
    // What the arrows stay off (a bar along the top, a button in a corner): an arrow that would land on
    // one of these while it is active is drawn where its line from the screen's centre first meets it.
    std::vector<Ref<RectTransform>> keepClearOf;

    // As of the last layout.
    std::span<const Marker> markers() const { return mMarkers; }

    void Fields(FieldWriter& out) const override;

private:
    friend class UiSystem;
    std::vector<Marker> mMarkers;
    std::vector<GameObject*> mScratch;
};

// -------------------------------------------------------------------------------------------- UiSystem

// One visible element of the frame, in drawing order.
struct UiDrawItem {
    enum class Kind : uint8_t { Image, Text, Caret, Joystick, Indicator, FocusRing };
    Kind kind = Kind::Image;
    const Component* component = nullptr;
    Rect rect;          // screen pixels
    float scale = 1.0f; // pixels per canvas unit here (canvas scale × ancestors' local scale)
    Color tint{1.0f};   // a button state's tint (Image), or the caret's colour
};

struct UiFrame {
    int width = 0;
    int height = 0;
    std::vector<UiDrawItem> items;
};

// The UI's drawing backend (engine/imgui).
class UiRenderer {
public:
    virtual ~UiRenderer() = default;
    // Draws over the frame the 3D view left; returns the draw calls it made.
    virtual int Render(const UiFrame& frame) = 0;
};

enum class PressResult : uint8_t { Clicked, NotFound, Inactive, NotInteractable, Covered };

class UiSystem final : public Facility, public FrameHooks {
public:
    static constexpr int kInputOrder = 0;
    static constexpr int kDrawOrder = 200;
    static constexpr int kScriptPointer = 1000; // the pointer id of scripted presses

    explicit UiSystem(SceneRuntime& runtime);
    ~UiSystem() override;

    void SetRenderer(std::unique_ptr<UiRenderer> renderer);

    // Recomputes every rectangle, the draw order and the indicators. Called each frame before drawing and
    // before any hit test; cheap enough to call again.
    void Layout();
    const UiFrame& frame() const { return mFrame; }

    // The pointer path a mouse, a finger and a scripted press share.
    void PointerDown(int pointer, const glm::vec2& screen);
    void PointerMove(int pointer, const glm::vec2& screen);
    void PointerUp(int pointer, const glm::vec2& screen);
    void PointerCancel(int pointer);
    void Hover(std::optional<glm::vec2> screen);

    // What a pointer at this point would reach: the handling component (Button, InputField or
    // Joystick), or null; `hitObject` receives the object whose graphic was hit.
    Component* Raycast(const glm::vec2& screen, GameObject** hitObject = nullptr) const;
    // Clicks the button on the object named `name` at a point where it is not covered.
    PressResult PressButton(std::string_view name, std::string* detail = nullptr);

    // Every button click, before the button's own listeners (a click that leaves the scene still sounds).
    UiEvent onButtonClicked;

    // Keyboard focus among buttons.
    Button* focusedButton() const { return mFocus.Get(); }
    void SetFocus(Button* button);
    bool showFocus() const { return mShowFocus; }
    InputField* editingField() const { return mEditing.Get(); }

    // Sprites by name: the built-ins ("Solid", "RoundedRect", "Circle", "Ring", "Star", "Arrow", "Glow",
    // "Check") and any registered.
    void RegisterSprite(const Sprite& sprite);
    Sprite FindSprite(std::string_view name) const;

    // Component side.
    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);

private:
    struct HitTarget {
        Rect rect;
        GameObject* object = nullptr;
    };
    struct Capture {
        int pointer = 0;
        Ref<Component> handler;
    };

    // Drawing joins the frame apart from input and layout: hooks run in one order for every phase, and
    // the UI must take input early but draw after the 3D view.
    class DrawHook final : public FrameHooks {
    public:
        explicit DrawHook(UiSystem& ui)
            : mUi(ui) {}
        void Draw() override { mUi.DrawFrame(); }

    private:
        UiSystem& mUi;
    };

    void BeginFrame() override;
    void AfterUpdate() override;
    void SceneUnloaded() override;
    void DrawFrame();

    // The visual zoom that pressed buttons give their subtree: p' = scale·p + offset (hits ignore it).
    struct Zoom {
        float scale = 1.0f;
        glm::vec2 offset{0.0f};
        glm::vec2 Apply(const glm::vec2& p) const { return p * scale + offset; }
        Rect Apply(const Rect& r) const { return {Apply(r.min), Apply(r.max)}; }
        // This zoom followed by `factor` about `center` (a point before this zoom).
        Zoom Then(float factor, const glm::vec2& center) const;
    };

    void LayoutCanvas(Canvas& canvas);
    void LayoutChildren(Transform& parent, const Rect& parentRect, float scale, const Zoom& zoom);
    void AddItems(GameObject& object, RectTransform* rect, float scale, Zoom& zoom);
    void UpdateIndicator(OffScreenIndicator& indicator, const Rect& screen, float scale);
    void Drag(Joystick& joystick, const glm::vec2& screen);
    Component* Handler(GameObject& object) const;
    void Click(Button& button);
    void Navigate(const glm::vec2& direction);
    void HandleKeys();
    void FocusField(InputField* field);
    Capture* FindCapture(int pointer);

    SceneRuntime& mRuntime;
    DrawHook mDrawHook{*this};
    std::unique_ptr<UiRenderer> mRenderer;
    std::vector<Canvas*> mCanvases;
    std::vector<Canvas*> mSortedCanvases;
    UiFrame mFrame;
    std::vector<HitTarget> mHitTargets;
    std::vector<Capture> mCaptures;
    std::vector<Sprite> mSprites;
    Ref<Button> mFocus;
    Ref<Button> mHovered;
    Ref<InputField> mEditing;
    bool mShowFocus = false;
};

} // namespace engine
