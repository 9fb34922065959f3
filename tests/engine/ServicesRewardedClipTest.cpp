// tests/engine/ServicesRewardedClipTest.cpp: the offline rewarded clip: its length in unscaled time at any
// time scale, the order of its callbacks, the close button, pauses, scene loads and every way a show fails.
#include "engine/offline/offline_ads.h"
#include "engine/services.h"
#include "engine/ui.h"

#include "services/ServiceTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::ServiceKind;
using engine::ServiceMode;
using engine::offline::OfflineAds;

// Plays the offline rewarded clip frame by frame and compares the callbacks it fires, in order,
// with what each situation should produce. The fixture turns every callback into a named entry
// stamped with unscaled time, and the tests read that list through small helpers. Calls go through
// the ads interface, while the concrete offline class is used to ask whether a clip is showing and
// how far it has played. Init comes before a show that should succeed, and frames must be run for
// the clip to advance.
struct Heard {
    std::string what;
    double unscaledTime = 0.0;
};

// Opens a runtime on scene 1 and registers the callbacks before each test. A test that cares only
// about later events clears the heard list first.
class RewardedClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.Open(1, [](engine::Scene&) { return true; });
        // Scene 2 is registered so that a test can load it while a clip is playing.
        test.runtime.RegisterScene(2, "other", [](engine::Scene&) { return true; });
        engine::RewardedVideoCallbacks callbacks;
        // The lambda holds this and is copied into each callback, so the callbacks may only run
        // while the fixture is alive.
        const auto hear = [this](std::string what) {
            heard.push_back({std::move(what), test.runtime.time.unscaledTimeAsDouble()});
        };
        callbacks.opened = [hear] { hear("opened"); };
        callbacks.closed = [hear] { hear("closed"); };
        callbacks.availabilityChanged = [hear](bool available) {
            hear(available ? "available" : "unavailable");
        };
        callbacks.started = [hear] { hear("started"); };
        callbacks.ended = [hear] { hear("ended"); };
        callbacks.rewarded = [hear](const engine::AdPlacement& placement) {
            hear("rewarded " + placement.rewardName);
        };
        callbacks.showFailed = [hear](const engine::AdError& error) {
            hear("failed " + std::to_string(error.code) + " " + error.description);
        };
        ads().SetRewardedVideoCallbacks(std::move(callbacks));
    }
    engine::AdMediation& ads() { return test.runtime.Get<engine::Services>().ads(); }
    // The reference cast throws std::bad_cast if the installed ads service is not the offline one,
    // so a wrong setup fails at once.
    OfflineAds& offline() { return dynamic_cast<OfflineAds&>(ads()); }
    engine::GameObject* Overlay() const { return test.runtime.scene.Find(OfflineAds::kCanvasName); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Heard& h : heard) {
            names.push_back(h.what);
        }
        return names;
    }
    // Returns the time of the first matching entry, or -1 when the event was not heard. If neither
    // of two events was heard, their difference is 0, which still fails a check for 3 seconds.
    double TimeOf(std::string_view what) const {
        for (const Heard& h : heard) {
            if (h.what == what) {
                return h.unscaledTime;
            }
        }
        return -1.0;
    }
    std::string Countdown() const {
        engine::GameObject* text = test.runtime.scene.Find("Countdown");
        return text ? text->GetComponent<engine::Text>()->text : std::string("(none)");
    }

    test::TestRuntime test;
    std::vector<Heard> heard;
};

TEST_F(RewardedClipTest, PlaysThreeUnscaledSecondsAtAnyTimeScaleThenRewardsAndCloses) {
    // The four passes share one runtime, so each relies on the previous clip being finished and
    // its overlay gone. A scale of 0 would hold the clip for good if it ran on game time.
    for (const float timeScale : {1.0f, 0.0f, 0.25f, 2.0f}) {
        SCOPED_TRACE(timeScale);
        heard.clear();
        test.runtime.time.SetTimeScale(timeScale);
        ads().Init("8f3c2a91", engine::AdUnit::RewardedVideo);
        ASSERT_TRUE(ads().IsRewardedVideoAvailable());
        ads().ShowRewardedVideo();
        EXPECT_EQ(Names(), (std::vector<std::string>{"unavailable", "opened"}))
            << "opened at once, on screen";
        ASSERT_NE(Overlay(), nullptr);
        EXPECT_FALSE(ads().IsRewardedVideoAvailable()) << "one clip at a time";
        // The first frame starts the clip without using up any of it. Then 150 frames at 1/60 s
        // make 2.5 s, and the 0.5 s left is shown rounded up as 1. Another 29 make 179/60 = 2.98
        // s, and one more reaches 3 s.
        test.Frames(1);
        EXPECT_EQ(Countdown(), "3");
        test.Frames(150); // 2.5 s played
        EXPECT_EQ(Countdown(), "1");
        test.Frames(29);
        EXPECT_TRUE(offline().showing()) << "2.98 s played";
        test.Frames(1);
        EXPECT_FALSE(offline().showing());
        EXPECT_EQ(Names(), (std::vector<std::string>{"unavailable", "opened", "started", "ended",
                                                     "rewarded Reward", "closed", "available"}));
        EXPECT_NEAR(TimeOf("ended") - TimeOf("started"), 3.0, 1e-4);
        // The overlay needs one more frame to go after the closing callbacks, so its absence is
        // checked only here.
        test.Frames(1);
        EXPECT_EQ(Overlay(), nullptr) << "the overlay is destroyed";
    }
}

TEST_F(RewardedClipTest, TheOverlayCoversTheGameAndItsCloseButtonEndsTheClipWithoutAReward) {
    ads().Init("8f3c2a91", engine::AdUnit::RewardedVideo);
    ads().ShowRewardedVideo();
    test.Frames(30);
    auto& ui = test.runtime.Get<engine::UiSystem>();
    ui.Layout();
    const glm::vec2 middle(540.0f, 960.0f);
    engine::GameObject* hit = nullptr;
    ui.Raycast(middle, &hit);
    ASSERT_NE(hit, nullptr);
    // The hit may be any object below the overlay, so the test does not depend on which child lies
    // under the point.
    EXPECT_TRUE(hit->transform().IsChildOf(Overlay()->transform())) << "touches go to the clip, not the game";

    // Clearing here leaves only what the press causes. Both callbacks arrive inside PressButton,
    // before another frame runs.
    heard.clear();
    ASSERT_EQ(ui.PressButton(OfflineAds::kCloseButtonName), engine::PressResult::Clicked);
    EXPECT_EQ(Names(), (std::vector<std::string>{"closed", "available"})) << "no ended, no reward";
    // 240 frames are 4 s, longer than the whole clip, so an end or reward still pending after the
    // close would show up.
    test.Frames(240);
    EXPECT_EQ(Names(), (std::vector<std::string>{"closed", "available"}));
    EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(RewardedClipTest, APausedApplicationHoldsTheClip) {
    ads().Init("8f3c2a91", engine::AdUnit::RewardedVideo);
    ads().ShowRewardedVideo();
    test.Frames(61); // started, then 1 s
    ads().OnApplicationPause(true);
    // 600 frames are 10 s, over three times the clip length, yet elapsedSeconds must stay at 1.
    test.Frames(600);
    EXPECT_TRUE(offline().showing());
    EXPECT_NEAR(offline().elapsedSeconds(), 1.0f, 1e-4f);
    ads().OnApplicationPause(false);
    // The remaining 2 s are exactly 120 frames, so the clip resumes where it stopped and neither
    // restarts nor skips ahead.
    test.Frames(120);
    EXPECT_FALSE(offline().showing());
    EXPECT_EQ(Names().back(), "available");
}

TEST_F(RewardedClipTest, SurvivesASceneLoadAndCountsAsClosedIfItsCanvasIsDestroyed) {
    ads().Init("8f3c2a91", engine::AdUnit::RewardedVideo);
    ads().ShowRewardedVideo();
    test.Frames(10);
    test.runtime.LoadScene(2);
    test.Frames(10);
    ASSERT_NE(Overlay(), nullptr) << "the clip is above every scene";
    EXPECT_TRUE(offline().showing());

    heard.clear();
    // The canvas is removed behind the service's back, so the clip ends when the next frame runs.
    // It counts as closed early, with no ended and no reward.
    test.runtime.scene.DestroyImmediate(*Overlay());
    test.Frames(1);
    EXPECT_FALSE(offline().showing());
    EXPECT_EQ(Names(), (std::vector<std::string>{"closed", "available"}));
}

TEST_F(RewardedClipTest, AShowThatCannotHappenFailsAtTheNextFrameAndShowsNothing) {
    // Each case gives the state before the show and the error code expected from it. In the
    // failing mode a clip is reported as available and the show still fails, so availability is no
    // promise of success.
    struct Case {
        const char* name;
        bool init;
        ServiceMode mode;
        bool availableBefore;
        int code;
    };
    for (const Case c :
         {Case{"not initialised", false, ServiceMode::Working, false, engine::ad_error::kNotInitialised},
          Case{"unavailable", true, ServiceMode::Unavailable, false, engine::ad_error::kNoVideoAvailable},
          Case{"failing", true, ServiceMode::Failing, true, engine::ad_error::kShowFailed}}) {
        SCOPED_TRACE(c.name);
        // Every case gets its own runtime, because an Init or a mode left over from the previous
        // case would change the result.
        test::TestRuntime fresh;
        fresh.Open(1, [](engine::Scene&) { return true; });
        engine::Services& services = fresh.runtime.Get<engine::Services>();
        std::vector<engine::AdError> failures;
        int others = 0;
        engine::RewardedVideoCallbacks callbacks;
        callbacks.showFailed = [&](const engine::AdError& error) { failures.push_back(error); };
        // One counter takes every callback that would mean a clip had appeared. The rewarded
        // callback has a parameter and so needs its own lambda, and availabilityChanged is left
        // unset and is not counted.
        callbacks.opened = callbacks.started = callbacks.ended = callbacks.closed = [&] { ++others; };
        callbacks.rewarded = [&](const engine::AdPlacement&) { ++others; };
        services.ads().SetRewardedVideoCallbacks(callbacks);
        services.SetMode(ServiceKind::Ads, c.mode);
        if (c.init) {
            services.ads().Init("8f3c2a91", engine::AdUnit::RewardedVideo);
        }
        EXPECT_EQ(services.ads().IsRewardedVideoAvailable(), c.availableBefore);
        services.ads().ShowRewardedVideo();
        EXPECT_TRUE(failures.empty()) << "a service answers later, never inside the call";
        fresh.Frames(1);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].code, c.code);
        EXPECT_FALSE(failures[0].description.empty());
        // Waiting 4 s, longer than a full clip, shows that the failure is reported only once the
        // show is over for good: nothing opens, plays or closes afterwards.
        fresh.Frames(240);
        EXPECT_EQ(others, 0);
        EXPECT_EQ(fresh.runtime.scene.Find(OfflineAds::kCanvasName), nullptr);
    }
}

TEST_F(RewardedClipTest, ASecondShowWhileOnePlaysFailsAndLeavesTheFirstPlaying) {
    ads().Init("8f3c2a91", engine::AdUnit::RewardedVideo);
    ads().ShowRewardedVideo();
    test.Frames(5);
    ads().ShowRewardedVideo();
    test.Frames(1);
    EXPECT_EQ(Names().back(), "failed " + std::to_string(engine::ad_error::kAlreadyShowing) +
                                  " a rewarded video is already showing");
    // The first clip has played 5 frames by now, so 180 more take it past its 180-frame length and
    // its reward must have arrived.
    test.Frames(180);
    const std::vector<std::string> names = Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "rewarded Reward"), 1) << "the first clip plays on";
    EXPECT_EQ(std::count(names.begin(), names.end(), "opened"), 1);
}

TEST_F(RewardedClipTest, SwitchingAvailabilityIsAnnouncedAtTheNextFrame) {
    ads().Init("8f3c2a91", engine::AdUnit::RewardedVideo);
    engine::Services& services = test.runtime.Get<engine::Services>();
    // The answer to IsRewardedVideoAvailable changes at once, while the callback waits for the
    // next frame.
    services.SetMode(ServiceKind::Ads, ServiceMode::Unavailable);
    EXPECT_FALSE(ads().IsRewardedVideoAvailable());
    EXPECT_TRUE(heard.empty());
    test.Frames(1);
    EXPECT_EQ(Names(), std::vector<std::string>{"unavailable"});
    // Failing counts as available, so leaving Unavailable for it announces the clip again.
    services.SetMode(ServiceKind::Ads, ServiceMode::Failing);
    test.Frames(1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"unavailable", "available"}));
}

} // namespace
