// content/MatchScreens.cpp: the look of every in-match screen, on the 1080 × 1920 portrait canvas.
//
// Layout rules: big touch targets (buttons at least 170 high), one primary action per screen in green,
// menus on a white card over a dimmed game, in-play information along the top edge, the stick in the lower
// two thirds, the madness button in the bottom-right corner under the thumb.
#include "content/MatchScreens.h"

#include "engine/animation.h"
#include "engine/prefs.h"
#include "engine/render.h"

#include "combat/WaterSplashes.h"
#include "content/ArenaData.h"
#include "content/BackKey.h"
#include "content/CharacterArt.h"
#include "content/Icons.h"
#include "content/ServicesDemo.h"
#include "content/UiKit.h"
#include "game/SavedProgress.h"
#include "match/GameManager.h"
#include "screens/MedalPanels.h"
#include "screens/UIManager.h"
#include "services/RateStars.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace content {

namespace {

using engine::GameObject;

// The joined feed steps aside once it has had its say: it hides a while after its line last changed, and
// at once when the countdown closes, so "Lobby Full!" never hangs over play.
class FeedFade final : public engine::Component {
public:
    engine::Ref<engine::Text> line;
    engine::Ref<GameObject> countdown;
    float lingerSeconds = 2.5f;

protected:
    void OnEnable() override {
        mQuietSeconds = 0.0f;
        mCountdownSeen = false;
    }
    // Late, so that the frame the countdown closes in (its routine runs after the updates) is already clear.
    void LateUpdate() override {
        if (!line) {
            return;
        }
        if (countdown) {
            if (countdown->activeSelf()) {
                mCountdownSeen = true;
            } else if (mCountdownSeen) {
                gameObject().SetActive(false);
                return;
            }
        }
        if (line->text != mLastLine) {
            mLastLine = line->text;
            mQuietSeconds = 0.0f;
            return;
        }
        mQuietSeconds += runtime().time.deltaTime();
        if (mQuietSeconds >= lingerSeconds) {
            gameObject().SetActive(false);
        }
    }

private:
    std::string mLastLine;
    float mQuietSeconds = 0.0f;
    bool mCountdownSeen = false;
};

// The countdown's own "Go!" closes with the countdown, the moment play begins; this copy stays a moment
// longer and pops, so the start is seen as it happens.
class GoPop final : public engine::Component {
public:
    engine::Ref<GameObject> countdown;
    engine::Ref<engine::Text> timer;
    engine::Ref<GameObject> pop;
    float showSeconds = 0.7f;

protected:
    // Late, so that "Go!" is up in the very frame play begins.
    void LateUpdate() override {
        if (!countdown || !pop) {
            return;
        }
        const bool counting = countdown->activeSelf();
        if (mWasCounting && !counting && timer && timer->text == "Go!") {
            pop->SetActive(true);
            mShownSeconds = 0.0f;
        }
        mWasCounting = counting;
        if (pop->activeSelf()) {
            mShownSeconds += runtime().time.deltaTime();
            if (mShownSeconds >= showSeconds || counting) {
                pop->SetActive(false);
            }
        }
    }

private:
    bool mWasCounting = false;
    float mShownSeconds = 0.0f;
};

// A menu over the match is the one thing to answer: while one is up, what floats over the arena (the
// fighters' name plates, the edge arrows) steps out from under its shade, and so does
// the pause button, which has nothing to pause then. The button shows only while the countdown or the kill
// counter is open, the times a pause is asked for; once neither is (a pause, the fall, the win's close-up)
// the knock-out pop and feed go too, so that they never hang over a view they were not meant for.
// Everything comes back as the menu closes and play goes on.
class MenuClearsArena final : public engine::Component {
public:
    std::vector<engine::Ref<GameObject>> menus;
    // The name plates' folder. The pickups' labels stay: a pickup taken meanwhile finds its label by the
    // folder's tag, which a hidden folder does not answer to.
    engine::Ref<GameObject> names;
    std::vector<engine::Ref<GameObject>> inPlay;
    engine::Ref<GameObject> pause;
    // Whether a press of the pause button would pause now: after the player's fall the kill counter stays
    // up a moment longer, and a button that does nothing must not show.
    std::function<bool()> pausable;
    // The match shows and hides the arrows' panel itself while it plays; a menu only switches them off.
    engine::Ref<engine::OffScreenIndicator> arrows;
    engine::Ref<KnockOutFeed> feedback;

    bool MenuUp() const { return AnyShown(menus); }

protected:
    // Late, so that it sees the panels the match opened or closed this frame before anything is drawn.
    void LateUpdate() override {
        const bool menuUp = MenuUp();
        Show(names.Get(), !menuUp);
        if (arrows && arrows->enabled() == menuUp) {
            arrows->SetEnabled(!menuUp);
        }
        const bool inPlayNow = AnyShown(inPlay);
        Show(pause.Get(), !menuUp && inPlayNow && (!pausable || pausable()));
        if (mInPlay && !inPlayNow && feedback) {
            feedback->Clear();
        }
        mInPlay = inPlayNow;
    }

private:
    static bool AnyShown(const std::vector<engine::Ref<GameObject>>& panels) {
        return std::any_of(panels.begin(), panels.end(),
                           [](const engine::Ref<GameObject>& panel) { return panel && panel->activeSelf(); });
    }
    static void Show(GameObject* object, bool shown) {
        if (object && object->activeSelf() != shown) {
            object->SetActive(shown);
        }
    }

    bool mInPlay = false;
};

// The stick shows only while the player can steer: never over the win's close-up, the offer or the menus.
class StickWhilePlaying final : public engine::Component {
public:
    engine::Ref<engine::Joystick> stick;
    engine::Ref<MenuClearsArena> menus;

protected:
    void LateUpdate() override {
        if (!stick) {
            return;
        }
        const bool playing = engine::PlayerPrefs::GetInt(keys::kPlaying) == 1 && !(menus && menus->MenuUp());
        if (stick->enabled() != playing) {
            stick->SetEnabled(playing);
        }
    }
};

// The second-chance card's ends and its title, as fractions of the screen's height: while it asks (the
// title over the timer ring, the two answers under it), and once settled after the clip (the title over
// the line that says what comes next, CONTINUE where WATCH VIDEO was), when the card closes in on what
// is left instead of keeping the room of the ring and the second answer.
struct OfferLayout {
    float bottom, top, title;
};
constexpr OfferLayout kOfferAsking{0.14f, 0.84f, 0.78f};
constexpr OfferLayout kOfferSettled{0.22f, 0.66f, 0.60f};
constexpr float kOfferNextLine = 0.46f;

void PlaceOffer(engine::RectTransform& card, engine::RectTransform& title, const OfferLayout& layout) {
    card.anchorMin.y = layout.bottom;
    card.anchorMax.y = layout.top;
    const float at = (layout.title - layout.bottom) / (layout.top - layout.bottom);
    title.anchorMin.y = at;
    title.anchorMax.y = at;
}

// After the clip the offer is settled: the panel says what comes next instead of asking, and the stopped
// ring gives way to that line.
class SecondChanceView final : public engine::Component {
public:
    engine::Ref<engine::Text> title;
    engine::Ref<engine::RectTransform> card;
    engine::Ref<GameObject> ring;
    engine::Ref<GameObject> next;
    engine::Ref<engine::Button> proceed;

protected:
    void Update() override {
        if (!title || !card || !ring || !next || !proceed) {
            return;
        }
        const bool settled = proceed->gameObject().activeSelf();
        const char* heading = settled ? "YOU'RE BACK!" : "SECOND CHANCE?";
        if (title->text != heading) {
            title->text = heading;
            if (auto* titleRect = title->rectTransform()) {
                PlaceOffer(*card, *titleRect, settled ? kOfferSettled : kOfferAsking);
            }
        }
        if (ring->activeSelf() == settled) {
            ring->SetActive(!settled);
        }
        if (next->activeSelf() != settled) {
            next->SetActive(settled);
        }
    }
};

// The result card's figures: the knock-outs stand beside the place, or alone in the middle on a win,
// when the place is hidden.
class StatsRow final : public engine::Component {
public:
    engine::Ref<GameObject> place;
    engine::Ref<engine::RectTransform> knockOuts;

protected:
    void Update() override {
        if (!place || !knockOuts) {
            return;
        }
        const float x = place->activeSelf() ? 0.73f : 0.5f;
        knockOuts->anchorMin.x = x;
        knockOuts->anchorMax.x = x;
    }
};

// The canvas keeps the whole portrait layout on screen, so a wide window draws it at the scale its height
// allows: on a desktop the top bar, the feeds and the corner buttons would read small, far off in the
// corners. There the width to spare lets them grow (about their anchors, so each keeps its edge or its
// corner, in proportion), and the knock-out pops keep clear of the grown top. The menus grow with them,
// about the screen's middle, as far as the height lets their tallest part stay on screen, so a card reads
// at the size of the bar above the game it covers.
class WideScreenHud final : public engine::Component {
public:
    struct Piece {
        engine::Ref<engine::RectTransform> rect;
        glm::vec2 offset{0.0f}; // as built, for a portrait window
    };
    struct Menu {
        engine::Ref<engine::RectTransform> panel;
        float reach = 0.0f; // canvas units from the screen's middle to the farthest edge of what it holds
    };
    std::vector<Piece> pieces;
    std::vector<Menu> menus;
    engine::Ref<KnockOutFeed> feedback;
    float feedbackReserve = 480.0f; // as built

    // 1 up to a square window, then growing with the width to at most 1.35 (reached at 16:9).
    static float ScaleFor(const glm::vec2& screen) {
        if (screen.y <= 0.0f) {
            return 1.0f;
        }
        return std::clamp(1.0f + (screen.x / screen.y - 1.0f) * 0.45f, 1.0f, kMostScale);
    }

    void Add(GameObject& object) {
        if (auto* rect = object.GetComponent<engine::RectTransform>()) {
            pieces.push_back({engine::Ref<engine::RectTransform>(rect), rect->anchoredPosition()});
        }
    }
    // A full-screen menu panel; what it holds is measured as built, on the portrait reference.
    void AddMenu(GameObject& panel) {
        auto* rect = panel.GetComponent<engine::RectTransform>();
        if (!rect) {
            return;
        }
        float reach = 0.0f;
        const engine::Transform& held = panel.transform();
        for (int i = 0; i < held.childCount(); ++i) {
            if (const auto* part = held.GetChild(i).gameObject().GetComponent<engine::RectTransform>()) {
                reach = std::max(reach, VerticalReach(*part));
            }
        }
        menus.push_back({engine::Ref<engine::RectTransform>(rect), reach});
    }

protected:
    // Late, before the frame's layout, so that a window just resized is drawn at its own scale.
    void LateUpdate() override {
        const glm::vec2 screen = runtime().Get<engine::Screen>().size();
        if (screen == mAppliedFor) {
            return;
        }
        mAppliedFor = screen;
        const float scale = ScaleFor(screen);
        for (const Piece& piece : pieces) {
            if (piece.rect) {
                piece.rect->SetAnchoredPosition(piece.offset * scale);
                piece.rect->transform().SetLocalScale(glm::vec3(scale, scale, 1.0f));
            }
        }
        if (feedback) {
            feedback->topReserve = feedbackReserve * scale;
        }
        // The canvas's height in its own units: the reference's, or more on a window taller than it.
        const float fit = std::min(screen.x / kReference.x, screen.y / kReference.y);
        const float halfHeight = fit > 0.0f ? 0.5f * screen.y / fit : 0.5f * kReference.y;
        for (const Menu& menu : menus) {
            if (menu.panel && menu.reach > 0.0f) {
                const float grown = std::clamp((halfHeight - kMenuMargin) / menu.reach, 1.0f, scale);
                menu.panel->transform().SetLocalScale(glm::vec3(grown, grown, 1.0f));
            }
        }
    }

private:
    static constexpr float kMostScale = 1.35f;
    static constexpr glm::vec2 kReference{1080.0f, 1920.0f};
    // Canvas units a grown menu keeps from the top and the bottom of the screen.
    static constexpr float kMenuMargin = 24.0f;

    // How far `part` reaches up or down from the middle of a reference-sized parent.
    static float VerticalReach(const engine::RectTransform& part) {
        const float span = (part.anchorMax.y - part.anchorMin.y) * kReference.y;
        const float height = span + part.sizeDelta.y;
        const float pivot = part.anchorMin.y * kReference.y + span * part.pivot.y + part.anchoredPosition().y;
        const float bottom = pivot - part.pivot.y * height - 0.5f * kReference.y;
        return std::max(std::abs(bottom), std::abs(bottom + height));
    }

    glm::vec2 mAppliedFor{-1.0f};
};

// A pickup's label floats over its pickup; near the screen's edge it would be cut in half there. A label
// that is partly on screen is drawn wholly on it, at the nearest place; one wholly off screen stays where
// it is, unseen, so an off-screen pickup never shows a label on the edge.
class LabelStaysWhole final : public engine::Component {
public:
    float marginUnits = 12.0f;
    // The label's pulse grows it by this much at its peak.
    float growth = 1.08f;

protected:
    // Late: the label was moved over its pickup in this frame's updates.
    void LateUpdate() override {
        const engine::Transform* parent = transform().parent();
        const auto* rect = gameObject().GetComponent<engine::RectTransform>();
        const auto* area = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
        if (!rect || !area) {
            return;
        }
        const engine::Rect screen = area->rect();
        const glm::vec2 half = rect->sizeDelta * 0.5f * growth;
        const glm::vec3 at = transform().localPosition();
        const glm::vec2 centre(at.x, at.y);
        const bool seen = centre.x + half.x > screen.min.x && centre.x - half.x < screen.max.x &&
                          centre.y + half.y > screen.min.y && centre.y - half.y < screen.max.y;
        if (!seen || screen.width() < 2.0f * (half.x + marginUnits) ||
            screen.height() < 2.0f * (half.y + marginUnits)) {
            return;
        }
        const glm::vec2 low = screen.min + half + marginUnits;
        const glm::vec2 high = screen.max - half - marginUnits;
        const glm::vec2 kept = glm::clamp(centre, low, high);
        if (kept != centre) {
            transform().SetLocalPosition(glm::vec3(kept, at.z));
        }
    }
};

namespace colour = ui::colour;
namespace size = ui::size;

engine::Ref<GameObject> Ref(GameObject& object) {
    return engine::Ref<GameObject>(&object);
}

// A button whose child `markChild` carries the check mark of a chosen booster, with an icon and a caption.
engine::Button& BoosterButton(GameObject& parent, std::string name, const engine::Sprite& icon,
                              std::string caption, const engine::Color& tint, const glm::vec2& offset,
                              int markChild) {
    // A tinted face, so the two choices read as buttons on the white card.
    engine::Button& button = ui::centred::MakeButton(parent, std::move(name), "", {0.5f, 0.5f},
                                                     {380.0f, 300.0f}, offset, engine::Rgb(0xEEF1FA));
    GameObject& face = button.gameObject();
    const auto mark = [&] {
        // Tucked into the face's top-right corner, clear of its rounding, so the mark reads as part of
        // the choice it marks rather than hanging off it.
        engine::Image& check = ui::centred::Picture(face, "Mark", engine::sprites::Check(), {1.0f, 1.0f},
                                                    {80.0f, 80.0f}, {-70.0f, -70.0f}, colour::kPrimary);
        check.raycastTarget = false;
        check.SetEnabled(false);
    };
    const auto picture = [&] {
        ui::centred::Picture(face, "Icon", icon, {0.5f, 0.6f}, {150.0f, 150.0f}, {0.0f, 0.0f}, tint)
            .raycastTarget = false;
    };
    if (markChild == 0) {
        mark();
        picture();
    } else {
        picture();
        mark();
    }
    ui::centred::Label(face, "Caption", std::move(caption), size::kSmall, {0.5f, 0.18f}, {340.0f, 70.0f},
                       {0.0f, 0.0f}, colour::kInk);
    return button;
}

engine::Button& IconButton(GameObject& parent, std::string name, const engine::Sprite& icon,
                           const glm::vec2& anchor, const glm::vec2& offset, const engine::Color& colour,
                           float side = 150.0f) {
    engine::Button& button =
        ui::centred::MakeButton(parent, std::move(name), "", anchor, {side, side}, offset, colour);
    ui::centred::Picture(button.gameObject(), "Icon", icon, {0.5f, 0.5f}, {side * 0.55f, side * 0.55f})
        .raycastTarget = false;
    return button;
}

engine::Button& HomeButton(GameObject& parent, std::string name, const glm::vec2& anchor,
                           const glm::vec2& offset) {
    engine::Button& home =
        IconButton(parent, std::move(name), icons::Home(), anchor, offset, colour::kSecondary, 170.0f);
    auto& script = home.gameObject().AddComponent<HomeButtonScript>();
    script.btn = &home;
    script.Bind();
    return home;
}

template <class Screens>
GameObject& BuildTopBar(Screens& screens, GameObject& canvas) {
    GameObject& counter = ui::Fill(canvas, "KillCounterTopPanel");
    screens.KillCounterTopPanel = Ref(counter);
    GameObject& bar =
        ui::centred::Card(counter, "TopBar", {0.5f, 1.0f}, {880.0f, 180.0f}, {-80.0f, -120.0f}, colour::kBar);
    screens.gamePlayLevelText =
        &ui::centred::Label(bar, "gamePlayLevelText", "1", size::kHeading, {0.14f, 0.5f}, {200.0f, 120.0f},
                            {0.0f, 0.0f}, colour::kGold);
    ui::centred::Label(bar, "LevelCaption", "LEVEL", size::kSmall * 0.7f, {0.14f, 0.86f}, {200.0f, 40.0f});

    GameObject& kills = ui::centred::Node(bar, "killTextPanel", {0.5f, 0.5f}, {420.0f, 140.0f});
    kills.AddComponent<engine::Panel>();
    screens.killTextPanel = Ref(kills);
    ui::centred::Picture(kills, "Skull", icons::Skull(), {0.18f, 0.5f}, {100.0f, 100.0f}).raycastTarget =
        false;
    screens.KillText =
        &ui::centred::Label(kills, "KillText", "0/0", size::kTitle, {0.62f, 0.5f}, {280.0f, 130.0f});

    GameObject& time = ui::centred::Node(bar, "timePanel", {0.5f, 0.5f}, {420.0f, 140.0f});
    time.AddComponent<engine::Panel>();
    screens.timePanel = Ref(time);
    ui::centred::Picture(time, "Clock", icons::Clock(), {0.16f, 0.5f}, {96.0f, 96.0f}).raycastTarget = false;
    screens.timeText =
        &ui::centred::Label(time, "timeText", "2:00", size::kTitle, {0.62f, 0.5f}, {300.0f, 130.0f});

    GameObject& loading =
        ui::centred::Node(counter, "timeLoadingBar", {0.5f, 1.0f}, {840.0f, 34.0f}, {-80.0f, -232.0f});
    loading.AddComponent<engine::Panel>();
    screens.timeLoadingBar = Ref(loading);
    auto& track = loading.AddComponent<engine::Image>();
    track.sprite = engine::sprites::RoundedRect(17.0f);
    track.color = engine::Rgb(0x1D2342, 0.6f);
    engine::Image& fill = ui::centred::Picture(loading, "timeBarImage", engine::sprites::RoundedRect(17.0f),
                                               {0.5f, 0.5f}, {830.0f, 24.0f}, {0.0f, 0.0f}, colour::kGold);
    fill.preserveAspect = false;
    fill.type = engine::ImageType::Filled;
    fill.fillMethod = engine::FillMethod::Horizontal;
    fill.fillOrigin = static_cast<uint8_t>(engine::FillOrigin::Left);
    fill.fillAmount = 0.0f;
    fill.raycastTarget = false;
    screens.timeBarImage = &fill;

    // The madness button: child 0 the charge, child 1 the full-charge look, child 2 the charging look.
    // In the corner under the thumb, low enough that the arena's near edge stays clear, and far enough in
    // that the ring of madness time left (250 across, pulsing 12% larger) stays wholly on screen.
    engine::Button& madness = ui::centred::MakeButton(counter, "PowerUpFor15KillButton", "", {1.0f, 0.0f},
                                                      {210.0f, 210.0f}, {-150.0f, 150.0f}, colour::kDanger);
    madness.gameObject().GetComponent<engine::Image>()->sprite = engine::sprites::Circle();
    GameObject& face = madness.gameObject();
    ui::centred::Label(face, "Charge", "0/15", size::kSmall, {0.5f, 0.22f}, {200.0f, 60.0f});
    engine::Image& full = ui::centred::Picture(face, "FullCharge", engine::sprites::Glow(), {0.5f, 0.5f},
                                               {300.0f, 300.0f}, {0.0f, 0.0f}, colour::kGold);
    full.raycastTarget = false;
    full.gameObject().AddComponent<engine::Animator>().AddState("Glow", engine::motions::Pulse(0.15f, 0.7f));
    full.gameObject().SetActive(false);
    engine::Image& charging =
        ui::centred::Picture(face, "Charging", engine::sprites::Ring(0.12f), {0.5f, 0.5f}, {230.0f, 230.0f},
                             {0.0f, 0.0f}, engine::Rgb(0xFFFFFF, 0.6f));
    charging.raycastTarget = false;
    charging.gameObject().AddComponent<engine::Animator>().AddState("Breathe",
                                                                    engine::motions::Pulse(0.06f, 1.6f));
    ui::centred::Picture(face, "Flame", icons::Flame(), {0.5f, 0.6f}, {100.0f, 100.0f}, {0.0f, 0.0f},
                         colour::kGold)
        .raycastTarget = false;
    auto& pulse = face.AddComponent<engine::Animator>();
    pulse.AddState("PowerButtonAnim", engine::motions::Pulse(0.12f, 0.6f));
    pulse.SetEnabled(false);
    // Last of the button's children: the ring of madness time left, running out clockwise from the top.
    engine::Image& timeLeft =
        ui::centred::Picture(face, "TimeLeftRing", engine::sprites::Ring(0.1f), {0.5f, 0.5f},
                             {250.0f, 250.0f}, {0.0f, 0.0f}, colour::kGold);
    timeLeft.type = engine::ImageType::Filled;
    timeLeft.fillMethod = engine::FillMethod::Radial360;
    timeLeft.fillOrigin = static_cast<uint8_t>(engine::FillOrigin::RadialTop);
    timeLeft.raycastTarget = false;
    timeLeft.gameObject().SetActive(false);
    madness.interactable = false;
    // The button is not pressable while it charges or while madness runs, yet it is the one place the
    // charge and the time left are read: it dims there but stays solid, never letting the arena through.
    madness.colors.disabled = engine::Color(0.72f, 0.72f, 0.72f, 1.0f);
    screens.PowerUpFor15KillButton = &madness;
    counter.SetActive(false);
    return bar;
}

// Under every menu and the top bar: the aura and the knock-out pop sit over the arena, the kill feed under
// the joined feed's place, the banner above the middle where it hides no fighter near the player.
template <class Screens>
KnockOutFeed& BuildKnockOutFeedback(Screens& screens, GameObject& canvas) {
    GameObject& holder = ui::Fill(canvas, "KnockOutFeedback", false);
    auto& feedback = holder.AddComponent<KnockOutFeed>();
    engine::Image& aura = ui::centred::Picture(canvas, "MadnessAura", engine::sprites::Glow(), {0.5f, 0.5f},
                                               {300.0f, 300.0f}, {0.0f, 0.0f}, engine::Rgb(0xFF3B30, 0.45f));
    aura.raycastTarget = false;
    aura.gameObject().SetActive(false);
    feedback.aura = &aura;
    engine::Image& splash =
        ui::centred::Picture(canvas, "KnockOutSplash", engine::sprites::Ring(0.18f), {0.5f, 0.5f},
                             {160.0f, 160.0f}, {0.0f, 0.0f}, engine::Rgb(0x7FD8FF));
    splash.raycastTarget = false;
    splash.gameObject().SetActive(false);
    feedback.splash = &splash;
    engine::Text& pop = ui::centred::Label(canvas, "KnockOutPop", "KO", size::kHeading, {0.5f, 0.5f},
                                           {640.0f, 180.0f}, {0.0f, 0.0f}, colour::kGold);
    pop.gameObject().AddComponent<engine::Outline>();
    pop.gameObject().SetActive(false);
    feedback.pop = &pop;
    engine::Text& banner = ui::centred::Label(canvas, "MadnessBanner", "", size::kTitle, {0.5f, 0.72f},
                                              {900.0f, 160.0f}, {0.0f, 0.0f}, colour::kGold);
    banner.gameObject().AddComponent<engine::Outline>();
    banner.gameObject().AddComponent<engine::Animator>().AddState("Pop", engine::motions::PopIn(0.3f, 0.3f));
    banner.gameObject().SetActive(false);
    feedback.banner = &banner;
    // Hung from the top's middle, under the bar, where the eye is during play (on a portrait phone that is
    // just right of the left edge; on a wide window it keeps off the far corner).
    GameObject& feed = ui::centred::Card(canvas, "KnockOutFeedPanel", {0.5f, 1.0f}, {760.0f, 90.0f},
                                         {-120.0f, -420.0f}, colour::kFeed);
    feedback.feedPanel = Ref(feed);
    feedback.feedLine =
        &ui::centred::Label(feed, "knockOutFeedText", "", size::kSmall * 0.85f, {0.5f, 0.5f}, {720.0f, 80.0f},
                            {0.0f, 0.0f}, colour::kPaper, engine::TextAnchor::MiddleLeft);
    feed.SetActive(false);
    screens.feedback = &feedback;
    return feedback;
}

template <class Screens>
void BuildCountdownAndFeed(Screens& screens, GameObject& canvas) {
    GameObject& countdown = ui::Fill(canvas, "timeCounterPanel");
    screens.timeCounterPanel = Ref(countdown);
    // High enough that the player's name plate, floating over its head below, stays clear of the numbers.
    screens.timerText = &ui::centred::Label(countdown, "timerText", "3", size::kHuge, {0.5f, 0.68f},
                                            {800.0f, 320.0f}, {0.0f, 0.0f}, colour::kGold);
    screens.timerText->gameObject().template AddComponent<engine::Animator>().AddState(
        "Beat", engine::motions::Pulse(0.08f, 1.0f));
    countdown.SetActive(false);
    engine::Text& go = ui::centred::Label(canvas, "GoPop", "Go!", size::kHuge, {0.5f, 0.68f},
                                          {800.0f, 320.0f}, {0.0f, 0.0f}, colour::kGold);
    go.gameObject().AddComponent<engine::Animator>().AddState(
        "Pop",
        engine::motions::Combine({engine::motions::PopIn(0.3f, 0.3f), engine::motions::Pulse(0.05f, 1.0f)}));
    go.gameObject().SetActive(false);
    auto& goPop = canvas.AddComponent<GoPop>();
    goPop.countdown = Ref(countdown);
    goPop.timer = screens.timerText;
    goPop.pop = Ref(go.gameObject());

    GameObject& feed = ui::centred::Card(canvas, "namePanel", {0.5f, 1.0f}, {760.0f, 120.0f},
                                         {-120.0f, -300.0f}, colour::kFeed);
    screens.namePanel = Ref(feed);
    auto& fade = feed.AddComponent<FeedFade>();
    screens.nameText = &ui::centred::Label(feed, "nameText", "", size::kSmall, {0.5f, 0.5f}, {720.0f, 100.0f},
                                           {0.0f, 0.0f}, colour::kPaper, engine::TextAnchor::MiddleLeft);
    fade.line = screens.nameText;
    fade.countdown = Ref(countdown);
    feed.SetActive(false);

    GameObject& hint = ui::Fill(canvas, "DragToMovePanel");
    screens.DragToMovePanel = Ref(hint);
    engine::Image& hand = ui::centred::Picture(hint, "Hand", icons::Hand(), {0.5f, 0.22f}, {200.0f, 200.0f});
    hand.raycastTarget = false;
    hand.gameObject().AddComponent<engine::Animator>().AddState("Drag", engine::motions::Sway(18.0f, 1.2f));
    ui::centred::Label(hint, "Hint", "Drag to move", size::kHeading, {0.5f, 0.12f}, {800.0f, 110.0f});
    hint.SetActive(false);
}

template <class Screens>
void BuildStartPanels(Screens& screens, GameObject& canvas, MatchScreens& built) {
    GameObject& start = ui::Shade(canvas, "mainMenuPanel");
    screens.mainMenuPanel = Ref(start);
    GameObject& startCard = ui::centred::Card(start, "Card", {0.5f, 0.5f}, {860.0f, 700.0f});
    ui::centred::Label(startCard, "Caption", "LEVEL", size::kHeading, {0.5f, 0.84f}, {700.0f, 100.0f},
                       {0.0f, 0.0f}, colour::kInk);
    screens.MainMenuLevelText =
        &ui::centred::Label(startCard, "MainMenuLevelText", "1", size::kHuge * 0.7f, {0.5f, 0.58f},
                            {600.0f, 220.0f}, {0.0f, 0.0f}, colour::kSecondary);
    screens.mainMenuPlayButton =
        &ui::centred::MakeButton(startCard, "mainMenuPlayButton", "PLAY", {0.5f, 0.18f},
                                 {600.0f, size::kButtonHeight}, {0.0f, 0.0f}, colour::kPrimary);
    start.SetActive(false);

    GameObject& preMatch = ui::Shade(canvas, "preMatchPanel");
    screens.preMatchPanel = Ref(preMatch);
    GameObject& card = ui::centred::Card(preMatch, "Card", {0.5f, 0.5f}, {960.0f, 1500.0f}, {0.0f, -40.0f});
    screens.preMatchLevelText =
        &ui::centred::Label(card, "preMatchLevelText", "", size::kBody, {0.5f, 0.955f}, {880.0f, 80.0f},
                            {0.0f, 0.0f}, colour::kSecondary);
    ui::centred::Label(card, "Title", "CHOOSE YOUR LOOK", size::kHeading, {0.5f, 0.9f}, {880.0f, 100.0f},
                       {0.0f, 0.0f}, colour::kInk);
    engine::Image& portrait = ui::centred::Picture(card, "preMatchCharImage", engine::sprites::Circle(),
                                                   {0.5f, 0.69f}, {500.0f, 500.0f});
    portrait.raycastTarget = false;
    screens.preMatchCharImage = &portrait;
    engine::Button& previous = IconButton(card, "preMatchPreviousCharButton", engine::sprites::Arrow(),
                                          {0.12f, 0.69f}, {0.0f, 0.0f}, colour::kSecondary, 150.0f);
    previous.gameObject()
        .transform()
        .GetChild(0)
        .gameObject()
        .GetComponent<engine::Image>()
        ->rotationDegrees = 180.0f;
    screens.preMatchPreviousCharButton = &previous;
    screens.preMatchNextCharButton = &IconButton(card, "preMatchNextCharButton", engine::sprites::Arrow(),
                                                 {0.88f, 0.69f}, {0.0f, 0.0f}, colour::kSecondary, 150.0f);
    ui::centred::Label(card, "BoostersTitle", "PICK A BOOSTER", size::kBody, {0.5f, 0.44f}, {880.0f, 80.0f},
                       {0.0f, 0.0f}, colour::kInk);
    GameObject& boosters = ui::centred::Node(card, "Boosters", {0.5f, 0.3f}, {900.0f, 320.0f});
    screens.preMatchWaterButton = &BoosterButton(boosters, "preMatchWaterButton", icons::Drop(), "RANGE",
                                                 colour::kWater, {-210.0f, 0.0f}, 0);
    screens.preMatchSpeedButton = &BoosterButton(boosters, "preMatchSpeedButton", icons::Bolt(), "SPEED",
                                                 colour::kSpeed, {210.0f, 0.0f}, 1);
    screens.preMatchPlayButton =
        &ui::centred::MakeButton(card, "preMatchPlayButton", "PLAY", {0.58f, 0.09f},
                                 {600.0f, size::kButtonHeight}, {0.0f, 0.0f}, colour::kPrimary);
    built.preMatchHome = &HomeButton(card, "preMatchHomeButton", {0.13f, 0.09f}, {0.0f, 0.0f});
    preMatch.SetActive(false);

    GameObject& again = ui::Shade(canvas, "afterIntAdPanel");
    screens.afterIntAdPanel = Ref(again);
    GameObject& againCard = ui::centred::Card(again, "Card", {0.5f, 0.5f}, {860.0f, 600.0f});
    ui::centred::Label(againCard, "Title", "TRY AGAIN!", size::kTitle, {0.5f, 0.72f}, {760.0f, 140.0f},
                       {0.0f, 0.0f}, colour::kInk);
    screens.adterIntContinueButton =
        &ui::centred::MakeButton(againCard, "adterIntContinueButton", "GO!", {0.5f, 0.25f},
                                 {600.0f, size::kButtonHeight}, {0.0f, 0.0f}, colour::kPrimary);
    again.SetActive(false);
}

template <class Screens>
void BuildPause(Screens& screens, GameObject& canvas, MatchScreens& built) {
    GameObject& pause = ui::Shade(canvas, "pausePanel");
    screens.pausePanel = Ref(pause);
    GameObject& card = ui::centred::Card(pause, "Card", {0.5f, 0.5f}, {860.0f, 960.0f});
    ui::centred::Label(card, "Title", "PAUSED", size::kTitle, {0.5f, 0.85f}, {760.0f, 140.0f}, {0.0f, 0.0f},
                       colour::kInk);
    screens.pauseMenuContinueButton =
        &ui::centred::MakeButton(card, "pauseMenuContinueButton", "CONTINUE", {0.5f, 0.6f},
                                 {640.0f, size::kButtonHeight}, {0.0f, 0.0f}, colour::kPrimary);
    screens.pauseMenuRestartButton =
        &ui::centred::MakeButton(card, "pauseMenuRestartButton", "RESTART", {0.5f, 0.38f},
                                 {640.0f, size::kButtonHeight}, {0.0f, 0.0f}, colour::kWarning);
    built.pauseHome = &HomeButton(card, "pauseHomeButton", {0.5f, 0.0f}, {0.0f, 150.0f});
    pause.SetActive(false);
}

template <class Screens>
void BuildSecondChance(Screens& screens, GameObject& canvas) {
    GameObject& offer = ui::Shade(canvas, "secondChancePanel");
    screens.secondChancePanel = Ref(offer);
    // Child order matters: the restart button is the panel's fourth child, so the card that holds the
    // offer together is the first and carries the title; the rest stand on it as the panel's own children.
    // It spans the same fractions of the height as they do, so it holds them on a screen of any height.
    GameObject& card =
        ui::centred::Card(offer, "Card", {0.5f, 0.5f}, {1000.0f, 0.0f}, {0.0f, 0.0f}, colour::kInk);
    engine::Text& title = ui::centred::Label(card, "Title", "SECOND CHANCE?", size::kTitle, {0.5f, 0.5f},
                                             {960.0f, 150.0f}, {0.0f, 0.0f}, colour::kGold);
    auto& cardRect = *card.GetComponent<engine::RectTransform>();
    PlaceOffer(cardRect, *title.rectTransform(), kOfferAsking);
    GameObject& timer = ui::centred::Node(offer, "Timer", {0.5f, 0.56f}, {440.0f, 440.0f});
    auto& ring = timer.AddComponent<engine::Image>();
    ring.sprite = engine::sprites::Ring(0.16f);
    ring.color = engine::Rgb(0xFFFFFF, 0.25f);
    ring.raycastTarget = false;
    engine::Image& drain =
        ui::centred::Picture(timer, "secondChanceTimerImage", engine::sprites::Ring(0.16f), {0.5f, 0.5f},
                             {440.0f, 440.0f}, {0.0f, 0.0f}, colour::kPrimary);
    drain.type = engine::ImageType::Filled;
    drain.fillMethod = engine::FillMethod::Radial360;
    drain.raycastTarget = false;
    screens.secondChanceTimerImage = &drain;
    engine::Image& heart = ui::centred::Picture(timer, "Heart", icons::Heart(), {0.5f, 0.5f},
                                                {220.0f, 220.0f}, {0.0f, 0.0f}, colour::kDanger);
    heart.raycastTarget = false;
    heart.gameObject().AddComponent<engine::Animator>().AddState("Beat", engine::motions::Pulse(0.1f, 0.8f));
    engine::Button& watch =
        ui::centred::MakeButton(offer, "secondChanceButton", "WATCH VIDEO", {0.5f, 0.32f},
                                {760.0f, size::kButtonHeight}, {0.0f, 0.0f}, colour::kPrimary);
    screens.secondChanceButton = &watch;
    screens.secondChanceRestartButton =
        &ui::centred::MakeButton(offer, "secondChanceRestartButton", "NO, THANKS", {0.5f, 0.2f},
                                 {560.0f, 130.0f}, {0.0f, 0.0f}, engine::Rgb(0x8A90A8));
    screens.secondChanceContinueButton =
        &ui::centred::MakeButton(offer, "secondChanceContinueButton", "CONTINUE", {0.5f, 0.32f},
                                 {760.0f, size::kButtonHeight}, {0.0f, 0.0f}, colour::kPrimary);
    screens.secondChanceContinueButton->gameObject().SetActive(false);
    engine::Text& next = ui::centred::Label(
        offer, "NextText", "CONTINUE starts a new countdown, then you drop back into the arena", size::kBody,
        {0.5f, kOfferNextLine}, {900.0f, 200.0f}, {0.0f, 0.0f}, colour::kPaper);
    next.gameObject().SetActive(false);
    auto& view = offer.AddComponent<SecondChanceView>();
    view.title = &title;
    view.card = &cardRect;
    view.ring = Ref(timer);
    view.next = Ref(next.gameObject());
    view.proceed = screens.secondChanceContinueButton;
    offer.SetActive(false);
}

template <class Screens>
void BuildScore(Screens& screens, GameObject& canvas, MatchScreens& built) {
    GameObject& score = ui::Shade(canvas, "ScorePanel");
    screens.ScorePanel = Ref(score);
    GameObject& card = ui::centred::Card(score, "Card", {0.5f, 0.5f}, {960.0f, 1360.0f}, {0.0f, -60.0f});

    GameObject& cleared =
        ui::centred::Node(card, "levelClearedPanel", {0.5f, 1.0f}, {900.0f, 180.0f}, {0.0f, -40.0f});
    cleared.AddComponent<engine::Panel>();
    auto& ribbon = cleared.AddComponent<engine::Image>();
    ribbon.sprite = engine::sprites::RoundedRect(40.0f);
    ribbon.color = colour::kPrimary;
    ui::centred::Label(cleared, "Caption", "LEVEL CLEARED!", size::kTitle, {0.5f, 0.5f}, {860.0f, 150.0f});
    screens.levelClearedPanel = Ref(cleared);

    GameObject& king = ui::centred::Node(card, "KingPanel", {0.5f, 0.72f}, {900.0f, 360.0f});
    king.AddComponent<engine::Panel>();
    ui::centred::Picture(king, "Crown", icons::Crown(), {0.5f, 0.78f}, {220.0f, 170.0f}, {0.0f, 0.0f},
                         colour::kGold)
        .gameObject()
        .AddComponent<engine::Animator>()
        .AddState("Shine", engine::motions::Pulse(0.06f, 1.2f));
    screens.CongratsText =
        &ui::centred::Label(king, "CongratsText", "Well Played!", size::kHeading, {0.5f, 0.42f},
                            {880.0f, 110.0f}, {0.0f, 0.0f}, colour::kSecondary);
    // A dark plate, so the white "#1" of the winner's line reads on the light card.
    GameObject& plate = ui::centred::Node(king, "NamePlate", {0.5f, 0.12f}, {640.0f, 96.0f});
    auto& plateImage = plate.AddComponent<engine::Image>();
    plateImage.sprite = engine::sprites::RoundedRect(48.0f);
    plateImage.color = engine::Rgb(0x1D2342);
    plateImage.raycastTarget = false;
    screens.NameText = &ui::centred::Label(plate, "NameText", "", size::kBody, {0.5f, 0.5f}, {620.0f, 90.0f},
                                           {0.0f, 0.0f}, colour::kGold);
    screens.KingPanel = Ref(king);

    // Midway between the card's top and the results: it is shorter than the win card's crown, and where
    // the crown's top is it would leave an empty band over the results.
    GameObject& killedBy = ui::centred::Node(card, "killedByPanel", {0.5f, 0.76f}, {880.0f, 240.0f});
    killedBy.AddComponent<engine::Panel>();
    ui::centred::Label(killedBy, "Caption", "KNOCKED OUT BY", size::kSmall, {0.5f, 0.78f}, {860.0f, 70.0f},
                       {0.0f, 0.0f}, engine::Rgb(0x8A90A8));
    screens.killedByText = &ui::centred::Label(killedBy, "killedByText", "", size::kTitle, {0.5f, 0.32f},
                                               {860.0f, 130.0f}, {0.0f, 0.0f}, colour::kDanger);
    screens.killedByPanel = Ref(killedBy);

    GameObject& stats = ui::centred::Node(card, "Stats", {0.5f, 0.47f}, {880.0f, 260.0f});
    GameObject& rank = ui::centred::Node(stats, "rankPanel", {0.27f, 0.5f}, {400.0f, 250.0f});
    rank.AddComponent<engine::Panel>();
    ui::centred::Label(rank, "Caption", "PLACE", size::kSmall, {0.5f, 0.82f}, {380.0f, 70.0f}, {0.0f, 0.0f},
                       engine::Rgb(0x8A90A8));
    screens.rankText = &ui::centred::Label(rank, "rankText", "", size::kHuge * 0.55f, {0.5f, 0.35f},
                                           {380.0f, 150.0f}, {0.0f, 0.0f}, colour::kInk);
    screens.rankPanel = Ref(rank);
    GameObject& kills = ui::centred::Node(stats, "Kills", {0.73f, 0.5f}, {400.0f, 250.0f});
    ui::centred::Label(kills, "Caption", "KNOCK-OUTS", size::kSmall, {0.5f, 0.82f}, {380.0f, 70.0f},
                       {0.0f, 0.0f}, engine::Rgb(0x8A90A8));
    screens.killCountText = &ui::centred::Label(kills, "killCountText", "0", size::kHuge * 0.55f,
                                                {0.5f, 0.35f}, {380.0f, 150.0f}, {0.0f, 0.0f}, colour::kInk);
    auto& row = stats.AddComponent<StatsRow>();
    row.place = Ref(rank);
    row.knockOuts = kills.GetComponent<engine::RectTransform>();

    screens.scorePanelNextLevelButton =
        &ui::centred::MakeButton(card, "scorePanelNextLevelButton", "NEXT LEVEL", {0.5f, 0.24f},
                                 {700.0f, size::kButtonHeight}, {0.0f, 0.0f}, colour::kPrimary);
    screens.scorePanelRestartGameButton =
        &ui::centred::MakeButton(card, "scorePanelRestartGameButton", "RESTART", {0.5f, 0.24f},
                                 {700.0f, size::kButtonHeight}, {0.0f, 0.0f}, colour::kWarning);
    built.scoreHome = &HomeButton(card, "scoreHomeButton", {0.5f, 0.0f}, {0.0f, 120.0f});
    score.SetActive(false);
}

template <class Screens>
void BuildRate(Screens& screens, GameObject& canvas) {
    GameObject& rate = ui::Shade(canvas, "RatePanel");
    screens.RatePanel = Ref(rate);
    GameObject& card = ui::centred::Card(rate, "Card", {0.5f, 0.5f}, {900.0f, 1040.0f});
    ui::centred::Label(card, "Title", "ENJOYING SPRITZEL.IO?", size::kHeading, {0.5f, 0.88f},
                       {840.0f, 110.0f}, {0.0f, 0.0f}, colour::kInk);
    ui::centred::Label(card, "Ask", "Tell us how we are doing!", size::kBody, {0.5f, 0.76f}, {840.0f, 90.0f},
                       {0.0f, 0.0f}, engine::Rgb(0x5A6080));
    // The stars are the question itself: unpicked, they still read as gold stars waiting for a tap.
    RateStars& stars = BuildRatingStars(card, {0.5f, 0.58f}, {0.0f, 0.0f}, icons::StarToPick());
    // A clear gap between the two answers, so a thumb never takes the wrong one.
    screens.RateButton =
        &ui::centred::MakeButton(card, "RateButton", "RATE", {0.5f, 0.34f}, {600.0f, size::kButtonHeight},
                                 {0.0f, 0.0f}, colour::kPrimary);
    screens.RateCloseButton = &ui::centred::MakeButton(card, "RateCloseButton", "LATER", {0.5f, 0.11f},
                                                       {420.0f, 130.0f}, {0.0f, 0.0f}, engine::Rgb(0x8A90A8));
    // The rating goes out before the menu closes; RATE waits for a star. The win card it returns to says
    // thank you, in the free line between the knock-outs and NEXT LEVEL (the card's line under the
    // winner's plate is the knock-outs' caption).
    stars.submitButton = screens.RateButton;
    if (screens.KingPanel) {
        engine::Text& thanks =
            ui::centred::Label(*screens.KingPanel, "RateThanks", "Thanks for rating!", size::kSmall,
                               {0.5f, 0.0f}, {700.0f, 60.0f}, {0.0f, -331.0f}, colour::kSecondary);
        thanks.gameObject().SetActive(false);
        stars.thanks = &thanks.gameObject();
    }
    screens.RateButton->onClick.AddListener([&stars] { stars.OnSubmit(); });
    rate.SetActive(false);
}

} // namespace

void BuildNamePanel(GameObject& root) {
    root.AddComponent<engine::RectTransform>().sizeDelta = {340.0f, 84.0f};
    GameObject& plate = ui::centred::Node(root, "Plate", {0.5f, 0.5f}, {340.0f, 84.0f});
    auto& background = plate.AddComponent<engine::Image>();
    background.sprite = engine::sprites::RoundedRect(42.0f);
    background.color = engine::Rgb(0x1D2342, 0.62f);
    background.raycastTarget = false;
    engine::Text& name =
        ui::centred::Label(plate, "Name", "", size::kSmall, {0.5f, 0.5f}, {240.0f, 70.0f}, {34.0f, 0.0f});
    name.alignment = engine::TextAnchor::MiddleLeft;
    engine::Image& flag = ui::centred::Picture(name.gameObject(), "Flag", engine::Sprite(), {0.0f, 0.5f},
                                               {76.0f, 54.0f}, {-50.0f, 0.0f});
    flag.raycastTarget = false;
}

void BuildPickupLabel(GameObject& root, const std::string& caption, const engine::Color& tint) {
    root.AddComponent<engine::RectTransform>().sizeDelta = {260.0f, 80.0f};
    auto& pill = root.AddComponent<engine::Image>();
    pill.sprite = engine::sprites::RoundedRect(40.0f);
    pill.color = tint;
    pill.raycastTarget = false;
    ui::centred::Label(root, "Caption", caption, size::kSmall, {0.5f, 0.5f}, {240.0f, 70.0f});
    root.AddComponent<engine::Animator>().AddState("Float", engine::motions::Pulse(0.08f, 0.9f));
    root.AddComponent<LabelStaysWhole>();
}

// Each system is sized for its busiest moment (a full lobby spraying, a few fighters in the sea
// at once), so that emitting never grows its store.
void BuildWaterSplashes(engine::Scene& scene) {
    GameObject& holder = scene.CreateObject(WaterSplashes::kObjectName);
    auto& splashes = holder.AddComponent<WaterSplashes>();
    splashes.seaLevel = kSeaLevel;
    const auto burst = [&scene, &holder ](const char* name, const engine::Color& colour) -> auto& {
        GameObject& object = scene.CreateObject(name, &holder.transform());
        auto& particles = object.AddComponent<engine::ParticleSystem>();
        particles.playOnAwake = false;
        particles.loop = false;
        particles.rateOverTime = 0.0f;
        particles.gravityModifier = 1.0f;
        particles.startColor = colour;
        particles.endColor = engine::Color(glm::vec3(colour), 0.0f);
        particles.emission = 0.5f;
        return particles;
    };
    engine::ParticleSystem& hit = burst("HitSplash", engine::Color(0.92f, 0.99f, 1.0f, 0.95f));
    hit.shape = engine::ParticleShape::Cone;
    hit.coneAngle = 35.0f;
    hit.shapeRadius = 0.15f;
    hit.startSpeed = {2.5f, 5.5f};
    hit.startSize = {0.22f, 0.42f};
    hit.endSize = 0.5f;
    hit.startLifetime = {0.25f, 0.45f};
    hit.maxParticles = 240;
    splashes.hitBurst = &hit;
    engine::ParticleSystem& sea = burst("SeaSplash", engine::Color(0.9f, 0.98f, 1.0f, 0.95f));
    sea.startSize = {0.5f, 1.1f};
    sea.endSize = 0.5f;
    sea.startLifetime = {0.8f, 1.5f};
    sea.drag = 0.4f;
    sea.maxParticles = 256;
    splashes.seaBurst = &sea;
}

template <class Family>
MatchScreens BuildMatchScreens(engine::Scene& scene) {
    BuildWaterSplashes(scene);
    GameObject& canvas = ui::MakeCanvas(scene, "Canvas", 0);
    canvas.tag = "canvas";
    auto& screens = canvas.AddComponent<typename ScreensOf<Family>::type>();
    MatchScreens built;
    built.screens = &screens;
    built.canvas = &canvas;

    // Drawn first so that every button above it takes its touches.
    GameObject& stick = ui::Fill(canvas, "Joystick", false);
    built.joystick = &stick.AddComponent<engine::Joystick>();
    auto& clear = canvas.AddComponent<MenuClearsArena>();
    auto& steering = canvas.AddComponent<StickWhilePlaying>();
    steering.stick = built.joystick;
    steering.menus = &clear;
    GameObject& names = ui::Fill(canvas, "emptyForNames", false);
    names.tag = "emptyForNames";
    ui::Fill(canvas, "emptyBoosterItem", false).tag = "emptyBoosterItem";
    GameObject& indicators = ui::Fill(canvas, "IndicatorPanel");
    indicators.tag = "indicatorpanel";
    auto& indicator = indicators.AddComponent<engine::OffScreenIndicator>();
    indicator.targetTag = "bot0";

    KnockOutFeed& feedback = BuildKnockOutFeedback(screens, canvas);
    GameObject& topBar = BuildTopBar(screens, canvas);
    if (screens.PowerUpFor15KillButton && screens.PowerUpFor15KillButton->transform().childCount() > 0) {
        engine::Transform& face = screens.PowerUpFor15KillButton->transform();
        feedback.timeLeftRing =
            face.GetChild(face.childCount() - 1).gameObject().GetComponent<engine::Image>();
    }
    BuildCountdownAndFeed(screens, canvas);
    // Outside the kill counter so that the countdown can be paused too; menus cover it when they open.
    screens.gamePlayPauseButton = &IconButton(canvas, "gamePlayPauseButton", icons::Pause(), {1.0f, 1.0f},
                                              {-95.0f, -120.0f}, colour::kSecondary, 130.0f);
    BuildStartPanels(screens, canvas, built);
    BuildPause(screens, canvas, built);
    BuildSecondChance(screens, canvas);
    BuildScore(screens, canvas, built);
    BuildRate(screens, canvas);

    for (const CharacterModel& character : Characters()) {
        screens.BotModels.push_back(character.portrait);
    }
    // The carousel opens on the look picked last: the match stores the carousel's index as the pick when
    // it starts, and a fixed first picture would swap the player's character after every match.
    const int picked = engine::PlayerPrefs::GetInt(keys::kPreMatchPlayerModel, 0);
    if (picked >= 0 && picked < static_cast<int>(screens.BotModels.size())) {
        screens.imageIndex = picked;
    }
    auto& back = canvas.AddComponent<BackKey>();
    back.Route(*screens.pausePanel, *screens.pauseMenuContinueButton);
    back.Route(*screens.ScorePanel, *built.scoreHome);
    back.Route(*screens.preMatchPanel, *built.preMatchHome);
    back.Route(*screens.KillCounterTopPanel, *screens.gamePlayPauseButton);
    back.Route(*screens.timeCounterPanel, *screens.gamePlayPauseButton);

    clear.menus = {screens.preMatchPanel, screens.mainMenuPanel,     screens.afterIntAdPanel,
                   screens.pausePanel,    screens.secondChancePanel, screens.ScorePanel,
                   screens.RatePanel};
    clear.names = Ref(names);
    clear.inPlay = {screens.timeCounterPanel, screens.KillCounterTopPanel};
    clear.pause = Ref(screens.gamePlayPauseButton->gameObject());
    clear.pausable = [] {
        const GameManagerT<Family>* match = GameManagerT<Family>::Instance;
        return match && match->CanPause();
    };
    clear.arrows = &indicator;
    // An arrow under the bar or a button would be hidden, or read as part of it.
    for (GameObject* cover :
         {&topBar, screens.timeLoadingBar.Get(), &screens.PowerUpFor15KillButton->gameObject(),
          &screens.gamePlayPauseButton->gameObject()}) {
        indicator.keepClearOf.push_back(cover->GetComponent<engine::RectTransform>());
    }
    clear.feedback = &feedback;

    auto& wide = canvas.AddComponent<WideScreenHud>();
    for (GameObject* piece :
         {&topBar, screens.timeLoadingBar.Get(), &screens.PowerUpFor15KillButton->gameObject(),
          &screens.gamePlayPauseButton->gameObject(), screens.namePanel.Get(), feedback.feedPanel.Get()}) {
        wide.Add(*piece);
    }
    for (int i = 0; i < screens.DragToMovePanel->transform().childCount(); ++i) {
        wide.Add(screens.DragToMovePanel->transform().GetChild(i).gameObject());
    }
    for (const engine::Ref<GameObject>& menu : clear.menus) {
        wide.AddMenu(*menu);
    }
    wide.feedback = &feedback;
    wide.feedbackReserve = feedback.topReserve;
    return built;
}

template MatchScreens BuildMatchScreens<Family0>(engine::Scene& scene);
template MatchScreens BuildMatchScreens<Family1>(engine::Scene& scene);
template MatchScreens BuildMatchScreens<Family2>(engine::Scene& scene);

} // namespace content
