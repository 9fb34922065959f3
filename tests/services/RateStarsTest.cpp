// tests/services/RateStarsTest.cpp: the star rating: its start, star selection, the mail link below four
// stars (and its escaping), the review page from four (the store's on a phone), what every submit keeps,
// sends and shows, a failing opener.
#include "services/RateStars.h"

#include "engine/prefs.h"
#include "engine/ui.h"

#include "game/SavedProgress.h"
#include "services/ServiceSettings.h"
#include "services/ServiceTestKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::ServiceMode;

class RateStarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto recording = std::make_unique<test::RecordingUrlOpener>();
        // The plain pointer is taken before the unique_ptr is moved into the providers. From then
        // on the services own the object, so the pointer is for looking only and must not be
        // deleted or used after the runtime is gone.
        opener = recording.get();
        auto recordingAnalytics = std::make_unique<test::RecordingAnalytics>();
        analytics = recordingAnalytics.get();
        engine::ServiceProviders providers;
        providers.urlOpener = std::move(recording);
        providers.analytics = std::move(recordingAnalytics);
        test.runtime.Install(std::make_unique<engine::Services>(test.runtime, std::move(providers)));
        // Two different sprites are needed, because Filled tells a chosen star from an empty one
        // by its sprite alone.
        fill = engine::sprites::Star();
        empty = engine::sprites::Circle();
        test.Open(1, [this](engine::Scene& scene) {
            engine::GameObject& canvas = scene.CreateObject("Canvas");
            canvas.AddComponent<engine::RectTransform>();
            canvas.AddComponent<engine::Canvas>();
            stars = &canvas.AddComponent<RateStars>();
            stars->fill = fill;
            stars->empty = empty;
            // The order of the images is the order of the stars: star1 is at index 0, so a rating
            // of 3 fills indexes 0 to 2.
            for (int i = 0; i < 5; ++i) {
                engine::GameObject& star = engine::CreateUiObject(canvas, "star" + std::to_string(i + 1));
                stars->images.emplace_back(star.AddComponent<engine::Image>());
            }
            engine::GameObject& submit = engine::CreateUiObject(canvas, "submitButton");
            submit.AddComponent<engine::Image>();
            stars->submitButton = &submit.AddComponent<engine::Button>();
            engine::GameObject& thanks = engine::CreateUiObject(canvas, "thanks");
            // Hidden from the start, so finding it active after a submit proves that the submit
            // showed it.
            thanks.SetActive(false);
            stars->thanks = &thanks;
            return true;
        });
        // Lets RateStars start, which turns the submit button off and creates the rate key before
        // a test body runs.
        test.Frames(1);
    }
    std::vector<bool> Filled() const {
        std::vector<bool> filled;
        for (const auto& image : stars->images) {
            filled.push_back(image->sprite == fill);
        }
        return filled;
    }

    test::TestRuntime test;
    test::LogCapture log;
    test::RecordingUrlOpener* opener = nullptr;
    test::RecordingAnalytics* analytics = nullptr;
    RateStars* stars = nullptr;
    engine::Sprite fill;
    engine::Sprite empty;
};

TEST_F(RateStarsTest, StartsWithSubmitOffAndTheRateKeyCreated) {
    EXPECT_FALSE(stars->submitButton->interactable);
    // The fallback of -1 tells a stored 0 from a missing key, which a fallback of 0 would hide.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(keys::kRate, -1), 0);
}

TEST_F(RateStarsTest, SelectingFillsTheStarsBelowTheValueAndAllowsSubmit) {
    stars->Select(3);
    EXPECT_EQ(Filled(), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(stars->selected, 3);
    EXPECT_TRUE(stars->submitButton->interactable);
    // Going down from 3 to 1 checks that stars two and three are emptied again and not only that
    // new ones are filled.
    stars->Select(1);
    EXPECT_EQ(Filled(), (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(RateStarsTest, BelowFourStarsOpensTheFeedbackMailElseTheReviewPage) {
    // This build is a desktop one: its review page is ours, not the phone store's.
    const std::string& review = ServiceSettings::Current().desktopReviewUrl;
    for (int selected = 1; selected <= 5; ++selected) {
        SCOPED_TRACE(selected);
        // Every round starts clean. Without this the 1 left by the previous round would satisfy
        // the rate check, and the links and log lines of earlier rounds would spoil the exact
        // counts.
        engine::PlayerPrefs::SetInt(keys::kRate, 0);
        opener->opened.clear();
        log.lines.clear();
        stars->Select(selected);
        stars->OnSubmit();
        EXPECT_EQ(engine::PlayerPrefs::GetInt(keys::kRate), 1);
        ASSERT_EQ(opener->opened.size(), 1u);
        // The border lies between 3 and 4. A rating of 3 gives a mail body ending in "%3A%203",
        // where the colon and the space are escaped and the digit follows as it is, while 4
        // already gives the review page.
        if (selected < 4) {
            EXPECT_EQ(opener->opened[0], "mailto:support@quillfen.com?subject=Spritzel.io%20Review"
                                         "&body=My%20rate%20for%20this%20game%3A%20" +
                                             std::to_string(selected));
            EXPECT_TRUE(log.With("Rate link").empty());
        } else {
            EXPECT_EQ(opener->opened[0], review);
            // Compares the whole log, so the submit may write this one line and nothing else.
            EXPECT_EQ(log.lines, std::vector<std::string>{"Rate link: " + review});
        }
    }
}

TEST_F(RateStarsTest, APhoneRatesOnTheStoreAndOtherPlatformsOnOurOwnPage) {
    const ServiceSettings& settings = ServiceSettings::Current();
    // The platform is passed in as an argument, so a desktop build can check the phone's choice
    // too.
    EXPECT_EQ(RateStars::ReviewUrl(true), settings.storeReviewUrl);
    EXPECT_EQ(RateStars::ReviewUrl(false), settings.desktopReviewUrl);
    EXPECT_NE(settings.storeReviewUrl, settings.desktopReviewUrl);
}

TEST_F(RateStarsTest, EverySubmitKeepsTheStarsSendsThemAndSaysThankYou) {
    stars->Select(2);
    stars->OnSubmit();
    stars->Select(5);
    stars->OnSubmit();
    // The preference holds only the latest rating, so the 5 replaces the 2, while the analytics
    // below receive both in the order of the submits.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(keys::kRateStars), 5);
    ASSERT_EQ(analytics->events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(analytics->events[i].first, "rated");
        EXPECT_EQ(analytics->events[i].second, (engine::EventParams{{"stars", int64_t{i == 0 ? 2 : 5}}}));
    }
    EXPECT_TRUE(stars->thanks->activeSelf());
}

TEST_F(RateStarsTest, AFailingOpenerChangesNothingForTheGame) {
    opener->SetMode(ServiceMode::Failing);
    stars->Select(2);
    stars->OnSubmit();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(keys::kRate), 1);
    // The recorder notes the request even while it is set to fail, so the size counts attempts and
    // not links that opened.
    EXPECT_EQ(opener->opened.size(), 1u);
}

TEST(RateStarsEscape, EncodesAsAWebFormThenWritesSpacesAsPercent20) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // The cases fix which characters stay as they are. A real plus becomes %2B, so it cannot be
    // mixed up with the plus that form encoding uses for a space. The star is kept, but the tilde
    // and the apostrophe are escaped. The accented letter is two bytes in UTF-8 and gives two
    // escapes, and empty text stays empty.
    for (const Case c : {Case{"Spritzel.io Review", "Spritzel.io%20Review"},
                         Case{"My rate for this game: 3", "My%20rate%20for%20this%20game%3A%203"},
                         Case{"a+b", "a%2Bb"}, Case{"x&y=z?#", "x%26y%3Dz%3F%23"},
                         Case{"-_.*~'", "-_.*%7E%27"}, Case{"caf\xC3\xA9", "caf%C3%A9"}, Case{"", ""}}) {
        EXPECT_EQ(RateStars::MyEscapeURL(c.text), c.escaped) << c.text;
    }
}

} // namespace
