// engine/offline/plain_screens.cpp: building the plain look.
#include "engine/offline/plain_screens.h"

#include "engine/ui.h"

#include <array>
#include <cmath>

namespace engine::offline {

namespace {

// Builds the two plain screens, the rewarded clip and the leaderboards, out of UI objects under a
// canvas the caller supplies. Small helpers place an object, add a label and make the round close
// button, and both builders are assembled from them. Each builder hands its close button back
// without attaching an action, which is left to the caller. The leaderboards are laid out once
// from the rows given, while the clip also returns a `show` function that redraws its countdown
// from the elapsed time.
const Color kBackdrop = Rgb(0x11161F);
const Color kAccent = Rgb(0x4FC3F7);
const Color kPaper = Rgb(0xFFFFFF);
const Color kMuted = Rgb(0xFFFFFF, 0.6f);

// The sprite is built on the first call and later calls return copies of it. The painter works
// from the rectangle it is given, so the cross scales with its object.
Sprite Cross() {
    static const Sprite sprite("offline.cross", [](Painter& painter, const Rect& rect, const Color& tint) {
        // The shorter side sets the scale, which keeps the cross square in an oblong rectangle. At
        // 140 by 140 the arm is 44.8 and the half width 9.8, so each bar is 89.6 long and 19.6
        // wide.
        const float side = std::min(rect.width(), rect.height());
        const glm::vec2 c = rect.center();
        const float arm = side * 0.32f;
        const float half = side * 0.07f;
        // Flipping the sign of y gives the two diagonals, one bar each.
        for (const float sign : {1.0f, -1.0f}) {
            const glm::vec2 along = glm::normalize(glm::vec2(1.0f, sign));
            const glm::vec2 across(-along.y, along.x);
            // The corners run around the bar in order; swapping two neighbours would make the
            // outline cross itself.
            const std::array<glm::vec2, 4> bar = {
                c - along * arm - across * half, c + along * arm - across * half,
                c + along * arm + across * half, c - along * arm + across * half};
            painter.FillPolygon(bar, tint);
        }
    });
    return sprite;
}

// Anchors are fractions of the parent, with {1, 1} its top right corner, so offsets from there are
// negative to move inwards.
GameObject& Placed(GameObject& parent, std::string name, const glm::vec2& anchor, const glm::vec2& size,
                   const glm::vec2& offset = glm::vec2(0.0f)) {
    GameObject& object = CreateUiObject(parent, std::move(name));
    object.GetComponent<RectTransform>()->Place(anchor, size, offset);
    return object;
}

Text& AddText(GameObject& object, std::string text, float size, const Color& colour,
              TextAnchor alignment = TextAnchor::MiddleCenter) {
    auto& label = object.AddComponent<Text>();
    label.text = std::move(text);
    label.fontSize = size;
    label.color = colour;
    label.alignment = alignment;
    label.bestFit = true;
    return label;
}

// The disc is the button's own image and target graphic, and the cross is a child over it. The
// cross reaches about 46 units from the centre, well inside the button's half size of 70.
Button& CloseButton(GameObject& parent, const glm::vec2& anchor, const glm::vec2& offset) {
    GameObject& object = Placed(parent, "Close", anchor, {140.0f, 140.0f}, offset);
    auto& face = object.AddComponent<Image>();
    face.sprite = sprites::Circle();
    face.color = Rgb(0x000000, 0.45f);
    auto& button = object.AddComponent<Button>();
    button.targetGraphic = &face;
    Placed(object, "Cross", {0.5f, 0.5f}, {140.0f, 140.0f}).AddComponent<Image>().sprite = Cross();
    return button;
}

} // namespace

RewardedClipScreen PlainScreens::BuildRewardedClip(GameObject& canvas, float lengthSeconds) {
    GameObject& backdrop = CreateUiObject(canvas, "Backdrop");
    backdrop.GetComponent<RectTransform>()->Stretch();
    backdrop.AddComponent<Image>().color = kBackdrop;

    GameObject& pulse = Placed(backdrop, "Pulse", {0.5f, 0.5f}, {760.0f, 760.0f});
    auto& glow = pulse.AddComponent<Image>();
    glow.sprite = sprites::Glow();
    glow.color = Color(kAccent.r, kAccent.g, kAccent.b, 0.35f);
    // The glow is decoration and larger than the ring, so it is kept from taking touches.
    glow.raycastTarget = false;

    auto& track = Placed(backdrop, "Track", {0.5f, 0.5f}, {460.0f, 460.0f}).AddComponent<Image>();
    track.sprite = sprites::Ring(0.12f);
    track.color = Rgb(0xFFFFFF, 0.15f);
    // Same size and thickness as the track, so the faint track shows through wherever the ring has
    // emptied.
    auto& ring = Placed(backdrop, "Ring", {0.5f, 0.5f}, {460.0f, 460.0f}).AddComponent<Image>();
    ring.sprite = sprites::Ring(0.12f);
    ring.color = kAccent;
    ring.type = ImageType::Filled;
    ring.fillMethod = FillMethod::Radial360;
    ring.fillAmount = 1.0f;

    // Rounded up as in `show`, so the text built here matches the first update: 14.2 seconds reads
    // 15.
    Text& seconds = AddText(Placed(backdrop, "Countdown", {0.5f, 0.5f}, {360.0f, 240.0f}),
                            std::to_string(static_cast<int>(std::ceil(lengthSeconds))), 200.0f, kPaper);
    Button& close = CloseButton(backdrop, {1.0f, 1.0f}, {-50.0f, -50.0f});

    RewardedClipScreen screen;
    screen.closeButton = &close;
    // The function keeps its own state between calls, hence `mutable`. `shown` starts at -1, which
    // no remaining time can equal, so the first call always sets the text. Each Ref is tested
    // before use because the function can be held longer than the objects it draws on.
    screen.show = [seconds = Ref<Text>(seconds), ring = Ref<Image>(ring), pulse = Ref<GameObject>(pulse),
                   shown = -1](float elapsed, float length) mutable {
        // Time past the end counts as zero left, so neither the text nor the ring goes negative.
        const float left = std::max(length - elapsed, 0.0f);
        const int whole = static_cast<int>(std::ceil(left));
        if (seconds && whole != shown) {
            shown = whole;
            seconds->text = std::to_string(whole);
        }
        if (ring) {
            // A length of 10 with 2.5 elapsed leaves 7.5 and fills 0.75 of the ring. A zero length
            // would divide by zero, so it shows an empty ring.
            ring->fillAmount = length > 0.0f ? left / length : 0.0f;
        }
        if (pulse) {
            // One beat a second, as the factor is two pi: the scale swings between 0.92 and 1.08,
            // reaching 1.08 at 0.25 seconds.
            const float beat = 1.0f + 0.08f * std::sin(elapsed * 6.2831853f);
            pulse->transform().SetLocalScale(glm::vec3(beat, beat, 1.0f));
        }
    };
    return screen;
}

Ref<Button> PlainScreens::BuildLeaderboards(GameObject& canvas, std::span<const LeaderboardRow> rows,
                                            std::span<const RunRow> runs) {
    GameObject& shade = CreateUiObject(canvas, "Shade");
    shade.GetComponent<RectTransform>()->Stretch();
    shade.AddComponent<Image>().color = Rgb(0x000000, 0.6f);

    constexpr float kRowHeight = 200.0f;
    constexpr float kRunHeight = 70.0f;
    // The card grows with its contents and reserves one row's height even when there are none. Two
    // rows and three runs give 200 + 400 + 210 = 810.
    const float height = 200.0f + kRowHeight * static_cast<float>(std::max<size_t>(rows.size(), 1)) +
                         kRunHeight * static_cast<float>(runs.size());
    GameObject& card = Placed(shade, "Card", {0.5f, 0.5f}, {920.0f, height});
    auto& face = card.AddComponent<Image>();
    face.sprite = sprites::RoundedRect(40.0f);
    face.color = kBackdrop;

    // Measured from the card's top edge, so it falls as lines are added; both loops below share it
    // and must run in this order.
    float y = -150.0f;
    for (const LeaderboardRow& row : rows) {
        // The line is 20 shorter than the step between rows, which leaves the gap between them.
        GameObject& line =
            Placed(card, "Row " + row.id, {0.5f, 1.0f}, {840.0f, kRowHeight - 20.0f}, {0.0f, y});
        AddText(Placed(line, "Title", {0.0f, 0.5f}, {480.0f, 80.0f}, {30.0f, 30.0f}), row.title, 56.0f,
                kPaper, TextAnchor::MiddleLeft);
        AddText(Placed(line, "When", {0.0f, 0.5f}, {480.0f, 60.0f}, {30.0f, -45.0f}), row.achievedAt, 40.0f,
                kMuted, TextAnchor::MiddleLeft);
        // A leaderboard can be listed before it holds a score, and then shows a dash instead of a
        // number.
        AddText(Placed(line, "Best", {1.0f, 0.5f}, {300.0f, 120.0f}, {-30.0f, 0.0f}),
                row.bestScore ? std::to_string(*row.bestScore) : std::string("-"), 96.0f, kAccent,
                TextAnchor::MiddleRight);
        y -= kRowHeight;
    }
    // The runs sit under the last row's card, one short line each.
    y += (kRowHeight - kRunHeight) / 2.0f;
    // After one row y is -350, and the adjustment above brings it to -285, half the difference
    // between the two line heights. From there each run moves it down by 70.
    for (const RunRow& run : runs) {
        GameObject& line = Placed(card, "Run", {0.5f, 1.0f}, {840.0f, kRunHeight}, {0.0f, y});
        AddText(Placed(line, "When", {0.0f, 0.5f}, {420.0f, kRunHeight}, {30.0f, 0.0f}), run.playedAt, 36.0f,
                kMuted, TextAnchor::MiddleLeft);
        AddText(Placed(line, "Level", {0.5f, 0.5f}, {300.0f, kRunHeight}, {60.0f, 0.0f}),
                std::to_string(run.level) + " " + run.mode, 40.0f, kPaper, TextAnchor::MiddleLeft);
        AddText(Placed(line, "Kills", {1.0f, 0.5f}, {160.0f, kRunHeight}, {-30.0f, 0.0f}),
                std::to_string(run.kills), 40.0f, kAccent, TextAnchor::MiddleRight);
        y -= kRunHeight;
    }
    return &CloseButton(card, {1.0f, 1.0f}, {-30.0f, -30.0f});
}

} // namespace engine::offline
