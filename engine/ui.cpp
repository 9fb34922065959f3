// engine/ui.cpp: canvas scaling, rectangle layout, hit tests, pointer and keyboard handling, rich text,
// text entry, the joystick and the off-screen indicator.
#include "engine/ui.h"

#include "engine/log.h"
#include "engine/math.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr size_t kFrameItemsReserved = 1024;
// A text's room, made with it: its string and first run's, and how many runs.
constexpr size_t kTextRoom = 64;
constexpr size_t kRunsRoom = 4;

// In UTF-8 the bytes after a character's first have the form 10xxxxxx, so the top two bits decide.
// For é, stored as C3 A9, A9 is a continuation byte and C3 is not.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts the bytes that begin a character: "aé" has three bytes and gives 2.
size_t CodePointCount(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

// Byte length of the UTF-8 sequence starting at `text[i]` (1 for a stray byte).
size_t SequenceLength(std::string_view text, size_t i) {
    // The caller must pass an index inside the text. Continuation bytes are gathered without
    // checking how many the first byte announces, and a sequence cut off by the end of the text
    // stops there.
    size_t end = i + 1;
    while (end < text.size() && IsContinuationByte(text[end])) {
        ++end;
    }
    return end - i;
}

} // namespace

// --------------------------------------------------------------------------------------------- Sprite

Sprite::Sprite(std::string name, SpriteDraw draw)
    : mDef(std::make_shared<const Def>(Def{std::move(name), std::move(draw)})) {}

const std::string& Sprite::name() const {
    // The name is returned by reference, so the fallback for a sprite without a definition has to
    // be a static string, not a temporary.
    static const std::string solid = "Solid";
    return mDef ? mDef->name : solid;
}

void Sprite::Draw(Painter& painter, const Rect& rect, const Color& tint) const {
    if (mDef && mDef->draw) {
        mDef->draw(painter, rect, tint);
    } else {
        painter.FillRect(rect, tint);
    }
}

namespace sprites {

Sprite Solid() {
    return Sprite("Solid", [](Painter& p, const Rect& r, const Color& tint) { p.FillRect(r, tint); });
}

Sprite RoundedRect(float radius) {
    return Sprite("RoundedRect", [radius](Painter& p, const Rect& r, const Color& tint) {
        // The radius is scaled to the painter and then held to half the shorter side, beyond which
        // the corners would overlap. A radius of 20 at scale 2 in a 60 by 100 rectangle becomes
        // 30, not 40.
        p.FillRoundedRect(r, std::min(radius * p.scale(), std::min(r.width(), r.height()) * 0.5f), tint);
    });
}

Sprite Circle() {
    return Sprite("Circle", [](Painter& p, const Rect& r, const Color& tint) {
        p.FillCircle(r.center(), std::min(r.width(), r.height()) * 0.5f, tint);
    });
}

Sprite Ring(float thickness) {
    return Sprite("Ring", [thickness](Painter& p, const Rect& r, const Color& tint) {
        const float radius = std::min(r.width(), r.height()) * 0.5f;
        // Thickness is a fraction of the radius. The stroke's centre line moves in by half its
        // width so the ring stays inside the rectangle: radius 50 and thickness 0.2 give a width
        // of 10 drawn at 45, covering 40 to 50.
        const float width = radius * std::clamp(thickness, 0.01f, 1.0f);
        p.StrokeCircle(r.center(), radius - width * 0.5f, width, tint);
    });
}

Sprite Star(int points, float innerRatio) {
    points = std::max(points, 3);
    return Sprite("Star", [points, innerRatio](Painter& p, const Rect& r, const Color& tint) {
        std::vector<glm::vec2> outline;
        const float outer = std::min(r.width(), r.height()) * 0.5f;
        // A star's outer points sit on a circle; lower it a little so the star looks centred.
        const glm::vec2 center = r.center() - glm::vec2(0.0f, outer * 0.05f);
        // Outer and inner corners alternate, starting at the top and stepping by π / points. Five
        // points give ten corners 36 degrees apart, the even ones on the outer circle.
        for (int i = 0; i < points * 2; ++i) {
            const float angle = kPi * 0.5f + kPi * static_cast<float>(i) / static_cast<float>(points);
            const float radius = i % 2 == 0 ? outer : outer * innerRatio;
            outline.push_back(center + glm::vec2(std::cos(angle), std::sin(angle)) * radius);
        }
        p.FillPolygon(outline, tint);
    });
}

Sprite Arrow() {
    return Sprite("Arrow", [](Painter& p, const Rect& r, const Color& tint) {
        // The tip is at the middle of the right edge, so an unrotated arrow points along +x; the
        // fourth corner cuts the notch into its back.
        const std::array<glm::vec2, 4> head = {r.At({0.0f, 0.08f}), r.At({1.0f, 0.5f}), r.At({0.0f, 0.92f}),
                                               r.At({0.28f, 0.5f})};
        p.FillPolygon(head, tint);
    });
}

Sprite Glow() {
    return Sprite("Glow", [](Painter& p, const Rect& r, const Color& tint) {
        const float radius = std::min(r.width(), r.height()) * 0.5f;
        constexpr int kSteps = 10;
        // Discs are drawn from the largest to the smallest over one another, so their faint alphas
        // build up towards the middle. The factor on the tint's alpha rises from 0.02 for the
        // outermost to about 0.2 for the innermost.
        for (int i = 0; i < kSteps; ++i) {
            const float f = 1.0f - static_cast<float>(i) / kSteps;
            Color c = tint;
            c.a *= 0.18f * (1.0f - f * f) + 0.02f;
            p.FillCircle(r.center(), radius * f, c);
        }
    });
}

Sprite Check() {
    return Sprite("Check", [](Painter& p, const Rect& r, const Color& tint) {
        const std::array<glm::vec2, 3> tick = {r.At({0.12f, 0.52f}), r.At({0.4f, 0.22f}),
                                               r.At({0.88f, 0.8f})};
        p.StrokePolyline(tick, false, std::min(r.width(), r.height()) * 0.16f, tint);
    });
}

} // namespace sprites

// --------------------------------------------------------------------------------------------- Canvas

void Canvas::OnEnable() {
    runtime().Get<UiSystem>().Add(*this);
}

void Canvas::OnDisable() {
    // Find can return null, in which case there is no list to leave; the system is not asked for
    // with Get here as it is when enabling.
    if (auto* system = runtime().Find<UiSystem>()) {
        system->Remove(*this);
    }
}

void Canvas::Fields(FieldWriter& out) const {
    out.Field("scaleFactor", mScale);
    out.Field("sortingOrder", sortingOrder);
}

// -------------------------------------------------------------------------------------- RectTransform

glm::vec2 RectTransform::anchoredPosition() const {
    // A local position that differs from the one layout last wrote means someone moved the
    // Transform directly. That move counts at once: with the reference point at (100, 50) and the
    // local position set to (130, 50), the answer is (30, 0).
    const glm::vec3 local = transform().localPosition();
    if (mLaidOut && local != mWrittenLocal) {
        return glm::vec2(local) - mReferencePoint; // written since the last layout
    }
    return mAnchored;
}

void RectTransform::SetAnchoredPosition(const glm::vec2& position) {
    // Before the first layout there is no reference point, so the value is only stored and
    // flagged, and LayoutChildren applies it. Later the Transform moves at once, and the written
    // position is recorded so the next layout does not take it for an outside move.
    mAnchored = position;
    mAnchorSet = true;
    if (mLaidOut) {
        const glm::vec3 local(mReferencePoint + position, transform().localPosition().z);
        transform().SetLocalPosition(local);
        mWrittenLocal = local;
    }
}

RectTransform& RectTransform::Place(const glm::vec2& anchor, const glm::vec2& size, const glm::vec2& offset) {
    // One point serves as both anchors and pivot, so the element's matching corner or edge sits on
    // the parent's. With (1, 1) its top-right corner lies on the parent's top-right corner,
    // shifted by the offset.
    anchorMin = anchorMax = pivot = anchor;
    sizeDelta = size;
    SetAnchoredPosition(offset);
    return *this;
}

RectTransform& RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = glm::vec2(0.0f);
    anchorMax = glm::vec2(1.0f);
    pivot = glm::vec2(0.5f);
    // With the anchors at the parent's corners, sizeDelta is what to take off the parent's size.
    // In a parent 200 wide, left 10 and right 30 give a width of 160 and a shift of -10, so the
    // element spans 10 to 170.
    sizeDelta = glm::vec2(-(left + right), -(bottom + top));
    SetAnchoredPosition(glm::vec2((left - right) * 0.5f, (bottom - top) * 0.5f));
    return *this;
}

void RectTransform::Fields(FieldWriter& out) const {
    out.Field("anchoredPosition", anchoredPosition());
    out.Field("sizeDelta", sizeDelta);
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const glm::vec2& screenPoint,
                                        const Camera* camera, glm::vec2& localPoint) {
    (void)camera; // canvases draw in screen space: every camera's screen is the same pixels
    const glm::mat4 world = rect.transform().localToWorldMatrix();
    const glm::mat2 linear{glm::vec2(world[0]), glm::vec2(world[1])};
    const float det = glm::determinant(linear);
    // An element scaled to nothing has no inverse; the call then returns false and leaves
    // localPoint as it was. Otherwise the result is measured from the element's pivot, which is
    // its local origin.
    if (std::abs(det) < 1e-12f) {
        return false;
    }
    localPoint = glm::inverse(linear) * (screenPoint - glm::vec2(world[3]));
    return true;
}

GameObject& CreateUiObject(GameObject& parent, std::string name) {
    GameObject& object = parent.scene().CreateObject(std::move(name), &parent.transform());
    // The parent's layer is copied so that the new element is treated like the tree it joins.
    object.SetLayer(parent.layer());
    object.AddComponent<RectTransform>();
    return object;
}

// ------------------------------------------------------------------------------------- Image and Text

void Image::Fields(FieldWriter& out) const {
    out.Field("enabled", enabled());
    out.Field("fillAmount", fillAmount);
    out.Field("color", color);
}

Text::Text() {
    // Labels add no hit rectangle by default, so a press on one reaches whatever lies under it.
    // Setting this back to true makes the text take hits of its own.
    raycastTarget = false;
    // Room made with the text, at load, for it to change and grow later (a counter counting up, a name in
    // a line of the feed) without allocating in the frame it does: its copy and its first run, which parsing
    // writes over.
    mParsedText.reserve(kTextRoom);
    mRuns.reserve(kRunsRoom);
    mRuns.emplace_back().text.reserve(kTextRoom);
}

const std::vector<TextRun>& Text::runs() const {
    // The parsed runs are a cache keyed by the text and the richText flag, both of which can
    // change without notice. The returned reference is to that cache, and the next parse writes
    // over it.
    if (!mParsed || mParsedRich != richText || mParsedText != text) {
        mParsedText = text;
        mParsedRich = richText;
        mParsed = true;
        if (richText) {
            ParseRichText(text, mRuns);
        } else {
            mRuns.resize(1);
            mRuns[0].text.assign(text);
            mRuns[0].color = std::nullopt;
            mRuns[0].bold = false;
        }
    }
    return mRuns;
}

void Text::Fields(FieldWriter& out) const {
    out.Field("text", text);
    out.Field("color", color);
}

// ------------------------------------------------------------------------------------------ Rich text

std::optional<Color> ParseColorName(std::string_view name) {
    struct Named {
        std::string_view name;
        uint32_t rgb;
    };
    // The names must stay in lower case, since the comparison below lowers only the name passed
    // in.
    static constexpr std::array<Named, 23> kNames = {
        {{"aqua", 0x00FFFF},    {"black", 0x000000},    {"blue", 0x0000FF},      {"brown", 0xA52A2A},
         {"cyan", 0x00FFFF},    {"darkblue", 0x0000A0}, {"fuchsia", 0xFF00FF},   {"green", 0x008000},
         {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
         {"magenta", 0xFF00FF}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
         {"orange", 0xFFA500},  {"purple", 0x800080},   {"red", 0xFF0000},       {"silver", 0xC0C0C0},
         {"teal", 0x008080},    {"white", 0xFFFFFF},    {"yellow", 0xFFFF00}}};
    if (!name.empty() && name.front() == '#') {
        const std::string_view hex = name.substr(1);
        if (hex.size() != 6 && hex.size() != 8) {
            return std::nullopt;
        }
        uint32_t value = 0;
        const auto result = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
        // Number parsing stops at the first character that is not a hex digit without reporting an
        // error, so the end position is checked too: "12zz56" is refused instead of being read as
        // 12.
        if (result.ec != std::errc() || result.ptr != hex.data() + hex.size()) {
            return std::nullopt;
        }
        if (hex.size() == 6) {
            return Rgb(value);
        }
        // Eight digits carry the alpha in the last two: FF000080 is the red FF0000 with an alpha
        // of 128/255, about 0.5.
        return Rgb(value >> 8, static_cast<float>(value & 0xFF) / 255.0f);
    }
    for (const Named& named : kNames) {
        if (named.name.size() == name.size() &&
            std::equal(name.begin(), name.end(), named.name.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
            return Rgb(named.rgb);
        }
    }
    return std::nullopt;
}

namespace {

// Positions are byte offsets into the text being parsed. Whether a tag is matched is settled after
// the whole text has been scanned, and an unmatched one is shown as ordinary text.
struct RichTag {
    enum class Kind : uint8_t { OpenColor, CloseColor, OpenBold, CloseBold };
    Kind kind;
    size_t begin;
    size_t end; // one past '>'
    Color color{1.0f};
    bool matched = false;
};

std::optional<RichTag> ReadTag(std::string_view text, size_t begin) {
    // The character at begin must be '<'. Everything up to the next '>' has to be a known tag,
    // otherwise the scan resumes one character later. In "a < b <b>x</b>" the first '<' takes in "
    // b <b" and is refused, and the real <b> is still found.
    const size_t close = text.find('>', begin + 1);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view inner = text.substr(begin + 1, close - begin - 1);
    RichTag tag{RichTag::Kind::OpenBold, begin, close + 1};
    if (inner == "b") {
        return tag;
    }
    if (inner == "/b") {
        tag.kind = RichTag::Kind::CloseBold;
        return tag;
    }
    if (inner == "/color") {
        tag.kind = RichTag::Kind::CloseColor;
        return tag;
    }
    constexpr std::string_view kColor = "color=";
    if (inner.substr(0, kColor.size()) == kColor) {
        std::string_view value = inner.substr(kColor.size());
        // Matching single or double quotes around the colour are stripped. The length check keeps
        // a lone quote from counting as both its own opening and closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        // An unknown colour makes the tag unreadable, so it stays visible in the text.
        if (const auto color = ParseColorName(value)) {
            tag.kind = RichTag::Kind::OpenColor;
            tag.color = *color;
            return tag;
        }
    }
    return std::nullopt;
}

// The parser's working lists, kept between parses (the engine runs on one thread): a text that changes
// every second then parses without allocating.
struct RichTextScratch {
    std::vector<RichTag> tags;
    std::vector<size_t> open;
    std::vector<Color> colors;
};
RichTextScratch& Scratch() {
    static RichTextScratch scratch;
    return scratch;
}

} // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
    std::vector<TextRun> runs;
    ParseRichText(text, runs);
    return runs;
}

void ParseRichText(std::string_view text, std::vector<TextRun>& runs) {
    // Three passes: find the tags, pair them, then copy the text between matched tags into runs.
    // The working lists are shared by every parse, so a parse must finish before another starts.
    RichTextScratch& scratch = Scratch();
    std::vector<RichTag>& tags = scratch.tags;
    tags.clear();
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            if (auto tag = ReadTag(text, i)) {
                i = tag->end;
                tags.push_back(*tag);
                continue;
            }
        }
        ++i;
    }
    // Pair tags by nesting; a close that does not close the innermost open tag, and every open tag left at
    // the end, stays plain text.
    std::vector<size_t>& open = scratch.open;
    open.clear();
    for (size_t i = 0; i < tags.size(); ++i) {
        RichTag& tag = tags[i];
        if (tag.kind == RichTag::Kind::OpenColor || tag.kind == RichTag::Kind::OpenBold) {
            open.push_back(i);
            continue;
        }
        const RichTag::Kind opener =
            tag.kind == RichTag::Kind::CloseColor ? RichTag::Kind::OpenColor : RichTag::Kind::OpenBold;
        // In "<b><color=red>x</b></color>" the </b> meets an open colour and stays text, then
        // </color> closes the colour, and <b> is left without a partner. The outcome is a plain
        // "<b>" followed by a red "x</b>".
        if (!open.empty() && tags[open.back()].kind == opener) {
            tags[open.back()].matched = true;
            tag.matched = true;
            open.pop_back();
        }
    }

    // The runs already there are written over, so that their strings keep their room.
    size_t used = 0;
    std::vector<Color>& colors = scratch.colors;
    colors.clear();
    int bold = 0;
    const auto append = [&](std::string_view piece) {
        if (piece.empty()) {
            return;
        }
        const std::optional<Color> color =
            colors.empty() ? std::nullopt : std::optional<Color>(colors.back());
        // A piece in the same style as the previous run is joined to it, so tags around nothing do
        // not split the text: "a<b></b>c" becomes the single run "ac".
        if (used > 0 && runs[used - 1].color == color && runs[used - 1].bold == (bold > 0)) {
            runs[used - 1].text += piece;
            return;
        }
        if (used == runs.size()) {
            runs.emplace_back();
        }
        TextRun& run = runs[used++];
        run.text.assign(piece);
        run.color = color;
        run.bold = bold > 0;
    };
    size_t cursor = 0;
    for (const RichTag& tag : tags) {
        if (!tag.matched) {
            continue;
        }
        append(text.substr(cursor, tag.begin - cursor));
        cursor = tag.end;
        // Matched pairs are properly nested, so a closing colour has an entry to pop and the
        // colour around it takes over again. Bold is a count, which lets nested bold tags end one
        // level at a time.
        switch (tag.kind) {
        case RichTag::Kind::OpenColor:
            colors.push_back(tag.color);
            break;
        case RichTag::Kind::CloseColor:
            colors.pop_back();
            break;
        case RichTag::Kind::OpenBold:
            ++bold;
            break;
        case RichTag::Kind::CloseBold:
            --bold;
            break;
        }
    }
    append(text.substr(cursor));
    // Runs left from a longer earlier text are cut off here. Empty rich text yields no runs,
    // whereas plain text in Text::runs yields one even when empty.
    runs.resize(used);
}

// --------------------------------------------------------------------------------------------- Button

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled();
}

SelectionState Button::state() const {
    // The order sets the priority: disabled hides pressed, and pressed hides highlighted. The
    // enabled flag is not considered here; AddItems leaves out inactive buttons before it asks.
    if (!interactable) {
        return SelectionState::Disabled;
    }
    if (mPressed) {
        return SelectionState::Pressed;
    }
    return mHovered ? SelectionState::Highlighted : SelectionState::Normal;
}

Graphic* Button::graphic() const {
    // Without an explicit target the button tints the Image on its own object, and the result is
    // null when there is none.
    return targetGraphic ? targetGraphic.Get() : GetComponent<Image>();
}

void Button::Fields(FieldWriter& out) const {
    out.Field("interactable", interactable);
    out.Field("enabled", enabled());
}

// ----------------------------------------------------------------------------------------- InputField

void InputField::ActivateInputField() {
    if (mFocused) {
        return;
    }
    mFocused = true;
    mCaret = text.size();
}

void InputField::DeactivateInputField() {
    if (!mFocused) {
        return;
    }
    // Focus is dropped before the event, so a handler that deactivates the field again returns at
    // the check above and the event is not raised twice.
    mFocused = false;
    onEndEdit.Invoke(text);
}

void InputField::Insert(std::string_view utf8) {
    // The text can be assigned from outside without moving the caret, so the caret is brought back
    // inside it before use; the other editing methods do the same.
    mCaret = std::min(mCaret, text.size());
    std::string accepted;
    size_t count = CodePointCount(text);
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = SequenceLength(utf8, i);
        const auto first = static_cast<unsigned char>(utf8[i]);
        // Tabs, line breaks and other ASCII control characters are dropped, which keeps the text
        // on one line.
        const bool control = length == 1 && (first < 0x20 || first == 0x7F);
        // The limit counts characters, not bytes, and zero or less means none. With a limit of 5,
        // "abcd" and an insertion of "éf", é is taken, f is dropped and the caret moves two bytes.
        if (!control && (characterLimit <= 0 || count < static_cast<size_t>(characterLimit))) {
            accepted.append(utf8.substr(i, length));
            ++count;
        }
        i += length;
    }
    if (accepted.empty()) {
        return;
    }
    text.insert(mCaret, accepted);
    mCaret += accepted.size();
    onValueChanged.Invoke(text);
}

void InputField::Replace(std::string_view utf8) {
    if (utf8 == text) {
        return;
    }
    const bool hadText = !text.empty();
    text.clear();
    mCaret = 0;
    // Going through Insert applies the control character and length rules to the replacement as
    // well and leaves the caret at the end.
    Insert(utf8);
    if (text.empty() && hadText) {
        onValueChanged.Invoke(text); // Insert reports only text it added
    }
}

void InputField::Backspace() {
    mCaret = std::min(mCaret, text.size());
    if (mCaret == 0) {
        return;
    }
    // Steps back over continuation bytes to the first byte of the character, so that é loses both
    // its bytes and no broken sequence stays behind.
    size_t start = mCaret - 1;
    while (start > 0 && IsContinuationByte(text[start])) {
        --start;
    }
    text.erase(start, mCaret - start);
    mCaret = start;
    onValueChanged.Invoke(text);
}

void InputField::DeleteForward() {
    mCaret = std::min(mCaret, text.size());
    if (mCaret >= text.size()) {
        return;
    }
    // The caret stays put, as the character after it is what disappears.
    text.erase(mCaret, SequenceLength(text, mCaret));
    onValueChanged.Invoke(text);
}

void InputField::MoveCaret(int characters) {
    mCaret = std::min(mCaret, text.size());
    // Steps are whole characters, right for positive and left for negative counts, and steps
    // beyond either end of the text are dropped.
    for (; characters > 0 && mCaret < text.size(); --characters) {
        mCaret += SequenceLength(text, mCaret);
    }
    for (; characters < 0 && mCaret > 0; ++characters) {
        --mCaret;
        while (mCaret > 0 && IsContinuationByte(text[mCaret])) {
            --mCaret;
        }
    }
}

void InputField::Sync() {
    mCaret = std::min(mCaret, text.size());
    if (Text* shown = textComponent.Get()) {
        shown->richText = false; // typed text is shown as typed
        // Both comparisons are needed: one notices that the field has changed, the other that
        // something else has written to the shown text. When neither holds, the text component is
        // left alone.
        if (mShown != text || shown->text != text) {
            shown->text = text;
            mShown = text;
        }
    }
    if (Text* hint = placeholder.Get()) {
        // The hint gives way as soon as the field is focused, even before anything is typed.
        const bool show = text.empty() && !mFocused;
        if (hint->enabled() != show) {
            hint->SetEnabled(show);
        }
    }
}

void InputField::Fields(FieldWriter& out) const {
    out.Field("text", text);
    out.Field("isFocused", mFocused);
}

// ------------------------------------------------------------------------------------------- Joystick

float Joystick::Horizontal() const {
    // Reads the stick value shared through the input, not this joystick's own drag; Drag is what
    // feeds the touch value into it.
    return runtime().input.stick().x;
}

float Joystick::Vertical() const {
    return runtime().input.stick().y;
}

glm::vec2 Joystick::Direction() const {
    return runtime().input.stick();
}

glm::vec2 Joystick::knobCenter() const {
    if (mPointer) {
        const float length = glm::length(mDrag);
        // While held, the knob follows the finger up to the rim. A drag of 120 units with a base
        // radius of 60 is cut to 60, which at scale 2 puts the knob 120 pixels from the base.
        const glm::vec2 drag = length > baseRadius ? mDrag / length * baseRadius : mDrag;
        return mBase + drag * mScale;
    }
    // When no finger holds it, the knob shows the input's current stick value, whatever set it.
    return mBase + runtime().input.stick() * baseRadius * mScale;
}

void Joystick::OnDisable() {
    // A joystick disabled under a finger must let go of the stick, or the last deflection would
    // remain in the input.
    if (mPointer) {
        mPointer.reset();
        runtime().input.ReleaseTouchStick();
    }
}

void Joystick::Fields(FieldWriter& out) const {
    out.Field("Horizontal", Horizontal());
    out.Field("Vertical", Vertical());
    out.Field("held", isHeld());
}

void OffScreenIndicator::Fields(FieldWriter& out) const {
    out.Field("markers", static_cast<int>(mMarkers.size()));
}

// ------------------------------------------------------------------------------------------- UiSystem

UiSystem::UiSystem(SceneRuntime& runtime)
    : mRuntime(runtime) {
    // The system is hooked in twice, once for input and layout and once for drawing, because the
    // two need different places in the frame order. Both hooks are removed in the destructor.
    runtime.AddHooks(*this, kInputOrder);
    runtime.AddHooks(mDrawHook, kDrawOrder);
    // A screen's worth of elements and more, so that a busy frame (a lobby's plates, arrows and labels
    // all showing) does not grow the list in play.
    mFrame.items.reserve(kFrameItemsReserved);
    for (const Sprite& sprite : {sprites::Solid(), sprites::RoundedRect(), sprites::Circle(), sprites::Ring(),
                                 sprites::Star(), sprites::Arrow(), sprites::Glow(), sprites::Check()}) {
        mSprites.push_back(sprite);
    }
}

UiSystem::~UiSystem() {
    mRuntime.RemoveHooks(mDrawHook);
    mRuntime.RemoveHooks(*this);
}

void UiSystem::SetRenderer(std::unique_ptr<UiRenderer> renderer) {
    mRenderer = std::move(renderer);
}

void UiSystem::RegisterSprite(const Sprite& sprite) {
    const auto existing = std::find_if(mSprites.begin(), mSprites.end(),
                                       [&](const Sprite& s) { return s.name() == sprite.name(); });
    // A sprite with a name already in the list replaces the earlier one in place, so built-in
    // shapes can be overridden and names stay unique.
    if (existing != mSprites.end()) {
        *existing = sprite;
    } else {
        mSprites.push_back(sprite);
    }
}

Sprite UiSystem::FindSprite(std::string_view name) const {
    const auto found =
        std::find_if(mSprites.begin(), mSprites.end(), [&](const Sprite& s) { return s.name() == name; });
    // An unknown name gives a default sprite, which draws as a plain filled rectangle when it has
    // no definition.
    return found == mSprites.end() ? Sprite() : *found;
}

void UiSystem::Add(Canvas& canvas) {
    canvas.mSlot = mCanvases.size();
    mCanvases.push_back(&canvas);
}

void UiSystem::Remove(Canvas& canvas) {
    const size_t slot = canvas.mSlot;
    // The last canvas fills the gap, so removal needs no search or shifting; its slot must be
    // updated with it. The test skips a canvas that is not in the list. The list's order changes,
    // which is harmless as Layout sorts.
    if (slot < mCanvases.size() && mCanvases[slot] == &canvas) {
        mCanvases[slot] = mCanvases.back();
        mCanvases[slot]->mSlot = slot;
        mCanvases.pop_back();
    }
}

// ---------------------------------------------------------------------------------------------- Layout

void UiSystem::Layout() {
    const Screen& screen = mRuntime.Get<Screen>();
    mFrame.width = screen.width();
    mFrame.height = screen.height();
    // Draw items and hit targets are rebuilt from nothing, in drawing order. Raycast depends on
    // that order, and anything that hit-tests needs a layout newer than the last scene change.
    mFrame.items.clear();
    mHitTargets.clear();
    mSortedCanvases.clear();
    for (Canvas* canvas : mCanvases) {
        // A canvas inside another canvas is laid out as part of that one.
        bool nested = false;
        for (Transform* up = canvas->transform().parent(); up && !nested; up = up->parent()) {
            nested = up->gameObject().GetComponent<Canvas>() != nullptr;
        }
        if (!nested) {
            mSortedCanvases.push_back(canvas);
        }
    }
    // Equal sorting orders fall back to the instance id, since Remove shuffles the canvas list and
    // overlapping canvases could otherwise swap places.
    std::sort(mSortedCanvases.begin(), mSortedCanvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                  : a->InstanceId() < b->InstanceId();
    });
    for (Canvas* canvas : mSortedCanvases) {
        LayoutCanvas(*canvas);
    }
}

void UiSystem::LayoutCanvas(Canvas& canvas) {
    const glm::vec2 screen(static_cast<float>(mFrame.width), static_cast<float>(mFrame.height));
    // A reference size of zero would divide by zero below, so each side is at least 1.
    const glm::vec2 reference = glm::max(canvas.referenceResolution, glm::vec2(1.0f));
    // Blend in log space, so that matching halfway between a wide and a tall fit is the geometric mean.
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    // For a 1000 by 1000 reference on a 2000 by 500 screen the logs are 1 and -1. Matching halfway
    // gives scale 1, where a plain average of 2 and 0.5 would give 1.25. Expand takes the smaller,
    // 0.5, so the whole reference fits.
    const float scale = canvas.screenMatchMode == ScreenMatchMode::Expand
                            ? std::exp2(std::min(logWidth, logHeight))
                            : std::exp2(glm::mix(logWidth, logHeight, Clamp01(canvas.matchWidthOrHeight)));
    canvas.mScale = scale;
    // The canvas size is in its own units: 2000 by 500 pixels at scale 0.5 make 4000 by 1000.
    canvas.mSize = screen / scale;

    Transform& t = canvas.transform();
    const glm::vec3 center(screen * 0.5f, 0.0f);
    if (t.position() != center) {
        t.SetPosition(center);
    }
    if (t.localScale() != glm::vec3(scale)) {
        t.SetLocalScale(glm::vec3(scale));
    }
    const Rect local{-canvas.mSize * 0.5f, canvas.mSize * 0.5f};
    RectTransform* rect = canvas.GetComponent<RectTransform>();
    if (rect) {
        // A top-level canvas fills the screen whatever its rectangle says, so these fields are
        // overwritten at each layout.
        rect->anchorMin = rect->anchorMax = rect->pivot = glm::vec2(0.5f);
        rect->sizeDelta = canvas.mSize;
        rect->mLocalRect = local;
        rect->mScreenRect = Rect{glm::vec2(0.0f), screen};
        rect->mWrittenLocal = t.localPosition();
        rect->mLaidOut = true;
    }
    Zoom zoom;
    // The object's own items go in before its children's, which puts children on top both when
    // drawn and when hit.
    AddItems(canvas.gameObject(), rect, scale, zoom);
    LayoutChildren(t, local, scale, zoom);
}

UiSystem::Zoom UiSystem::Zoom::Then(float factor, const glm::vec2& center) const {
    // Adds a scaling about a centre that stays where the present zoom shows it. From scale 1 and
    // offset 0, a factor of 0.9 about 100 gives an offset of 10, so 100 stays at 100 and 200 moves
    // to 190.
    const glm::vec2 v = Apply(center);
    return {scale * factor, offset * factor + v * (1.0f - factor)};
}

void UiSystem::LayoutChildren(Transform& parent, const Rect& parentRect, float scale, const Zoom& zoom) {
    for (int i = 0; i < parent.childCount(); ++i) {
        Transform& child = parent.GetChild(i);
        GameObject& object = child.gameObject();
        // Skipping an inactive object also skips everything below it, so none of it is drawn or
        // can be hit.
        if (!object.activeSelf()) {
            continue;
        }
        const glm::vec3 local = child.localPosition();
        RectTransform* rect = object.GetComponent<RectTransform>();
        Rect childRect;
        if (rect) {
            const glm::vec2 aMin = parentRect.At(rect->anchorMin);
            const glm::vec2 aMax = parentRect.At(rect->anchorMax);
            // With both anchors on one point the first term is zero and sizeDelta is the size
            // itself. With the anchors apart, the element grows with its parent and sizeDelta is
            // the difference.
            const glm::vec2 size = (aMax - aMin) + rect->sizeDelta;
            const glm::vec2 reference = aMin + (aMax - aMin) * rect->pivot;
            // Three cases: on the first layout a position set through the anchors wins, and
            // otherwise it is worked out from the Transform; later a Transform moved from outside
            // updates the anchored position. Without the last case, layout would undo such moves,
            // including those of MoveLocal tweens.
            if (!rect->mLaidOut) {
                if (!rect->mAnchorSet) {
                    rect->mAnchored = glm::vec2(local) - reference; // built by placing its Transform
                }
            } else if (local != rect->mWrittenLocal) {
                rect->mAnchored = glm::vec2(local) - reference; // moved through its Transform since
            }
            const glm::vec3 placed(reference + rect->mAnchored, local.z);
            if (placed != local) {
                child.SetLocalPosition(placed);
            }
            rect->mWrittenLocal = placed;
            rect->mReferencePoint = reference;
            rect->mLaidOut = true;
            // The local origin is the pivot. A 100 by 40 element with pivot (0, 1) spans 0 to 100
            // across and -40 to 0 upwards.
            rect->mLocalRect = Rect{-rect->pivot * size, (glm::vec2(1.0f) - rect->pivot) * size};
            childRect = rect->mLocalRect;

            // The matrix is read after the position is written, so it includes this layout's
            // placement. Taking the smaller and larger corners keeps the rectangle the right way
            // round under a negative scale.
            const glm::mat4 world = child.localToWorldMatrix();
            const glm::vec2 a(world * glm::vec4(childRect.min, 0.0f, 1.0f));
            const glm::vec2 b(world * glm::vec4(childRect.max, 0.0f, 1.0f));
            rect->mScreenRect = Rect{glm::min(a, b), glm::max(a, b)};
        } else {
            // An object without a RectTransform hands its parent's rectangle on to its children,
            // shifted into its own space: at x = 10, a parent span of -100 to 100 becomes -110 to
            // 90.
            childRect = Rect{parentRect.min - glm::vec2(local), parentRect.max - glm::vec2(local)};
        }
        const float childScale = scale * std::abs(child.localScale().x);
        // Each child gets its own copy of the zoom, so a pressed button shrinks itself and its
        // descendants but not its siblings.
        Zoom childZoom = zoom;
        AddItems(object, rect, childScale, childZoom);
        LayoutChildren(child, childRect, childScale, childZoom);
    }
}

void UiSystem::AddItems(GameObject& object, RectTransform* rect, float scale, Zoom& zoom) {
    if (!rect) {
        return;
    }
    const Rect screenRect = rect->mScreenRect;
    Button* button = object.GetComponent<Button>();
    if (button && !button->isActiveAndEnabled()) {
        button = nullptr;
    }
    Graphic* tinted = button ? button->graphic() : nullptr;
    if (button && button->state() == SelectionState::Pressed && button->colors.pressedScale != 1.0f) {
        zoom = zoom.Then(button->colors.pressedScale, screenRect.center()); // the whole button sinks
    }
    // Only drawing uses the zoomed rectangle. Hit targets keep the full one, so a finger at the
    // edge of a button does not lose it as the button sinks.
    const Rect drawn = zoom.Apply(screenRect);
    const float drawnScale = scale * zoom.scale;

    const auto tintOf = [&](const Graphic& graphic) {
        // The state colour goes to the button's target graphic alone; other graphics on the object
        // get white, which leaves their colours as they are.
        if (!button || &graphic != tinted) {
            return Color(1.0f);
        }
        switch (button->state()) {
        case SelectionState::Normal:
            return button->colors.normal;
        case SelectionState::Highlighted:
            return button->colors.highlighted;
        case SelectionState::Pressed:
            return button->colors.pressed;
        case SelectionState::Disabled:
            return button->colors.disabled;
        }
        return Color(1.0f);
    };

    bool buttonHittable = false;
    // The field is synchronised before the items are gathered, so text on this object or its
    // children shows the current content in the same frame.
    if (InputField* field = object.GetComponent<InputField>(); field && field->enabled()) {
        field->Sync();
    }
    if (Image* image = object.GetComponent<Image>(); image && image->enabled()) {
        mFrame.items.push_back(UiDrawItem{UiDrawItem::Kind::Image, image, drawn, drawnScale, tintOf(*image)});
        if (image->raycastTarget) {
            mHitTargets.push_back(HitTarget{screenRect, &object});
            buttonHittable = true;
        }
    }
    if (Text* text = object.GetComponent<Text>(); text && text->enabled()) {
        mFrame.items.push_back(UiDrawItem{UiDrawItem::Kind::Text, text, drawn, drawnScale, tintOf(*text)});
        if (text->raycastTarget) {
            mHitTargets.push_back(HitTarget{screenRect, &object});
            buttonHittable = true;
        }
        // The caret follows the text that the edited field shows it in, which may sit on a
        // different object from the field.
        if (InputField* editing = mEditing.Get(); editing && editing->textComponent.Get() == text) {
            mFrame.items.push_back(
                UiDrawItem{UiDrawItem::Kind::Caret, editing, drawn, drawnScale, editing->caretColor});
        }
    }
    if (button && !buttonHittable) {
        mHitTargets.push_back(HitTarget{screenRect, &object}); // a button is pressable even without a graphic
    }
    if (Joystick* joystick = object.GetComponent<Joystick>(); joystick && joystick->enabled()) {
        joystick->mScale = drawnScale;
        // The base returns to its rest position only while no finger holds the joystick; a
        // floating base stays where the finger went down.
        if (!joystick->mPointer) {
            joystick->mBase = drawn.At(joystick->restPosition);
        }
        mHitTargets.push_back(HitTarget{screenRect, &object});
        mFrame.items.push_back(
            UiDrawItem{UiDrawItem::Kind::Joystick, joystick, drawn, drawnScale, Color(1.0f)});
    }
    if (OffScreenIndicator* indicator = object.GetComponent<OffScreenIndicator>();
        indicator && indicator->enabled()) {
        UpdateIndicator(*indicator, Rect{glm::vec2(0.0f), glm::vec2(mFrame.width, mFrame.height)},
                        drawnScale);
        mFrame.items.push_back(
            UiDrawItem{UiDrawItem::Kind::Indicator, indicator, drawn, drawnScale, Color(1.0f)});
    }
    if (button && mShowFocus && mFocus.Get() == button) {
        mFrame.items.push_back(
            UiDrawItem{UiDrawItem::Kind::FocusRing, button, drawn, drawnScale, Color(1.0f)});
    }
}

namespace {

// How far along `direction` from `center` an arrow may stand: `along`, or short of the first element to keep
// clear of that the line meets there, by half an arrow.
float KeepClear(const OffScreenIndicator& indicator, const glm::vec2& center, const glm::vec2& direction,
                float along, float scale) {
    // Boxes are grown by half an arrow, so testing the arrow's centre against them keeps its whole
    // body clear.
    const glm::vec2 pad(indicator.arrowSize * scale * 0.5f);
    // Two rounds: stepping back off one element can land an arrow on a neighbouring one.
    for (int round = 0; round < 2; ++round) {
        for (const Ref<RectTransform>& element : indicator.keepClearOf) {
            if (!element || !element->gameObject().activeInHierarchy()) {
                continue;
            }
            const Rect box{element->screenRect().min - pad, element->screenRect().max + pad};
            // An element matters only if the arrow would end inside it. A line that merely crosses
            // one and ends beyond it is left alone, and so is an element covering the centre,
            // which offers no place to step back to.
            if (box.empty() || box.Contains(center) || !box.Contains(center + direction * along)) {
                continue;
            }
            // Where the line enters the box: the latest of its entries into the two slabs.
            float entry = 0.0f;
            for (int axis = 0; axis < 2; ++axis) {
                // A direction parallel to an axis never enters that axis's slab, and dividing by
                // it would be meaningless. Going along (1, 0) from 0 into a box from 80 to 120,
                // the entries are 80 and 120, so the arrow stops at 80.
                if (std::abs(direction[axis]) > 1e-6f) {
                    const float a = (box.min[axis] - center[axis]) / direction[axis];
                    const float b = (box.max[axis] - center[axis]) / direction[axis];
                    entry = std::max(entry, std::min(a, b));
                }
            }
            along = std::min(along, entry);
        }
    }
    return along;
}

} // namespace

void UiSystem::UpdateIndicator(OffScreenIndicator& indicator, const Rect& screen, float scale) {
    // Old markers are cleared before the camera check, so without a camera there are no arrows
    // instead of stale ones.
    indicator.mMarkers.clear();
    const Camera* camera = Camera::main(mRuntime.scene);
    if (!camera) {
        return;
    }
    indicator.mScratch.clear();
    for (const Ref<GameObject>& target : indicator.targets) {
        if (target && target->activeInHierarchy()) {
            indicator.mScratch.push_back(target.Get());
        }
    }
    if (!indicator.targetTag.empty()) {
        mRuntime.scene.FindGameObjectsWithTag(indicator.targetTag, indicator.mScratch);
    }
    // Nearest first: where several targets lie the same way, the nearest one's arrow is drawn and the others,
    // which would land on it, are left out.
    const glm::vec3 eye = camera->transform().position();
    std::sort(indicator.mScratch.begin(), indicator.mScratch.end(),
              [&](const GameObject* a, const GameObject* b) {
                  return glm::distance(a->transform().position(), eye) <
                         glm::distance(b->transform().position(), eye);
              });
    const float apart = indicator.arrowSize * scale * OffScreenIndicator::kSpacing;
    const glm::vec2 center = screen.center();
    // Half the room left inside the margin, kept to at least one pixel a side so that a large
    // margin on a small screen cannot turn it negative.
    const glm::vec2 half =
        glm::max(screen.size() * 0.5f - glm::vec2(indicator.edgeMargin * scale), glm::vec2(1.0f));
    for (GameObject* target : indicator.mScratch) {
        const glm::vec3 point = camera->WorldToScreenPoint(target->transform().position());
        const bool visible = point.z > 0.0f && point.x > screen.min.x && point.x < screen.max.x &&
                             point.y > screen.min.y && point.y < screen.max.y;
        if (visible) {
            continue;
        }
        // Behind the camera the projection is mirrored through the centre; turn it back.
        glm::vec2 direction = glm::vec2(point) - center;
        if (point.z < 0.0f) {
            direction = -direction;
        }
        // A target straight through the centre gives no usable direction; its arrow points down.
        if (glm::length(direction) < 1e-3f) {
            direction = glm::vec2(0.0f, -1.0f);
        }
        // The factor that brings the direction to the nearer edge, not a distance in pixels. With
        // half the room at (350, 250) and a direction of (700, 100), the factors are 0.5 and 2.5;
        // 0.5 wins and the arrow stands at (350, 50) from the centre.
        const float t = std::min(half.x / std::max(std::abs(direction.x), 1e-6f),
                                 half.y / std::max(std::abs(direction.y), 1e-6f));
        OffScreenIndicator::Marker marker;
        marker.position = center + direction * KeepClear(indicator, center, direction, t, scale);
        const bool covered = std::any_of(indicator.mMarkers.begin(), indicator.mMarkers.end(),
                                         [&](const OffScreenIndicator::Marker& nearer) {
                                             return glm::distance(nearer.position, marker.position) < apart;
                                         });
        if (covered) {
            continue;
        }
        // Measured from +x towards +y, so 0 points right and 90 points up.
        marker.angleDegrees = glm::degrees(std::atan2(direction.y, direction.x));
        marker.target = target;
        indicator.mMarkers.push_back(marker);
    }
}

// ---------------------------------------------------------------------------------------- Hit testing

Component* UiSystem::Handler(GameObject& object) const {
    // Climbs from the object hit to the first ancestor that takes input, so pressing a button's
    // label presses the button. On one object a button comes before a field and a field before a
    // joystick. The canvas's own object is still looked at before the climb stops.
    for (Transform* t = &object.transform(); t; t = t->parent()) {
        GameObject& candidate = t->gameObject();
        if (auto* button = candidate.GetComponent<Button>(); button && button->enabled()) {
            return button;
        }
        if (auto* field = candidate.GetComponent<InputField>(); field && field->enabled()) {
            return field;
        }
        if (auto* joystick = candidate.GetComponent<Joystick>(); joystick && joystick->enabled()) {
            return joystick;
        }
        if (candidate.GetComponent<Canvas>()) {
            break;
        }
    }
    return nullptr;
}

Component* UiSystem::Raycast(const glm::vec2& screen, GameObject** hitObject) const {
    // Later targets are drawn on top, so the search runs backwards. The first rectangle containing
    // the point decides, even if nothing there handles input: a plain image that takes hits blocks
    // what is behind it.
    for (auto it = mHitTargets.rbegin(); it != mHitTargets.rend(); ++it) {
        if (it->rect.Contains(screen)) {
            if (hitObject) {
                *hitObject = it->object;
            }
            return Handler(*it->object);
        }
    }
    if (hitObject) {
        *hitObject = nullptr;
    }
    return nullptr;
}

UiSystem::Capture* UiSystem::FindCapture(int pointer) {
    const auto found = std::find_if(mCaptures.begin(), mCaptures.end(),
                                    [&](const Capture& c) { return c.pointer == pointer; });
    // The pointer refers into mCaptures, so it must not be used after an entry is added or erased.
    return found == mCaptures.end() ? nullptr : &*found;
}

void UiSystem::Drag(Joystick& joystick, const glm::vec2& screen) {
    Input& input = mRuntime.input;
    joystick.mDrag = (screen - joystick.mBase) / std::max(joystick.mScale, 1e-6f);
    // In units of the base radius: 90 pixels from the base at scale 1.5 is a drag of 60, and with
    // a radius of 120 the stick reads 0.5. The drag itself is kept unlimited, as knobCenter does
    // its own cut.
    glm::vec2 value = joystick.mDrag / std::max(joystick.baseRadius, 1e-3f);
    const float length = glm::length(value);
    if (length > 1.0f) {
        value /= length;
    }
    // The dead zone is tested on the raw length and simply cuts to zero; the range beyond it is
    // not stretched, so leaving the zone starts at that length.
    if (length < joystick.deadZone) {
        value = glm::vec2(0.0f);
    }
    input.SetTouchStick(value);
}

void UiSystem::PointerDown(int pointer, const glm::vec2& screen) {
    PointerCancel(pointer); // a pointer that never reported its release
    mShowFocus = false;
    Component* handler = Raycast(screen);
    if (auto* button = dynamic_cast<Button*>(handler)) {
        if (!button->IsInteractable()) {
            // A button that cannot be pressed still stops the press from reaching what is behind
            // it, but the pointer then drives nothing.
            handler = nullptr;
        } else {
            button->mPressed = true;
        }
    } else if (auto* joystick = dynamic_cast<Joystick*>(handler)) {
        if (joystick->mPointer) {
            handler = nullptr; // already held by another finger
        } else {
            joystick->mPointer = pointer;
            if (joystick->floating) {
                joystick->mBase = screen;
            }
            Drag(*joystick, screen);
        }
    }
    auto* field = dynamic_cast<InputField*>(handler);
    // Pressing anywhere but on a usable field ends the present editing; pressing the field already
    // being edited changes nothing.
    FocusField(field && field->interactable ? field : nullptr);
    mCaptures.push_back(Capture{pointer, handler});
}

void UiSystem::PointerMove(int pointer, const glm::vec2& screen) {
    Capture* capture = FindCapture(pointer);
    if (!capture || !capture->handler) {
        return;
    }
    if (auto* joystick = dynamic_cast<Joystick*>(capture->handler.Get())) {
        Drag(*joystick, screen);
    } else if (auto* button = dynamic_cast<Button*>(capture->handler.Get())) {
        button->mPressed = Raycast(screen) == button; // slides off and back on, as a press does
    }
}

void UiSystem::PointerUp(int pointer, const glm::vec2& screen) {
    Capture* capture = FindCapture(pointer);
    if (!capture) {
        return;
    }
    // The handler is copied out because erasing the entry invalidates capture. The entry goes
    // before the click runs, so whatever the click handler does finds this pointer already
    // released.
    const Ref<Component> handler = capture->handler;
    std::erase_if(mCaptures, [&](const Capture& c) { return c.pointer == pointer; });
    if (auto* joystick = dynamic_cast<Joystick*>(handler.Get())) {
        joystick->mPointer.reset();
        joystick->mDrag = glm::vec2(0.0f);
        mRuntime.input.ReleaseTouchStick();
    } else if (auto* button = dynamic_cast<Button*>(handler.Get())) {
        const bool wasPressed = button->mPressed;
        button->mPressed = false;
        // A click needs the button to be pressed at the end of the gesture, the release to land on
        // it and the button to be still interactable; the last may have changed since the press.
        if (wasPressed && Raycast(screen) == button && button->IsInteractable()) {
            Click(*button);
        }
    }
}

void UiSystem::PointerCancel(int pointer) {
    Capture* capture = FindCapture(pointer);
    if (!capture) {
        return;
    }
    const Ref<Component> handler = capture->handler;
    std::erase_if(mCaptures, [&](const Capture& c) { return c.pointer == pointer; });
    if (auto* joystick = dynamic_cast<Joystick*>(handler.Get())) {
        joystick->mPointer.reset();
        joystick->mDrag = glm::vec2(0.0f);
        mRuntime.input.ReleaseTouchStick();
    } else if (auto* button = dynamic_cast<Button*>(handler.Get())) {
        // Unlike a release, a cancelled pointer lets go without clicking.
        button->mPressed = false;
    }
}

void UiSystem::Hover(std::optional<glm::vec2> screen) {
    Button* hovered = nullptr;
    if (screen) {
        hovered = dynamic_cast<Button*>(Raycast(*screen));
    }
    // The highlight moves from one button to another by flag, so the previous one is cleared
    // first. With no position, as when there is no hovering pointer, nothing is highlighted
    // afterwards.
    if (Button* previous = mHovered.Get(); previous && previous != hovered) {
        previous->mHovered = false;
    }
    if (hovered) {
        hovered->mHovered = true;
    }
    mHovered = hovered;
}

void UiSystem::Click(Button& button) {
    // Focus is recorded without showing the ring, so arrow keys carry on from the last clicked
    // button. The button's own event comes last and nothing touches the button after it, as its
    // handler may remove it.
    mFocus = &button;
    onButtonClicked.Invoke();
    button.onClick.Invoke();
}

PressResult UiSystem::PressButton(std::string_view name, std::string* detail) {
    // A fresh layout makes the rectangles and hit targets below match the scene as it stands at
    // the call.
    Layout();
    Button* best = nullptr;
    mRuntime.scene.ForEachObject([&](GameObject& object) {
        if (object.name != name || !object.isLive()) {
            return;
        }
        if (Button* button = object.GetComponent<Button>()) {
            // Prefer one that could be clicked, then one that is at least shown.
            const auto rank = [](const Button* b) {
                // An interactable button is also active, so the ranks are 3, 1 and 0. Among equals
                // the first one visited is kept.
                return (b->IsInteractable() ? 2 : 0) + (b->isActiveAndEnabled() ? 1 : 0);
            };
            if (!best || rank(button) > rank(best)) {
                best = button;
            }
        }
    });
    if (!best) {
        return PressResult::NotFound;
    }
    if (!best->isActiveAndEnabled()) {
        return PressResult::Inactive;
    }
    if (!best->interactable) {
        return PressResult::NotInteractable;
    }
    const RectTransform* rect = best->GetComponent<RectTransform>();
    // The part on the screen is what counts, so a button half outside is tried on its visible
    // half. One without a RectTransform gets an empty rectangle and is reported as off the screen.
    const Rect onScreen =
        rect ? rect->screenRect().Intersect(Rect{glm::vec2(0.0f), glm::vec2(mFrame.width, mFrame.height)})
             : Rect{};
    if (onScreen.empty()) {
        if (detail) {
            *detail = "it is off the screen";
        }
        return PressResult::Covered;
    }
    // A person taps where the button shows; try its centre, then the rest of it.
    static constexpr std::array<glm::vec2, 9> kSpots = {{{0.5f, 0.5f},
                                                         {0.25f, 0.5f},
                                                         {0.75f, 0.5f},
                                                         {0.5f, 0.25f},
                                                         {0.5f, 0.75f},
                                                         {0.15f, 0.15f},
                                                         {0.85f, 0.15f},
                                                         {0.15f, 0.85f},
                                                         {0.85f, 0.85f}}};
    for (const glm::vec2& spot : kSpots) {
        const glm::vec2 point = onScreen.At(spot);
        if (Raycast(point) == best) {
            // The click goes through the same down and up as a real pointer, so capture, focus and
            // the release checks apply to it too.
            PointerDown(kScriptPointer, point);
            PointerUp(kScriptPointer, point);
            return PressResult::Clicked;
        }
    }
    if (detail) {
        GameObject* cover = nullptr;
        Raycast(onScreen.center(), &cover);
        *detail = cover ? "it is covered by \"" + cover->name + "\"" : "it cannot be hit";
    }
    return PressResult::Covered;
}

// ------------------------------------------------------------------------------------------ Keyboard

void UiSystem::SetFocus(Button* button) {
    mFocus = button;
    mShowFocus = button != nullptr;
}

void UiSystem::FocusField(InputField* field) {
    InputField* current = mEditing.Get();
    if (current == field) {
        return;
    }
    // The new field is stored before the old one is told, so its onEndEdit handler already sees
    // the change.
    mEditing = field;
    if (current) {
        current->DeactivateInputField();
    }
    if (field) {
        field->ActivateInputField();
    }
}

void UiSystem::Navigate(const glm::vec2& direction) {
    std::vector<std::pair<Button*, glm::vec2>> buttons;
    for (const HitTarget& target : mHitTargets) {
        if (auto* button = dynamic_cast<Button*>(Handler(*target.object));
            button && button->IsInteractable()) {
            // A button can own several hit targets, such as its image and its label, but should be
            // a candidate once.
            if (std::none_of(buttons.begin(), buttons.end(),
                             [&](const auto& b) { return b.first == button; })) {
                const RectTransform* rect = button->GetComponent<RectTransform>();
                buttons.emplace_back(button, rect ? rect->screenRect().center() : target.rect.center());
            }
        }
    }
    if (buttons.empty()) {
        return;
    }
    Button* current = mFocus.Get();
    const auto here =
        std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) { return b.first == current; });
    // Also taken when the focused button has been hidden or disabled. Larger y is higher on the
    // screen, so the greatest y comes first and the smallest x breaks ties.
    if (here == buttons.end()) {
        // First focus: the top-left-most button.
        const auto first = std::min_element(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) {
            return a.second.y != b.second.y ? a.second.y > b.second.y : a.second.x < b.second.x;
        });
        mFocus = first->first;
        return;
    }
    Button* best = nullptr;
    float bestScore = 0.0f;
    for (const auto& [button, center] : buttons) {
        const glm::vec2 offset = center - here->second;
        const float along = glm::dot(offset, direction);
        // Candidates must lie more than a pixel ahead in the pressed direction, which leaves out
        // those behind or level with the focused button.
        if (button == current || along <= 1.0f) {
            continue;
        }
        const float across = std::abs(offset.x * direction.y - offset.y * direction.x);
        // The lowest score wins: a button 100 straight ahead scores 100, while one 60 ahead and 30
        // to the side scores 120 and loses.
        const float score = along + 2.0f * across; // straight ahead beats nearer but off to the side
        if (!best || score < bestScore) {
            best = button;
            bestScore = score;
        }
    }
    if (best) {
        mFocus = best;
    }
}

void UiSystem::HandleKeys() {
    Input& input = mRuntime.input;
    InputField* field = mEditing.Get();
    // A field hidden or made unusable during editing is let go first, so this frame's keys go to
    // button navigation instead.
    if (field && (!field->isActiveAndEnabled() || !field->interactable)) {
        FocusField(nullptr);
        field = nullptr;
    }
    if (field) {
        // Typed text goes in first, then a replacement of the whole text, then the editing keys,
        // whatever their order within the frame. Key repeats are not filtered, so a held Backspace
        // keeps deleting.
        if (!input.textInput().empty()) {
            field->Insert(input.textInput());
        }
        if (const std::optional<std::string>& replacement = input.textReplacement()) {
            field->Replace(*replacement);
        }
        for (const KeyEvent& key : input.keyEvents()) {
            if (!key.down) {
                continue;
            }
            switch (key.key) {
            case Key::Backspace:
                field->Backspace();
                break;
            case Key::Delete:
                field->DeleteForward();
                break;
            case Key::Left:
                field->MoveCaret(-1);
                break;
            case Key::Right:
                field->MoveCaret(1);
                break;
            case Key::Home:
                field->MoveCaretToStart();
                break;
            case Key::End:
                field->MoveCaretToEnd();
                break;
            case Key::Enter:
            case Key::Escape:
                FocusField(nullptr);
                break;
            default:
                break;
            }
            // Once editing has ended, by a key or by a handler, the remaining keys are dropped.
            // With the return below, the Enter that ends editing does not also click the focused
            // button.
            if (!mEditing) {
                break;
            }
        }
        return;
    }
    for (const KeyEvent& key : input.keyEvents()) {
        if (!key.down) {
            continue;
        }
        glm::vec2 direction(0.0f);
        switch (key.key) {
        case Key::Up:
            direction = {0.0f, 1.0f};
            break;
        case Key::Down:
            direction = {0.0f, -1.0f};
            break;
        case Key::Left:
            direction = {-1.0f, 0.0f};
            break;
        case Key::Right:
            direction = {1.0f, 0.0f};
            break;
        case Key::Enter:
            // Holding Enter clicks once, since repeats are ignored; a disabled button keeps the
            // focus but does not react.
            if (Button* focused = mFocus.Get(); focused && focused->IsInteractable() && !key.repeat) {
                mShowFocus = true;
                Click(*focused);
            }
            continue;
        default:
            continue;
        }
        Navigate(direction);
        mShowFocus = mFocus.Get() != nullptr;
    }
}

// -------------------------------------------------------------------------------------------- Frame

void UiSystem::BeginFrame() {
    Input& input = mRuntime.input;
    // Frames without input skip this extra layout: with no pointer, hover position or key, nothing
    // below tests a rectangle.
    if (!input.pointerEvents().empty() || input.hoverPosition() || !input.keyEvents().empty()) {
        Layout(); // hit the rectangles as they are now, scene changes since the last draw included
    }
    for (const PointerEvent& event : input.pointerEvents()) {
        switch (event.type) {
        case PointerEvent::Type::Down:
            PointerDown(event.id, event.position);
            break;
        case PointerEvent::Type::Move:
            PointerMove(event.id, event.position);
            break;
        case PointerEvent::Type::Up:
            PointerUp(event.id, event.position);
            break;
        case PointerEvent::Type::Cancel:
            PointerCancel(event.id);
            break;
        }
    }
    // Hover follows the pointer events, and keys come last, so a field focused by a press this
    // frame already receives this frame's text.
    Hover(input.hoverPosition());
    HandleKeys();
    InputField* editing = mEditing.Get();
    // Reported each frame, so the request for text input ends with the editing, however it ended.
    input.SetTextInputWanted(editing != nullptr);
    if (editing) {
        const RectTransform* rect = editing->gameObject().GetComponent<RectTransform>();
        const Rect area = rect ? rect->screenRect() : Rect{};
        input.SetTextInputArea(area.min, area.max, editing->text);
    }
}

void UiSystem::AfterUpdate() {
    // Lays out after the scene's updates, so that drawing shows this frame's changes.
    Layout();
}

void UiSystem::DrawFrame() {
    // Without a renderer, layout and input still work and only the drawing is left out.
    if (!mRenderer) {
        return;
    }
    const int calls = mRenderer->Render(mFrame);
    mRuntime.Get<RenderSystem>().AddUiDrawCalls(calls);
}

void UiSystem::SceneUnloaded() {
    for (const Capture& capture : mCaptures) {
        if (dynamic_cast<Joystick*>(capture.handler.Get())) {
            mRuntime.input.ReleaseTouchStick();
        }
    }
    mCaptures.clear();
    mFocus = nullptr;
    mHovered = nullptr;
    mEditing = nullptr;
    mShowFocus = false;
    // Released once more without a condition, because a capture whose joystick is already
    // destroyed is not recognised by the loop above.
    mRuntime.input.ReleaseTouchStick();
}

} // namespace engine
