// tests/services/VibrationTest.cpp: the vibration levels and what reaches the platform's bridge, and the
// HapticOnOff toggle with the settings panel that shows it again.
#include "services/Vibration.h"

#include "engine/prefs.h"
#include "engine/ui.h"

#include "content/ServicesDemo.h"
#include "game/SavedProgress.h"
#include "services/HapticOnOff.h"
#include "services/ServiceTestKit.h"
#include "services/SettingsPanel.h"

#include <gtest/gtest.h>

namespace {

// Checks vibration from the level a caller asks for, through the amplitude, to the call that
// arrives at the platform bridge, and then the toggle that stores the player's choice. The bridge
// tests hand a RecordingVibration to the services and keep a reference to it to read the calls
// back. The toggle tests build a real settings panel, press its buttons through the UI system, and
// step a frame before they compare the button's image with the stored value.
TEST(Vibration, LevelsMapToTheirAmplitudes) {
    struct Case {
        int level;
        int amplitude;
    };
    // Levels 1 and 2 have amplitudes of their own; zero, negative and higher levels all get the
    // full 255.
    for (const Case c :
         {Case{1, 50}, Case{2, 100}, Case{0, 255}, Case{3, 255}, Case{-1, 255}, Case{7, 255}}) {
        EXPECT_EQ(Vibration::Amplitude(c.level), c.amplitude) << c.level;
    }
}

// What the fall and the boosters ask for (level 2), and the other levels, each reach the bridge once with
// the plugin's arguments: strength and 50 ms.
TEST(Vibration, EachCallIsOneBridgeVibrationOfItsAmplitudeFor50Milliseconds) {
    struct Case {
        int level;
        std::pair<int, int> call;
    };
    for (const Case& c : {Case{2, {100, 50}}, Case{1, {50, 50}}, Case{3, {255, 50}}}) {
        SCOPED_TRACE(c.level);
        // Each case gets a fresh runtime and bridge, so comparing with a list of one call also
        // proves that nothing else vibrated.
        test::TestRuntime test;
        auto bridge = std::make_unique<test::RecordingVibration>();
        // Taken before the pointer is moved away; the services then own the bridge, and the
        // reference holds as long as they do.
        test::RecordingVibration& calls = *bridge;
        engine::ServiceProviders providers;
        providers.vibration = std::move(bridge);
        test.runtime.Install(std::make_unique<engine::Services>(test.runtime, std::move(providers)));
        Vibration::Vibrate(c.level);
        EXPECT_EQ(calls.calls, (std::vector<std::pair<int, int>>{c.call}));
    }
}

TEST(Vibration, TheOtherPlatformsBranchFallsBackToTheDefaultVibrationHere) {
    test::TestRuntime test;
    auto bridge = std::make_unique<test::RecordingVibration>();
    test::RecordingVibration& calls = *bridge;
    engine::ServiceProviders providers;
    providers.vibration = std::move(bridge);
    test.runtime.Install(std::make_unique<engine::Services>(test.runtime, std::move(providers)));
    Vibration::VibrateIos(2);
    // Level 2 would give 100 through Vibrate; 255 shows that the level does not choose the
    // strength on this path.
    EXPECT_EQ(calls.calls, (std::vector<std::pair<int, int>>{{255, 50}}));
    EXPECT_TRUE(Vibration::IsHapticSupported());
}

// Holds one panel and shortcuts into it. The pointers are null until Build has run, so each test
// calls Build first.
class HapticOnOffTest : public ::testing::Test {
protected:
    void Build() {
        test.Open(1, [this](engine::Scene& scene) {
            engine::GameObject& canvas = scene.CreateObject("Canvas");
            canvas.AddComponent<engine::RectTransform>();
            canvas.AddComponent<engine::Canvas>();
            settings = &content::BuildSettingsPanel(canvas);
            return true;
        });
        // The first frame lets the components start, which is when the toggle hides itself; its
        // button and image are looked up afterwards.
        test.Frames(1);
        toggle = settings->hapticButton.Get();
        haptic = toggle->GetComponent<HapticOnOff>();
        // Gives null if the button's graphic is not an Image, and the tests dereference face
        // without a check.
        face = dynamic_cast<engine::Image*>(haptic->btn->graphic());
    }
    engine::UiSystem& ui() { return test.runtime.Get<engine::UiSystem>(); }

    test::TestRuntime test;
    SettingsPanel* settings = nullptr;
    engine::GameObject* toggle = nullptr;
    HapticOnOff* haptic = nullptr;
    engine::Image* face = nullptr;
};

TEST_F(HapticOnOffTest, HidesItselfAtStartAndCreatesTheKeyOffOnlyIfMissing) {
    Build();
    EXPECT_FALSE(toggle->activeSelf());
    // The fallback of -1 tells a missing key from a stored 0, so this proves that the key was
    // created.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(keys::kHaptic, -1), 0);

    test::TestRuntime again;
    // Stored before the scene opens, so that the component already finds a value when it starts.
    again.prefs.SetInt(keys::kHaptic, 1);
    again.Open(1, [](engine::Scene& scene) {
        scene.CreateObject("toggle").AddComponent<HapticOnOff>();
        return true;
    });
    again.Frames(1);
    EXPECT_EQ(again.prefs.GetInt(keys::kHaptic), 1);
}

TEST_F(HapticOnOffTest, TheSettingsPanelShowsItAgainAndEachClickToggles) {
    Build();
    ASSERT_EQ(ui().PressButton("settingsButton"), engine::PressResult::Clicked);
    EXPECT_TRUE(settings->isOpen());
    EXPECT_TRUE(toggle->activeInHierarchy());
    test.Frames(1);
    // Stored 0 goes with hapticOnImage and stored 1 with hapticOffImage; the checks below follow
    // the same pairing.
    EXPECT_EQ(face->sprite, haptic->hapticOnImage) << "off shows hapticOnImage";

    ASSERT_EQ(ui().PressButton("hapticButton"), engine::PressResult::Clicked);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(keys::kHaptic), 1);
    test.Frames(1);
    EXPECT_EQ(face->sprite, haptic->hapticOffImage);

    ASSERT_EQ(ui().PressButton("hapticButton"), engine::PressResult::Clicked);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(keys::kHaptic), 0);
    test.Frames(1);
    EXPECT_EQ(face->sprite, haptic->hapticOnImage);

    ASSERT_EQ(ui().PressButton("settingsCloseButton"), engine::PressResult::Clicked);
    EXPECT_FALSE(toggle->activeInHierarchy());
    // The toggle is hidden through its parent here, and a press is refused as Inactive instead of
    // changing the value.
    EXPECT_EQ(ui().PressButton("hapticButton"), engine::PressResult::Inactive);
}

TEST_F(HapticOnOffTest, AnyOtherStoredValueIsLeftAloneAndLeavesTheImageUnchanged) {
    Build();
    // The panel has to be open first, because a hidden toggle cannot be pressed.
    settings->openSettingsPanel();
    engine::PlayerPrefs::SetInt(keys::kHaptic, 5);
    // The press itself succeeds, so it is the click handler that leaves the 5 as it is.
    ASSERT_EQ(ui().PressButton("hapticButton"), engine::PressResult::Clicked);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(keys::kHaptic), 5);
    const engine::Sprite before = engine::sprites::Star();
    // A marker sprite: if the component picked an image for 5, one of the next three frames would
    // overwrite it.
    face->sprite = before;
    test.Frames(3);
    EXPECT_EQ(face->sprite, before) << "no change for a value other than 0 and 1";
}

} // namespace
