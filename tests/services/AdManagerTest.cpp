// tests/services/AdManagerTest.cpp: the second-chance video as the match controller uses it: no video, a
// video watched to the end, taps while no video is there, an early close, a failed show; the singleton; the
// app-events activation on resume.
#include "services/AdManager.h"

#include "engine/offline/offline_ads.h"
#include "engine/services.h"
#include "engine/ui.h"

#include "app/InstallServices.h"
#include "services/ServiceSettings.h"
#include "services/ServiceTestKit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::ServiceKind;
using engine::ServiceMode;

// The match controller's side of the second chance: subscribe, ask, and on the reward remove itself.
struct SecondChanceOffer {
    // Each tap adds one more subscription under the same owner, whether or not a video is shown,
    // so unrewarded taps pile up: three taps with no video leave a count of 3. Subscribing comes
    // before the request so that the handler is in place by the time any reward is raised.
    void Tap() {
        AdManager::CompleteRewardedAdForSecondChance.Subscribe(this, [this] {
            // Takes away a single subscription of this owner, not all of them. With four waiting,
            // one reward runs four handlers and each removes one, ending at 0.
            AdManager::CompleteRewardedAdForSecondChance.Unsubscribe(this);
            ++continued;
        });
        AdManager::Instance->ShowRewardedAdForSecondChance();
    }
    int subscriptions() const { return AdManager::CompleteRewardedAdForSecondChance.SubscriptionCount(this); }
    int continued = 0;
};

class AdManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The services go in before the scene opens, because the AdManager's Start already talks
        // to them in the first frame.
        InstallServices(test.runtime, std::nullopt, "", nullptr);
        test.Open(1, [](engine::Scene& scene) {
            scene.CreateObject("AdManager").AddComponent<AdManager>();
            return true;
        });
        test.Frames(1); // Start: init, validate, callbacks
    }
    void TearDown() override {
        // Both events are static and outlive the fixture. Clearing them here, before the members
        // are destroyed, keeps a handler from holding a pointer to a dead offer and lets the next
        // test count subscriptions from 0.
        AdManager::CompleteRewardedAdForSecondChance.Clear();
        AdManager::RewardedAdCompleted.Clear();
    }
    engine::Services& services() { return test.runtime.Get<engine::Services>(); }
    // Valid only once SetUp has opened the scene that creates the AdManager.
    AdManager& ads() { return *AdManager::Instance; }
    std::vector<std::string> AdLines() const { return log.With(AdManager::kLogPrefix); }
    static std::string Line(const std::string& text) { return AdManager::kLogPrefix + text; }

    // Declared ahead of the runtime, so it is built first and destroyed last, and lines logged
    // during the runtime's whole life are captured.
    test::LogCapture log;
    test::TestRuntime test;
    SecondChanceOffer offer;
};

TEST_F(AdManagerTest, StartsWithTheSettingsKeyAndAValidatedIntegration) {
    EXPECT_EQ(ads().ANDROID_YOUR_APP_KEY, ServiceSettings::Current().androidAppKey);
    EXPECT_TRUE(log.Has("ad mediation: integration ok (mode working)"));
    EXPECT_FALSE(ads().rewardedWatching);
    EXPECT_TRUE(services().ads().IsRewardedVideoAvailable());
}

TEST_F(AdManagerTest, WithNoVideoAvailableNothingHappens) {
    services().SetMode(ServiceKind::Ads, ServiceMode::Unavailable);
    offer.Tap();
    EXPECT_FALSE(ads().rewardedWatching);
    // Longer than the clip, which ends between 2.9 and 3.1 seconds after a tap, so a reward that
    // came late would be caught too.
    test.RunFor(4.0f);
    EXPECT_FALSE(ads().rewardedWatching);
    EXPECT_TRUE(AdLines().empty());
    EXPECT_EQ(test.scene().Find(engine::offline::OfflineAds::kCanvasName), nullptr);
    EXPECT_EQ(offer.subscriptions(), 1) << "the caller's subscription stays for a later reward";
    EXPECT_EQ(offer.continued, 0);
}

TEST_F(AdManagerTest, AVideoWatchedToTheEndRaisesTheRewardOnceAndEveryCallbackLogs) {
    offer.Tap();
    EXPECT_TRUE(ads().rewardedWatching);
    test.runtime.time.SetTimeScale(0.0f); // the match may freeze time; the clip runs on unscaled time
    test.RunFor(2.9f);
    EXPECT_TRUE(ads().rewardedWatching);
    EXPECT_EQ(offer.continued, 0);
    test.RunFor(0.2f);
    EXPECT_EQ(offer.continued, 1);
    EXPECT_EQ(offer.subscriptions(), 0) << "the handler removed itself";
    EXPECT_FALSE(ads().rewardedWatching);
    // The AdManager subscribes to this event itself for a request; the reward must take that
    // subscription away, or the next video would find two.
    EXPECT_EQ(AdManager::RewardedAdCompleted.SubscriptionCount(&ads()), 0);
    // Comparing the whole list fixes the order and also rules out extra lines. The Clicked line
    // comes with a completed watch, between Ended and Closed, though nothing here presses the
    // video.
    EXPECT_EQ(AdLines(),
              (std::vector<std::string>{Line("I got RewardedVideoAdOpenedEvent"),
                                        Line("I got RewardedVideoAdStartedEvent"),
                                        Line("I got RewardedVideoAdEndedEvent"),
                                        Line("I got RewardedVideoAdClickedEvent, name =    SecondChance"),
                                        Line("I got RewardedVideoAdClosedEvent")}));

    offer.Tap(); // a second video reaches the handler once more, as a fresh subscription
    test.RunFor(3.2f);
    EXPECT_EQ(offer.continued, 2);
}

TEST_F(AdManagerTest, TapsWhileNoVideoIsThereEachRunOnceWhenARewardFinallyArrives) {
    services().SetMode(ServiceKind::Ads, ServiceMode::Unavailable);
    // The half second after each tap shows that waiting alone neither runs nor drops a
    // subscription.
    for (int i = 0; i < 3; ++i) {
        offer.Tap();
        test.RunFor(0.5f);
    }
    EXPECT_EQ(offer.subscriptions(), 3);
    services().SetMode(ServiceKind::Ads, ServiceMode::Working);
    offer.Tap();
    EXPECT_EQ(offer.subscriptions(), 4);
    test.RunFor(3.1f);
    EXPECT_EQ(offer.continued, 4) << "each subscription ran once";
    EXPECT_EQ(offer.subscriptions(), 0) << "and each removed one";
}

TEST_F(AdManagerTest, AnEarlyCloseGivesNoRewardAndEndsTheWatch015SecondsLater) {
    offer.Tap();
    test.RunFor(1.0f);
    ASSERT_EQ(test.runtime.Get<engine::UiSystem>().PressButton(engine::offline::OfflineAds::kCloseButtonName),
              engine::PressResult::Clicked);
    EXPECT_TRUE(log.Has(Line("I got RewardedVideoAdClosedEvent")));
    // At 60 frames a second, 8 frames fall just short of the 0.15 second delay and 10 in total
    // pass it. The exact ninth frame is avoided, as rounding could tip it either way.
    test.Frames(8); // 0.133 s
    EXPECT_TRUE(ads().rewardedWatching);
    test.Frames(2); // 0.167 s
    EXPECT_FALSE(ads().rewardedWatching);
    // Runs past the moment the clip would have ended by itself, so a reward from a closed video
    // would show.
    test.RunFor(4.0f);
    EXPECT_EQ(offer.continued, 0);
    EXPECT_FALSE(log.Has(Line("I got RewardedVideoAdEndedEvent")));
    EXPECT_TRUE(log.With("RewardedVideoAdClickedEvent").empty());
    EXPECT_EQ(offer.subscriptions(), 1);
}

TEST_F(AdManagerTest, AFailedShowIsLoggedWithCodeAndDescriptionAndEndsTheWatch) {
    services().SetMode(ServiceKind::Ads, ServiceMode::Failing);
    offer.Tap();
    EXPECT_TRUE(ads().rewardedWatching) << "requested: the offer's timer holds until the service answers";
    // The failure is answered on the next frame, not inside the tap, which is why the watch flag
    // is still up just before this.
    test.Frames(1);
    EXPECT_FALSE(ads().rewardedWatching);
    EXPECT_EQ(AdLines(),
              std::vector<std::string>{Line("I got RewardedVideoAdShowFailedEvent, code :  1004, "
                                            "description : the rewarded video could not be shown")});
    EXPECT_EQ(AdManager::RewardedAdCompleted.SubscriptionCount(&ads()), 1) << "that request's handler stays";

    // A later request's reward runs both handlers; the offer's own handler still runs once.
    services().SetMode(ServiceKind::Ads, ServiceMode::Working);
    offer.Tap();
    test.RunFor(3.1f);
    // Two subscriptions wait, one per tap, and each goes as it runs. The total is therefore 2,
    // even though the AdManager also has two handlers of its own for this reward.
    EXPECT_EQ(offer.continued, 2) << "the first tap's subscription and the second's";
    EXPECT_EQ(AdManager::RewardedAdCompleted.SubscriptionCount(&ads()), 0);
}

TEST_F(AdManagerTest, ASecondAdManagerDestroysItselfAndTheFirstSurvivesSceneLoads) {
    AdManager* first = &ads();
    test.runtime.RegisterScene(2, "arena", [](engine::Scene& scene) {
        scene.CreateObject("AdManager copy").AddComponent<AdManager>();
        return true;
    });
    test.runtime.LoadScene(2);
    test.Frames(2);
    EXPECT_EQ(AdManager::Instance, first);
    EXPECT_EQ(test.scene().Find("AdManager copy"), nullptr);
    offer.Tap();
    test.RunFor(3.1f);
    EXPECT_EQ(offer.continued, 1) << "the survivor still hears the service";
    // If the copy had registered its own callbacks before going, this line would be logged twice.
    EXPECT_EQ(log.Count(Line("I got RewardedVideoAdOpenedEvent")), 1);
}

TEST(AdManagerResume, EachResumeReportsAnAppActivation) {
    test::TempDir dir;
    {
        // The inner block ends the runtime before the event log is read, while the directory,
        // declared outside it, still exists.
        test::TestRuntime test;
        engine::offline::OfflineSettings settings;
        settings.dataDir = dir.path();
        test::InstallOffline(test.runtime, settings);
        test.Open(1, [](engine::Scene& scene) {
            scene.CreateObject("AdManager").AddComponent<AdManager>();
            return true;
        });
        test.Frames(1);
        for (int i = 0; i < 2; ++i) {
            test.runtime.SetApplicationPaused(true);
            test.Frames(1);
            test.runtime.SetApplicationPaused(false);
            test.Frames(1); // the first resume initialises the SDK, which then reports
        }
    }
    const auto lines = test::ReadJsonLines(dir / engine::offline::kEventLogFileName);
    // Exactly two lines for two resumes: starting up and pausing add none. The assertion also
    // guards the indexing below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "activate_app");
    EXPECT_EQ(lines[1]["event"], "activate_app");
}

} // namespace
