// content/ProcessObjects.cpp: building the objects that survive scene loads.
#include "content/ProcessObjects.h"

#include "engine/animation.h"

#include "bots/CharacterManager.h"
#include "content/CharacterArt.h"
#include "content/Icons.h"
#include "content/UiKit.h"
#include "game/PlayerFlags.h"
#include "screens/Congrats.h"
#include "screens/MedalPanels.h"
#include "screens/Rank.h"
#include "services/AdManager.h"
#include "services/AnalyticsControl.h"
#include "services/MyLeaderboard.h"
#include "services/Notifications.h"

#include <string>

namespace content {

namespace {

// Centre-to-centre distance of the stars. BuildMedalPanels and MedalDegreeView both place stars by
// it, so the two rows keep the same pitch; a star is 110 wide, which leaves a gap of 20.
constexpr float kStarSpacing = 130.0f;

// Shows the degree a medal panel's animator is playing: that many stars and the rank's name.
class MedalDegreeView final : public engine::Component {
public:
    // Passed to MedalName for the title. BuildMedalPanels sets it to the panel's own place in
    // medalPanels.
    int medal = 0;
    std::vector<engine::Ref<engine::GameObject>> stars;
    engine::Ref<engine::Text> title;

protected:
    // Polls the animator instead of being told the degree: BuildMedalPanels names the states "0"
    // to "3", so the first character of the current state's name is the degree. Renaming those
    // states would break this view.
    void Update() override {
        const auto* animator = GetComponent<engine::Animator>();
        if (!animator || animator->currentState().empty()) {
            return;
        }
        const int degree = animator->currentState()[0] - '0';
        // The range check drops a state name that does not start with 0 to 3, and the comparison
        // keeps the layout and the title from being redone while the degree stands.
        if (degree < 0 || degree > 3 || degree == mShown) {
            return;
        }
        mShown = degree;
        // The earned stars stand centred in a row.
        const float first = -0.5f * static_cast<float>(degree) * kStarSpacing;
        // With degree 2, first is -130, so stars 0, 1 and 2 land at -130, 0 and 130 and star 3 is
        // switched off.
        for (size_t i = 0; i < stars.size(); ++i) {
            if (!stars[i]) {
                continue;
            }
            // Degrees count from zero, so degree 0 still shows one star and degree 3 shows four.
            const bool earned = static_cast<int>(i) <= degree;
            stars[i]->SetActive(earned);
            if (auto* rect = stars[i]->GetComponent<engine::RectTransform>(); rect && earned) {
                rect->SetAnchoredPosition({first + static_cast<float>(i) * kStarSpacing, 0.0f});
            }
        }
        if (title) {
            // The numeral matches the star count: degree 0 reads "I" and degree 3 reads "IV".
            title->text = std::string(MedalName(medal)) + " " + ToRoman(degree + 1);
        }
    }
    // Forgets the last degree, so a panel shown again is laid out afresh even when its degree is
    // the same as before.
    void OnEnable() override { mShown = -1; }

private:
    // -1 lies outside the accepted degrees, so the first valid state gets through the comparison
    // in Update.
    int mShown = -1;
};

// The medal panels pop in from nothing, so their own veil grows with them: a solid backdrop stands behind
// them, unscaled, for as long as one of them shows, and the result card never shows through.
class MedalBackdrop final : public engine::Component {
public:
    engine::Ref<engine::GameObject> backdrop;

protected:
    // Runs after the frame's updates, so a panel switched on or off during them has its backdrop
    // follow in the same frame.
    void LateUpdate() override {
        const auto* holder = GetComponent<MedalPanels>();
        if (!holder || !backdrop) {
            return;
        }
        bool shown = false;
        for (const auto& panel : holder->medalPanels) {
            // One active panel is enough. An empty reference counts as not shown.
            shown = shown || (panel && panel->activeSelf());
        }
        if (backdrop->activeSelf() != shown) {
            backdrop->SetActive(shown);
        }
    }
};

// Builds one panel per medal, 0 to kTopMedal inclusive, on a canvas that also carries the
// MedalPanels holder and the backdrop's keeper. The backdrop is made before the panels because it
// has to lie behind them.
void BuildMedalPanels(engine::Scene& scene) {
    namespace ui = content::ui;
    engine::GameObject& canvas = ui::MakeCanvas(scene, "MedalCanvas", 50);
    auto& holder = canvas.AddComponent<MedalPanels>();
    engine::GameObject& backdrop = ui::Shade(canvas, "MedalBackdrop", engine::Rgb(0x1B2036));
    backdrop.SetActive(false);
    canvas.AddComponent<MedalBackdrop>().backdrop = &backdrop;
    const auto& medals = MedalSprites();
    for (int medal = 0; medal <= kTopMedal; ++medal) {
        // A dark veil of its own, so the medal reads cleanly over the result card beneath it.
        engine::GameObject& panel =
            ui::Shade(canvas, "MedalPanel" + std::to_string(medal), engine::Rgb(0x1B2036, 0.85f));
        engine::GameObject& badge = ui::Node(panel, "Badge", {0.5f, 0.5f}, {760.0f, 900.0f}, {0.0f, 120.0f});
        auto& glow = badge.AddComponent<engine::Image>();
        glow.sprite = engine::sprites::Glow();
        glow.color = engine::Rgb(0xFFF3B0, 0.55f);
        glow.raycastTarget = false;
        // With fewer sprites than medals, the panel still gets its glow, name and stars, just no
        // picture.
        if (medal < static_cast<int>(medals.size())) {
            ui::Picture(badge, "Medal", medals[static_cast<size_t>(medal)], {0.5f, 0.55f}, {520.0f, 520.0f})
                .raycastTarget = false;
        }
        auto& view = panel.AddComponent<MedalDegreeView>();
        view.medal = medal;
        view.title = &ui::Label(badge, "RankName", std::string(MedalName(medal)), ui::size::kTitle,
                                {0.5f, 0.06f}, {900.0f, 130.0f}, {0.0f, 0.0f}, ui::colour::kGold);
        // The four stars start centred at -195, -65, 65 and 195. MedalDegreeView closes the row up
        // around the earned ones once a degree plays.
        for (int star = 0; star < 4; ++star) {
            engine::Image& image = ui::Picture(
                badge, "Star" + std::to_string(star), icons::Star(), {0.5f, 0.2f}, {110.0f, 110.0f},
                {(static_cast<float>(star) - 1.5f) * kStarSpacing, 0.0f}, ui::colour::kGold);
            image.raycastTarget = false;
            view.stars.emplace_back(&image.gameObject());
        }
        // The match controller plays the degree's state on the panel itself.
        auto& animator = panel.AddComponent<engine::Animator>();
        // The four states share one motion and differ in name alone; the name is what carries the
        // degree to MedalDegreeView.
        for (int degree = 0; degree < 4; ++degree) {
            animator.AddState(std::to_string(degree),
                              engine::motions::Combine(
                                  {engine::motions::PopIn(0.6f, 0.25f), engine::motions::Pulse(0.04f, 1.4f)}),
                              4.5f, true);
        }
        panel.SetActive(false);
        // Pushed in loop order, so the index in medalPanels is the medal's number.
        holder.medalPanels.emplace_back(&panel);
    }
}

} // namespace

// Tests each Instance before building, so a later call makes just what is absent. Each service
// gets an object of its own, because a surplus copy takes its whole object with it.
void EnsureProcessObjects(engine::Scene& scene) {
    if (!AdManager::Instance) {
        scene.CreateObject("AdManager").AddComponent<AdManager>();
    }
    if (!MyLeaderboard::Instance) {
        scene.CreateObject("MyLeaderboard").AddComponent<MyLeaderboard>();
    }
    if (!AnalyticsControl::Instance) {
        scene.CreateObject("AnalyticsControl").AddComponent<AnalyticsControl>();
    }
    if (!Notifications::Instance) {
        scene.CreateObject("Notifications").AddComponent<Notifications>();
    }
    if (!Congrats::Instance) {
        scene.CreateObject("Congrats").AddComponent<Congrats>();
    }
    if (!PlayerFlags::Instance) {
        auto& flags = scene.CreateObject("PlayerFlags").AddComponent<PlayerFlags>();
        // Filled in only when the holder is made here; one that already lives keeps the sprites it
        // has.
        flags.playerFlags = FlagSprites();
    }
    if (!CharacterManager::Instance) {
        auto& manager = scene.CreateObject("CharacterManager").AddComponent<CharacterManager>();
        // Keeps the order of Characters(), so an index means the same character in both lists.
        for (const CharacterModel& character : Characters()) {
            manager.characters.push_back(character.model);
        }
    }
    if (!MedalPanels::Instance) {
        BuildMedalPanels(scene);
    }
}

} // namespace content
