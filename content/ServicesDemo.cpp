// content/ServicesDemo.cpp: the services' screens in the game's look, the settings panel and scene 997.
#include "content/ServicesDemo.h"

#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/ui.h"

#include "content/Icons.h"
#include "content/UiKit.h"
#include "game/SavedProgress.h"
#include "services/AdManager.h"
#include "services/AnalyticsControl.h"
#include "services/HapticOnOff.h"
#include "services/MusicOnOff.h"
#include "services/MyLeaderboard.h"
#include "services/Notifications.h"
#include "services/RateStars.h"
#include "services/SettingsPanel.h"
#include "services/SoundSettings.h"
#include "services/Vibration.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace content {

namespace {

using engine::Color;
using engine::Painter;
using engine::Rect;
using engine::Rgb;
namespace colour = ui::colour;
namespace size = ui::size;

constexpr float kPi = std::numbers::pi_v<float>;
// Also divides the phase in the clip's animation, so changing the count keeps the drops evenly
// spread.
constexpr int kClipDrops = 12;

// ------------------------------------------------------------------------------------------- Pictures

std::vector<glm::vec2> Ellipse(const glm::vec2& centre, const glm::vec2& radii, int points = 40) {
    std::vector<glm::vec2> out;
    // Walks once round from angle 0 in equal steps, 9 degrees each for 40 points. The last point
    // stops one step short of the first, so no corner is doubled.
    for (int i = 0; i < points; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(points);
        out.push_back(centre + glm::vec2(std::cos(a) * radii.x, std::sin(a) * radii.y));
    }
    return out;
}

// The sprite is a function-local static: it is made on the first call and later calls return the
// same one. The other pictures below work the same way.
engine::Sprite Sky() {
    static const engine::Sprite sprite("services.sky", [](Painter& p, const Rect& r, const Color& tint) {
        p.FillRectGradient(r, Rgb(0x3D7DD8) * tint, Rgb(0xBFE3FF) * tint);
    });
    return sprite;
}

// A floating arena seen from the side: a grass top over an earth rim.
engine::Sprite Arena() {
    static const engine::Sprite sprite("services.arena", [](Painter& p, const Rect& r, const Color& tint) {
        const glm::vec2 c = r.center();
        const glm::vec2 radii(r.width() * 0.5f, r.height() * 0.3f);
        // The earth goes down first and lower, so the grass covers all but its bottom rim. Its
        // lowest point is 0.18 + 0.3 = 0.48 of the height below the centre, just inside the
        // rectangle.
        p.FillPolygon(Ellipse(c - glm::vec2(0.0f, r.height() * 0.18f), radii), Rgb(0x7A5A43) * tint);
        p.FillPolygon(Ellipse(c, radii), Rgb(0x58C76E) * tint);
        // The lighter patch peaks at 0.03 + 0.24 = 0.27 of the height above the centre, below the
        // grass edge at 0.3, so a darker border stays visible all round.
        p.FillPolygon(Ellipse(c + glm::vec2(0.0f, r.height() * 0.03f), radii * 0.8f), Rgb(0x6FD983) * tint);
    });
    return sprite;
}

// The spinning fighter from above: a round body, a face and the water gun's two nozzles.
engine::Sprite Fighter() {
    static const engine::Sprite sprite("services.fighter", [](Painter& p, const Rect& r, const Color& tint) {
        // Everything is measured from the shorter side, so the body stays round in a rectangle
        // that is not square.
        const float side = std::min(r.width(), r.height());
        const glm::vec2 c = r.center();
        // The nozzles are painted before the body: they start 0.21 of the side from the centre,
        // and the body's radius of 0.3 hides those inner ends.
        for (const float sign : {1.0f, -1.0f}) {
            p.FillRoundedRect(
                Rect::FromCenter(c + glm::vec2(sign * side * 0.36f, 0.0f), {side * 0.3f, side * 0.14f}),
                side * 0.05f, Rgb(0x36C5FF) * tint);
        }
        p.FillCircle(c, side * 0.3f, Rgb(0xFF6B3D) * tint);
        p.FillCircle(c + glm::vec2(side * 0.1f, side * 0.08f), side * 0.06f, Rgb(0xFFFFFF) * tint);
        p.FillCircle(c + glm::vec2(-side * 0.1f, side * 0.08f), side * 0.06f, Rgb(0xFFFFFF) * tint);
        // The pupils share their centres with the whites at half the radius, so they must be
        // painted after them.
        p.FillCircle(c + glm::vec2(side * 0.1f, side * 0.08f), side * 0.03f, Rgb(0x1D2342) * tint);
        p.FillCircle(c + glm::vec2(-side * 0.1f, side * 0.08f), side * 0.03f, Rgb(0x1D2342) * tint);
    });
    return sprite;
}

engine::Sprite Cross() {
    static const engine::Sprite sprite("services.cross", [](Painter& p, const Rect& r, const Color& tint) {
        const float side = std::min(r.width(), r.height());
        const glm::vec2 c = r.center();
        for (const float sign : {1.0f, -1.0f}) {
            // The two passes give the two diagonals. (1, sign) and (-sign, 1) are at right angles
            // for either sign, so each bar is a true rectangle, 0.6 of the side long and 0.12
            // thick.
            const glm::vec2 along = glm::normalize(glm::vec2(1.0f, sign)) * side * 0.3f;
            const glm::vec2 across = glm::normalize(glm::vec2(-sign, 1.0f)) * side * 0.06f;
            const std::array<glm::vec2, 4> bar = {c - along - across, c + along - across, c + along + across,
                                                  c - along + across};
            p.FillPolygon(bar, tint);
        }
    });
    return sprite;
}

engine::Sprite Gear() {
    static const engine::Sprite sprite("services.gear", [](Painter& p, const Rect& r, const Color& tint) {
        const float side = std::min(r.width(), r.height());
        const glm::vec2 c = r.center();
        // Eight teeth, 45 degrees apart.
        for (int i = 0; i < 8; ++i) {
            const float a = kPi * static_cast<float>(i) / 4.0f;
            const glm::vec2 along(std::cos(a), std::sin(a));
            const glm::vec2 across(-along.y, along.x);
            // A tooth starts at 0.22 of the side, inside the body's radius of 0.3, so no gap shows
            // at its root. It narrows slightly toward the tip at 0.42.
            const std::array<glm::vec2, 4> tooth = {c + along * side * 0.22f - across * side * 0.07f,
                                                    c + along * side * 0.42f - across * side * 0.06f,
                                                    c + along * side * 0.42f + across * side * 0.06f,
                                                    c + along * side * 0.22f + across * side * 0.07f};
            p.FillPolygon(tooth, tint);
        }
        p.FillCircle(c, side * 0.3f, tint);
        // The hub is a darker disc, not a hole: the tint's colour is quartered and its alpha kept,
        // so it fades together with the gear.
        p.FillCircle(c, side * 0.12f, Color(glm::vec3(tint) * 0.25f, tint.a));
    });
    return sprite;
}

// A switch in its two positions: grey with the knob left (vibration off), green with it right (on).
engine::SpriteDraw SwitchDraw(bool on) {
    // Captures `on` by value, since the painter runs after this call has returned.
    return [on](Painter& p, const Rect& r, const Color& tint) {
        // The track is 1.8 heights wide, so limiting the height to 0.55 of the width keeps it
        // within 0.99 of the width. A 250 by 130 button gives height 130 and a track 234 wide.
        const float height = std::min(r.height(), r.width() * 0.55f);
        const Rect track = Rect::FromCenter(r.center(), {height * 1.8f, height});
        p.FillRoundedRect(track, height * 0.5f, (on ? colour::kPrimary : Rgb(0xB9BFD3)) * tint);
        // The knob's centre sits half a height in from the end, which is the centre of the track's
        // rounded cap. On a 234 by 130 track that is 52 to either side of the middle.
        const float knobX = on ? track.max.x - height * 0.5f : track.min.x + height * 0.5f;
        p.FillCircle({knobX, track.center().y}, height * 0.42f, Rgb(0xFFFFFF) * tint);
    };
}

// Both sprites are made on the first call, whichever is asked for, and each has a name of its own.
engine::Sprite Switch(bool on) {
    static const engine::Sprite onSprite("services.switchOn", SwitchDraw(true));
    static const engine::Sprite offSprite("services.switchOff", SwitchDraw(false));
    return on ? onSprite : offSprite;
}

engine::Sprite StarFilled() {
    static const engine::Sprite sprite("services.starFilled",
                                       [](Painter& p, const Rect& r, const Color& tint) {
                                           // Uses the same 0.45 as StarEmpty, so a star keeps its
                                           // shape when one sprite replaces the other.
                                           p.FillPolygon(icons::StarPoints(r, 0.45f), colour::kGold * tint);
                                       });
    return sprite;
}

engine::Sprite StarEmpty() {
    static const engine::Sprite sprite(
        "services.starEmpty", [](Painter& p, const Rect& r, const Color& tint) {
            // One set of points serves both the fill and the outline, so they coincide; the
            // outline is painted second to stay on top.
            const auto points = icons::StarPoints(r, 0.45f);
            p.FillPolygon(points, Rgb(0xE4E8F2) * tint);
            p.StrokePolyline(points, true, std::min(r.width(), r.height()) * 0.05f, Rgb(0xB9BFD3) * tint);
        });
    return sprite;
}

// ------------------------------------------------------------------------------------ The screens' look

// "classic" as "Classic".
std::string Capitalised(std::string text) {
    // Tests for empty text before reading the first character. Only an ASCII lower-case letter is
    // changed; other text comes back as it was.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

// Builds the screens under the canvas it is given and hands back handles: the close button for
// both, plus a function that draws the clip at a given moment. It attaches no close handler
// itself; that is left to whoever asked for the screen.
class GameServiceScreens final : public engine::ServiceScreens {
public:
    engine::RewardedClipScreen BuildRewardedClip(engine::GameObject& canvas, float lengthSeconds) override;
    engine::Ref<engine::Button> BuildLeaderboards(engine::GameObject& canvas,
                                                  std::span<const engine::LeaderboardRow> rows,
                                                  std::span<const engine::RunRow> runs) override;
};

// An ordinary button with an empty caption and a picture filling 0.7 of it.
engine::Button& IconButton(engine::GameObject& parent, std::string name, const engine::Sprite& icon,
                           const glm::vec2& anchor, const glm::vec2& buttonSize, const glm::vec2& offset,
                           const Color& face) {
    engine::Button& button = ui::MakeButton(parent, std::move(name), "", anchor, buttonSize, offset, face);
    // The picture must not take the touch, or it would lie between the finger and the button.
    ui::Picture(button.gameObject(), "Icon", icon, {0.5f, 0.5f}, buttonSize * 0.7f).raycastTarget = false;
    return button;
}

// Lays the clip out from back to front, sky first and the card last, and returns a `show` function
// that poses the moving parts from the elapsed time. The function keeps no clock, so the caller
// decides how time passes.
engine::RewardedClipScreen GameServiceScreens::BuildRewardedClip(engine::GameObject& canvas,
                                                                 float lengthSeconds) {
    engine::GameObject& clip = ui::Fill(canvas, "rewardedClip");
    clip.AddComponent<engine::Image>().sprite = Sky();

    ui::Label(clip, "rewardedTitle", "Spritzel.io", size::kTitle * 1.4f, {0.5f, 1.0f}, {960.0f, 170.0f},
              {0.0f, -230.0f});
    ui::Label(clip, "rewardedTagline", "Spray. Push. Win!", size::kHeading, {0.5f, 1.0f}, {900.0f, 100.0f},
              {0.0f, -410.0f}, colour::kGold);
    engine::Image& arena =
        ui::Picture(clip, "rewardedArena", Arena(), {0.5f, 0.5f}, {860.0f, 360.0f}, {0.0f, -120.0f});
    arena.raycastTarget = false;
    // Lets the arena stretch to the full 860 by 360 box.
    arena.preserveAspect = false;
    engine::Image& fighter =
        ui::Picture(clip, "rewardedFighter", Fighter(), {0.5f, 0.5f}, {300.0f, 300.0f}, {0.0f, 40.0f});
    fighter.raycastTarget = false;
    std::vector<engine::Ref<engine::RectTransform>> drops;
    // The drops start in one heap at the fighter's centre; `show` spreads them along their arcs.
    for (int i = 0; i < kClipDrops; ++i) {
        engine::Image& drop = ui::Picture(clip, "rewardedDrop", icons::Drop(), {0.5f, 0.5f}, {64.0f, 64.0f},
                                          {0.0f, 40.0f}, colour::kWater);
        drop.raycastTarget = false;
        drops.emplace_back(drop.GetComponent<engine::RectTransform>());
    }

    ui::Label(clip, "rewardedBadge", "Rewarded video", size::kSmall, {0.0f, 1.0f}, {520.0f, 80.0f},
              {40.0f, -60.0f}, colour::kPaper, engine::TextAnchor::MiddleLeft);
    engine::Button& close = IconButton(clip, "close", Cross(), {1.0f, 1.0f}, {130.0f, 130.0f},
                                       {-36.0f, -36.0f}, Rgb(0x1D2342, 0.6f));

    engine::GameObject& card = ui::Card(clip, "rewardedCard", {0.5f, 0.0f}, {900.0f, 380.0f}, {0.0f, 120.0f});
    ui::Label(card, "rewardedCaption", "Your second chance in", size::kBody, {0.5f, 1.0f}, {820.0f, 80.0f},
              {0.0f, -36.0f}, colour::kInk);
    // Rounded up like the running countdown in `show`, so the first call does not change the
    // number: a length of 4.2 reads 5 in both.
    engine::Text& countdown =
        ui::Label(card, "rewardedCountdown", std::to_string(static_cast<int>(std::ceil(lengthSeconds))),
                  150.0f, {0.5f, 0.5f}, {400.0f, 170.0f}, {0.0f, -10.0f}, colour::kSecondary);
    ui::Picture(card, "rewardedTrack", engine::sprites::RoundedRect(20.0f), {0.5f, 0.0f}, {780.0f, 40.0f},
                {0.0f, 40.0f}, Rgb(0xE4E8F2))
        .preserveAspect = false;
    // Has the same box as the track and is made after it, so the filled part covers the track from
    // the left.
    engine::Image& progress = ui::Picture(card, "rewardedProgress", engine::sprites::RoundedRect(20.0f),
                                          {0.5f, 0.0f}, {780.0f, 40.0f}, {0.0f, 40.0f}, colour::kPrimary);
    progress.preserveAspect = false;
    // The fill amount cuts the bar instead of resizing it, so its height and left end stay put
    // while it grows from 0 to 1.
    progress.type = engine::ImageType::Filled;
    progress.fillMethod = engine::FillMethod::Horizontal;
    progress.fillOrigin = static_cast<uint8_t>(engine::FillOrigin::Left);
    progress.fillAmount = 0.0f;

    engine::RewardedClipScreen screen;
    screen.closeButton = &close;
    // The function outlives this call, so it holds Refs and tests each before use instead of
    // keeping plain references to the widgets. It is mutable because `shown` and the references it
    // writes through live inside it.
    screen.show = [countdown = engine::Ref<engine::Text>(countdown),
                   progress = engine::Ref<engine::Image>(progress),
                   fighter = engine::Ref<engine::Image>(fighter), drops = std::move(drops),
                   shown = -1](float elapsed, float length) mutable {
        // Clamped so that a clip running past its length reads 0 and not a negative number.
        const float left = std::max(length - elapsed, 0.0f);
        // With a length of 15 and 10.3 elapsed, 4.7 is left and the label reads 5. It reaches 0
        // only when the time is fully up.
        const int whole = static_cast<int>(std::ceil(left));
        // `shown` starts at -1, which a clamped count cannot equal, so the first call writes the
        // text; afterwards it is written only when the whole second changes.
        if (countdown && whole != shown) {
            shown = whole;
            countdown->text = std::to_string(whole);
        }
        if (progress) {
            // A clip without length counts as complete, which also avoids dividing by zero.
            progress->fillAmount = length > 0.0f ? elapsed / length : 1.0f;
        }
        if (fighter) {
            // Worked out from the elapsed time, not added up per frame, so the frame rate does not
            // matter. 300 degrees a second is one turn in 1.2 seconds.
            fighter->rotationDegrees = -elapsed * 300.0f;
        }
        // Two streams of water arc out of the nozzles as the fighter spins.
        for (size_t i = 0; i < drops.size(); ++i) {
            if (engine::RectTransform* drop = drops[i].Get()) {
                // Each drop runs the same path, one twelfth of a cycle apart from the next, and
                // fmod sends it back to the nozzle at the end. A cycle takes 1 / 0.9, about 1.1
                // seconds.
                const float phase = std::fmod(elapsed * 0.9f + static_cast<float>(i) / kClipDrops, 1.0f);
                // Even drops go right and odd ones left, six to a stream.
                const float side = i % 2 == 0 ? 1.0f : -1.0f;
                const float x = side * (140.0f + 380.0f * phase);
                // A parabola that rises from 40 to about 94 near phase 0.36 and falls to -80 at
                // phase 1. Drop 3 at time 0 has phase 0.25, so it stands at x -235, y 88.75.
                const float y = 40.0f + 300.0f * phase - 420.0f * phase * phase;
                drop->SetAnchoredPosition({x, y});
            }
        }
    };
    return screen;
}

// Works out the card's height from the number of rows and runs first, then walks `y` down from the
// card's top, placing the leaderboards, the heading and the runs. A change to a pitch or gap must
// reach both the height and the walk, which is why they share the constants.
engine::Ref<engine::Button>
GameServiceScreens::BuildLeaderboards(engine::GameObject& canvas,
                                      std::span<const engine::LeaderboardRow> rows,
                                      std::span<const engine::RunRow> runs) {
    engine::GameObject& shade = ui::Shade(canvas, "leaderboardsScreen");
    // A row's card is 220 high, which leaves 10 between rows.
    constexpr float kRowPitch = 230.0f;
    // A run's line is drawn 8 shorter than this, which is the gap between lines.
    constexpr float kRunPitch = 72.0f;
    constexpr float kRunsHeading = 110.0f;
    // Between the last leaderboard's card (and its shadow) and the runs' heading.
    constexpr float kRunsGap = 64.0f;
    // Always room for the heading and one line: "No runs yet" says where the runs will appear.
    const float runsHeight = kRunsHeading + kRunPitch * static_cast<float>(std::max<size_t>(runs.size(), 1));
    // The 420 covers the title above and the close button below. Two rows and three runs give 420
    // + 460 + 64 + 326 = 1270. An empty list of rows still gets the room of one.
    const float height =
        420.0f + kRowPitch * static_cast<float>(std::max<size_t>(rows.size(), 1)) + kRunsGap + runsHeight;
    engine::GameObject& card = ui::Card(shade, "leaderboardsCard", {0.5f, 0.5f}, {940.0f, height});
    ui::Label(card, "leaderboardsTitle", "Leaderboards", size::kTitle, {0.5f, 1.0f}, {840.0f, 130.0f},
              {0.0f, -40.0f}, colour::kInk);
    // Measured from the card's top edge, so it is negative and falls as lines are added.
    float y = -200.0f;
    for (const engine::LeaderboardRow& row : rows) {
        // The id picks the icon and its colour; a leaderboard that is neither of these two falls
        // back to a gold star.
        const bool kills = row.id == MyLeaderboard::KillsLeaderboardId();
        const bool levels = row.id == MyLeaderboard::LevelsLeaderboardId();
        engine::GameObject& line =
            ui::Card(card, "leaderboardRow", {0.5f, 1.0f}, {860.0f, 220.0f}, {0.0f, y}, Rgb(0xEEF4FF));
        ui::Picture(line, "leaderboardIcon",
                    kills    ? icons::Skull()
                    : levels ? icons::Crown()
                             : StarFilled(),
                    {0.0f, 0.5f}, {140.0f, 140.0f}, {30.0f, 0.0f}, kills ? colour::kDanger : colour::kGold)
            .raycastTarget = false;
        ui::Label(line, "leaderboardName", row.title, size::kBody, {0.0f, 0.5f}, {420.0f, 80.0f},
                  {200.0f, 38.0f}, colour::kInk, engine::TextAnchor::MiddleLeft);
        // Tests whether a score exists, not its value, so a best score of 0 still shows as
        // reached.
        ui::Label(line, "leaderboardWhen", row.bestScore ? "Reached " + row.achievedAt : "No score yet",
                  size::kSmall * 0.9f, {0.0f, 0.5f}, {420.0f, 60.0f}, {200.0f, -42.0f}, Rgb(0x1D2342, 0.6f),
                  engine::TextAnchor::MiddleLeft);
        ui::Label(line, "leaderboardBest", row.bestScore ? std::to_string(*row.bestScore) : std::string("-"),
                  size::kTitle, {1.0f, 0.5f}, {230.0f, 130.0f}, {-30.0f, 0.0f}, colour::kSecondary,
                  engine::TextAnchor::MiddleRight);
        y -= kRowPitch;
    }
    // Steps from the slot after the last row to the heading. After two rows `y` is -660; adding
    // 115 and taking off 55 and 64 gives -664.
    y += kRowPitch / 2.0f - kRunsHeading / 2.0f - kRunsGap;
    ui::Label(card, "runsTitle", "Best runs", size::kBody, {0.5f, 1.0f}, {840.0f, kRunsHeading - 20.0f},
              {0.0f, y}, colour::kInk);
    // Half the heading plus half a line, 55 + 36 = 91, leads to the first run.
    y -= kRunsHeading / 2.0f + kRunPitch / 2.0f;
    // Fills the one line that the height reserves even when there are no runs.
    if (runs.empty()) {
        ui::Label(card, "runsEmpty", "No runs yet", size::kSmall, {0.5f, 1.0f}, {840.0f, kRunPitch},
                  {0.0f, y}, Rgb(0x1D2342, 0.6f));
    }
    int place = 0;
    for (const engine::RunRow& run : runs) {
        // `place` is raised here, inside the colour choice, so the label below already reads the
        // new value: the first run is 1. Odd places are tinted and even ones white.
        engine::GameObject& line = ui::Card(card, "runRow", {0.5f, 1.0f}, {860.0f, kRunPitch - 8.0f},
                                            {0.0f, y}, ++place % 2 ? Rgb(0xEEF4FF) : Rgb(0xFFFFFF));
        // The space belongs to the mode, so a run without one reads "Level 12" with nothing
        // trailing, and one with it "Level 12 Classic".
        const std::string mode = run.mode.empty() ? "" : " " + Capitalised(run.mode);
        ui::Label(line, "runPlace", std::to_string(place), size::kSmall, {0.0f, 0.5f}, {70.0f, kRunPitch},
                  {20.0f, 0.0f}, colour::kSecondary, engine::TextAnchor::MiddleLeft);
        ui::Label(line, "runWhen", run.playedAt, size::kSmall * 0.8f, {0.0f, 0.5f}, {330.0f, kRunPitch},
                  {90.0f, 0.0f}, Rgb(0x1D2342, 0.6f), engine::TextAnchor::MiddleLeft);
        ui::Label(line, "runLevel", "Level " + std::to_string(run.level) + mode, size::kSmall, {0.0f, 0.5f},
                  {280.0f, kRunPitch}, {420.0f, 0.0f}, colour::kInk, engine::TextAnchor::MiddleLeft);
        ui::Label(line, "runKills", std::to_string(run.kills) + " KO", size::kSmall, {1.0f, 0.5f},
                  {150.0f, kRunPitch}, {-20.0f, 0.0f}, colour::kDanger, engine::TextAnchor::MiddleRight);
        y -= kRunPitch;
    }
    // The close button is the only handle the caller gets from this screen.
    return &ui::MakeButton(card, "close", "Close", {0.5f, 0.0f}, {520.0f, size::kButtonHeight}, {0.0f, 40.0f},
                           colour::kPrimary);
}

// ------------------------------------------------------------------------------------------ The QA scene

// Drives the demo's cards with the game's own service components, as the match and the menus will.
class ServicesDemoScreen final : public engine::Component {
public:
    // BuildServicesDemo points these four at the labels it makes. Update tests them before
    // writing.
    engine::Ref<engine::Text> videoStatus;
    engine::Ref<engine::Text> leaderboardStatus;
    engine::Ref<engine::Text> hapticStatus;
    engine::Ref<engine::Text> winCaption;
    // Videos completed since this scene was built; it is not saved.
    int rewards = 0;
    // The level the next press of the win button reports.
    int nextLevel = 1;

    // Does nothing without an AdManager. The reward is counted in the completion handler and not
    // here, so a request that does not complete earns nothing.
    void WatchVideo() {
        if (!AdManager::Instance) {
            return;
        }
        // The match controller's sequence: subscribe, then ask; the handler removes itself.
        AdManager::CompleteRewardedAdForSecondChance.Subscribe(this, [this] {
            AdManager::CompleteRewardedAdForSecondChance.Unsubscribe(this);
            ++rewards;
        });
        // Asked for after subscribing, so that even a completion raised during this call would
        // find its handler.
        AdManager::Instance->ShowRewardedAdForSecondChance();
    }
    // The count lives in the preferences, so it carries on across scenes. The leaderboard receives
    // the new total, not the single knock-out.
    void KnockOut() {
        const int total = engine::PlayerPrefs::GetInt(keys::kKillCountForLeaderboard) + 1;
        engine::PlayerPrefs::SetInt(keys::kKillCountForLeaderboard, total);
        MyLeaderboard::ReportScore(total, MyLeaderboard::KillsLeaderboardId());
    }
    // Reports first and counts up after: the first press reports level 1 and leaves 2 for the
    // next, which Update then puts in the button's caption.
    void WinLevel() {
        AnalyticsControl::TrackMilestone(nextLevel);
        MyLeaderboard::ReportScore(nextLevel, MyLeaderboard::LevelsLeaderboardId());
        ++nextLevel;
    }
    void Vibrate() {
        // Only a stored 1 counts as on, the same test as the status text uses.
        if (engine::PlayerPrefs::GetInt(keys::kHaptic) == 1) {
            Vibration::Vibrate(2);
        }
    }

    void Fields(engine::FieldWriter& out) const override {
        out.Field("rewards", rewards);
        out.Field("nextLevel", nextLevel);
    }

protected:
    // Compares the current state with what was last shown and writes a label only on a difference.
    // The buttons' handlers therefore change the state and leave the text to this method.
    void Update() override {
        const bool watching = AdManager::Instance && AdManager::Instance->rewardedWatching;
        const bool available = runtime().Get<engine::Services>().ads().IsRewardedVideoAvailable();
        // Packs the video's state into one number so that one comparison finds a change: -1 is
        // playing, -2 is no video, and 0 or more is the count of rewards. With two rewards,
        // starting a clip goes from 2 to -1, and completing it leads to 3.
        const int videoState = watching ? -1 : available ? rewards : -2;
        if (videoStatus && videoState != mShownVideo) {
            mShownVideo = videoState;
            // Follows the same order of precedence as videoState: playing wins over unavailable,
            // and both win over the rewards.
            videoStatus->text = watching      ? "Playing..."
                                : !available  ? "<color=red>No video available</color>"
                                : rewards > 0 ? "Rewards earned: " + std::to_string(rewards)
                                              : "Ready";
        }
        const int kills = engine::PlayerPrefs::GetInt(keys::kKillCountForLeaderboard);
        // Either value can change the card, so both are remembered together. The win caption is
        // refreshed in here too and so depends on leaderboardStatus being set.
        if (leaderboardStatus && (kills != mShownKills || nextLevel != mShownLevel)) {
            mShownKills = kills;
            mShownLevel = nextLevel;
            leaderboardStatus->text = "Knock-outs: " + std::to_string(kills);
            if (winCaption) {
                winCaption->text = "Win level " + std::to_string(nextLevel);
            }
        }
        const int haptic = engine::PlayerPrefs::GetInt(keys::kHaptic);
        if (hapticStatus && haptic != mShownHaptic) {
            mShownHaptic = haptic;
            // Any stored value other than 1 reads as off.
            hapticStatus->text =
                haptic == 1 ? "Vibration is on" : "Vibration is off (turn it on in the settings)";
        }
    }
    void OnDestroy() override {
        // Each press of the watch button adds a subscription, so there may be several left. Their
        // handlers hold this component's address, so none may remain once it is gone.
        while (AdManager::CompleteRewardedAdForSecondChance.SubscriptionCount(this) > 0) {
            AdManager::CompleteRewardedAdForSecondChance.Unsubscribe(this);
        }
    }

private:
    // -3 is outside the values videoState takes, so the first Update writes the label.
    int mShownVideo = -3;
    int mShownKills = -1;
    int mShownLevel = -1;
    int mShownHaptic = -2;
};

// `top` is the distance down from the canvas's top, given as a positive number and negated here. A
// card at 190 that is 360 high ends at 550, and the next one at 570 leaves a gap of 20.
engine::GameObject& DemoCard(engine::GameObject& canvas, std::string name, std::string title, float top,
                             float height) {
    engine::GameObject& card =
        ui::Card(canvas, std::move(name), {0.5f, 1.0f}, {960.0f, height}, {0.0f, -top});
    ui::Label(card, "Title", std::move(title), size::kHeading, {0.5f, 1.0f}, {880.0f, 90.0f}, {0.0f, -20.0f},
              colour::kInk);
    return card;
}

// A button bound to `action` (the demo's handlers do not need their own component).
template <class Action>
engine::Button& DemoButton(engine::GameObject& parent, std::string name, std::string caption,
                           const glm::vec2& anchor, const glm::vec2& buttonSize, const glm::vec2& offset,
                           const Color& face, Action&& action) {
    engine::Button& button =
        ui::MakeButton(parent, std::move(name), std::move(caption), anchor, buttonSize, offset, face);
    // The demo's actions capture components by reference, so those components have to live as long
    // as the button can be pressed. Here they sit on the same canvas.
    button.onClick.AddListener(std::forward<Action>(action));
    return button;
}

// The sound and music switches above the vibration row and the volume below it, inside the card: unlike
// the vibration toggle they need not hide themselves at start.
void BuildSoundRows(engine::GameObject& card) {
    // SoundSettings gets both switch pictures and the five widgets made below; this function
    // attaches no click handlers to them.
    auto& sound = card.AddComponent<SoundSettings>();
    sound.onImage = Switch(true);
    sound.offImage = Switch(false);
    // Makes a label and a switch on one line and returns the switch's button. The horizontal
    // places, -150 and 230, match the vibration row's, so the three rows form columns.
    const auto row = [&card](std::string name, std::string caption, float y) -> engine::Button& {
        ui::Label(card, name + "Label", std::move(caption), size::kHeading, {0.5f, 0.5f}, {420.0f, 110.0f},
                  {-150.0f, y}, colour::kInk, engine::TextAnchor::MiddleLeft);
        engine::GameObject& toggle =
            ui::Node(card, name + "Button", {0.5f, 0.5f}, {250.0f, 130.0f}, {230.0f, y});
        auto& face = toggle.AddComponent<engine::Image>();
        face.preserveAspect = true;
        // A starting picture, the same for both switches whatever the saved settings are.
        face.sprite = Switch(true);
        auto& button = toggle.AddComponent<engine::Button>();
        button.targetGraphic = &face;
        return button;
    };
    // The rows step down by 130: sound at 400, music at 270, then 140 left free for the vibration
    // row and 10 for the volume.
    sound.soundButton = &row("sound", "Sound", 400.0f);
    sound.musicButton = &row("music", "Music", 270.0f);
    ui::Label(card, "volumeLabel", "Volume", size::kHeading, {0.5f, 0.5f}, {300.0f, 110.0f}, {-210.0f, 10.0f},
              colour::kInk, engine::TextAnchor::MiddleLeft);
    sound.volumeDownButton = &ui::MakeButton(card, "volumeDownButton", "-", {0.5f, 0.5f}, {110.0f, 110.0f},
                                             {60.0f, 10.0f}, colour::kSecondary);
    // Starts empty and is handed to SoundSettings along with the two buttons beside it.
    sound.volumeText = &ui::Label(card, "volumeText", "", size::kHeading, {0.5f, 0.5f}, {160.0f, 110.0f},
                                  {195.0f, 10.0f}, colour::kInk);
    sound.volumeUpButton = &ui::MakeButton(card, "volumeUpButton", "+", {0.5f, 0.5f}, {110.0f, 110.0f},
                                           {330.0f, 10.0f}, colour::kSecondary);
}

} // namespace

// Returns the interface, so the class itself can stay private to this file.
std::shared_ptr<engine::ServiceScreens> MakeServiceScreens() {
    return std::make_shared<GameServiceScreens>();
}

// Builds the gear, the panel with its card, and the vibration toggle, then ties them together in a
// SettingsPanel on the canvas. Neither the panel nor the toggle is hidden here; SettingsPanel is
// given both.
SettingsPanel& BuildSettingsPanel(engine::GameObject& canvas) {
    engine::Button& gear = IconButton(canvas, "settingsButton", Gear(), {1.0f, 1.0f}, {150.0f, 150.0f},
                                      {-30.0f, -30.0f}, colour::kBar);

    engine::GameObject& panel = ui::Shade(canvas, "settingsPanel");
    engine::GameObject& card = ui::Card(panel, "settingsCard", {0.5f, 0.5f}, {860.0f, 1300.0f});
    ui::Label(card, "settingsTitle", "Settings", size::kTitle, {0.5f, 1.0f}, {760.0f, 130.0f}, {0.0f, -50.0f},
              colour::kInk);
    // The card is centred on the canvas without an offset, so positions from the card's centre and
    // from the canvas's centre agree. This label and the toggle, which hangs on the canvas, both
    // use y 140; moving one means moving the other.
    ui::Label(card, "hapticLabel", "Vibration", size::kHeading, {0.5f, 0.5f}, {420.0f, 110.0f},
              {-150.0f, 140.0f}, colour::kInk, engine::TextAnchor::MiddleLeft);
    BuildSoundRows(card);
    // A thumb's width under the volume row, which it used to touch.
    engine::Button& leaderboards =
        ui::MakeButton(card, "leaderboardButton", "Leaderboards", {0.5f, 0.5f}, {640.0f, size::kButtonHeight},
                       {0.0f, -200.0f}, colour::kSecondary);
    // The button gets no listener here; this component is what is attached to it, as on the demo's
    // "Show leaderboards" button.
    leaderboards.gameObject().AddComponent<MusicOnOff>();
    engine::Button& done = ui::MakeButton(card, "settingsCloseButton", "Close", {0.5f, 0.0f},
                                          {520.0f, size::kButtonHeight}, {0.0f, 50.0f}, colour::kPrimary);

    // Over the card's vibration row, but not inside the panel: see SettingsPanel.h.
    engine::GameObject& toggle =
        ui::Node(canvas, "hapticButton", {0.5f, 0.5f}, {250.0f, 130.0f}, {230.0f, 140.0f});
    auto& face = toggle.AddComponent<engine::Image>();
    face.preserveAspect = true;
    // The same picture as hapticOnImage, so the button starts out showing vibration as off.
    face.sprite = Switch(false);
    auto& button = toggle.AddComponent<engine::Button>();
    button.targetGraphic = &face;
    auto& haptic = toggle.AddComponent<HapticOnOff>();
    // hapticOnImage is what the button shows while vibration is off, so it pictures the switch off.
    haptic.hapticOnImage = Switch(false);
    haptic.hapticOffImage = Switch(true);
    haptic.btn = &button;

    // Sits on the canvas and not on the panel, so switching the panel off does not switch off the
    // component that has to open it again.
    auto& settings = canvas.AddComponent<SettingsPanel>();
    settings.settingsPanel = &panel;
    settings.hapticButton = &toggle;
    settings.openButton = &gear;
    settings.closeButton = &done;
    return settings;
}

// Puts a RateStars on `parent` with five star buttons under it. The submit button is not made
// here; the caller makes one and stores it in submitButton, as the demo does.
RateStars& BuildRatingStars(engine::GameObject& parent, const glm::vec2& anchor, const glm::vec2& offset,
                            const engine::Sprite& unpicked) {
    auto& stars = parent.AddComponent<RateStars>();
    stars.empty = unpicked;
    stars.fill = StarFilled();
    // The offsets run -340, -170, 0, 170 and 340, so the row is centred on `offset`. Stars 150
    // wide leave gaps of 20.
    for (int i = 0; i < 5; ++i) {
        engine::GameObject& star =
            ui::Node(parent, "star" + std::to_string(i + 1), anchor, {150.0f, 150.0f},
                     offset + glm::vec2((static_cast<float>(i) - 2.0f) * 170.0f, 0.0f));
        auto& image = star.AddComponent<engine::Image>();
        image.sprite = unpicked;
        image.preserveAspect = true;
        auto& button = star.AddComponent<engine::Button>();
        button.targetGraphic = &image;
        // The value 1 to 5 is copied, because `i` is gone when the press comes. `stars` is held by
        // reference, which works because the component sits on the object that is the buttons'
        // parent.
        button.onClick.AddListener([&stars, value = i + 1] { stars.Select(value); });
        // Added in order, so the star for a given value is at value - 1 in the list.
        stars.images.emplace_back(image);
    }
    return stars;
}

// Sets up a camera, the services, and one canvas with a card for each service. ServicesDemoScreen
// holds the demo's state and writes its labels, and the buttons call into it. Nothing here reads a
// file, so the build reports success at the end.
bool BuildServicesDemo(engine::Scene& scene) {
    engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.clearFlags = engine::CameraClearFlags::SolidColor;
    camera.backgroundColor = Rgb(0x314D79);

    // The process-wide services, as the program makes them; each on its own object, since a second copy
    // destroys the object it sits on.
    scene.CreateObject("AdManager").AddComponent<AdManager>();
    // Unlike EnsureProcessObjects this does not test Instance first; it relies on a surplus copy
    // removing itself.
    scene.CreateObject("MyLeaderboard").AddComponent<MyLeaderboard>();
    scene.CreateObject("AnalyticsControl").AddComponent<AnalyticsControl>();
    scene.CreateObject("Notifications").AddComponent<Notifications>();

    engine::GameObject& canvas = ui::MakeCanvas(scene, "Canvas", 0);
    canvas.tag = "canvas";
    // The shade is white so that the sky, whose colours are multiplied by the tint, keeps its own.
    ui::Shade(canvas, "Background", Color(1.0f)).GetComponent<engine::Image>()->sprite = Sky();
    ui::Label(canvas, "titleText", "Services", size::kTitle, {0.5f, 1.0f}, {700.0f, 140.0f}, {0.0f, -40.0f});
    // Made before the cards, since their button handlers capture it by reference.
    auto& demo = canvas.AddComponent<ServicesDemoScreen>();

    engine::GameObject& video = DemoCard(canvas, "videoCard", "Second chance", 190.0f, 360.0f);
    demo.videoStatus = &ui::Label(video, "videoStatusText", "Ready", size::kBody, {0.5f, 1.0f},
                                  {880.0f, 60.0f}, {0.0f, -110.0f}, colour::kInk);
    DemoButton(video, "watchVideoButton", "Watch video", {0.5f, 0.0f}, {600.0f, 130.0f}, {0.0f, 30.0f},
               colour::kPrimary, [&demo] { demo.WatchVideo(); });

    engine::GameObject& boards = DemoCard(canvas, "leaderboardCard", "Leaderboards", 570.0f, 490.0f);
    // Left empty: the remembered level starts at -1 and nextLevel at 1, so the first Update fills
    // it in.
    demo.leaderboardStatus = &ui::Label(boards, "leaderboardStatusText", "", size::kBody, {0.5f, 1.0f},
                                        {880.0f, 60.0f}, {0.0f, -110.0f}, colour::kInk);
    DemoButton(boards, "knockOutButton", "+1 knock-out", {0.0f, 0.0f}, {420.0f, 130.0f}, {40.0f, 180.0f},
               colour::kDanger, [&demo] { demo.KnockOut(); });
    // Shares its line with the knock-out button. Both stand 180 up from the card's bottom, clear
    // of the wide button below, which ends at 30 + 130 = 160.
    engine::Button& win = DemoButton(boards, "winLevelButton", "Win level 1", {1.0f, 0.0f}, {420.0f, 130.0f},
                                     {-40.0f, 180.0f}, colour::kWarning, [&demo] { demo.WinLevel(); });
    // MakeButton returns the button and not its caption, so the text is looked up among the
    // children for Update to rewrite as the level goes up.
    demo.winCaption = win.gameObject().GetComponentInChildren<engine::Text>(true);
    ui::MakeButton(boards, "showLeaderboardsButton", "Show leaderboards", {0.5f, 0.0f}, {880.0f, 130.0f},
                   {0.0f, 30.0f}, colour::kSecondary)
        .gameObject()
        .AddComponent<MusicOnOff>();

    engine::GameObject& rate = DemoCard(canvas, "rateCard", "Rate us", 1080.0f, 420.0f);
    // The stars come first because the submit handler captures them; the finished button is then
    // handed back to them.
    RateStars& stars = BuildRatingStars(rate, {0.5f, 1.0f}, {0.0f, -115.0f}, StarEmpty());
    engine::Button& submit = DemoButton(rate, "submitButton", "Submit", {0.5f, 0.0f}, {520.0f, 130.0f},
                                        {0.0f, 30.0f}, colour::kPrimary, [&stars] { stars.OnSubmit(); });
    stars.submitButton = &submit;

    engine::GameObject& haptics = DemoCard(canvas, "hapticCard", "Vibration", 1520.0f, 340.0f);
    demo.hapticStatus = &ui::Label(haptics, "hapticStatusText", "", size::kSmall, {0.5f, 1.0f},
                                   {880.0f, 60.0f}, {0.0f, -110.0f}, colour::kInk);
    DemoButton(haptics, "vibrateButton", "Vibrate", {0.5f, 0.0f}, {520.0f, 130.0f}, {0.0f, 30.0f},
               colour::kSecondary, [&demo] { demo.Vibrate(); });

    // Added after the cards, because the settings panel has to open over them.
    BuildSettingsPanel(canvas);
    return true;
}

} // namespace content
