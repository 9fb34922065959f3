// tests/services/ServiceSettingsTest.cpp: the settings file: every field's form, a bad file ignored whole
// with each problem named, and the defaults meeting the forms the file demands.
#include "services/ServiceSettings.h"

#include "services/ServiceTestKit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::ServiceKind;
using engine::ServiceMode;

// The defaults, written as a file, pass the file's own checks.
TEST(ServiceSettings, TheDefaultsHaveTheFormsTheFileDemands) {
    // Writes the defaults out as JSON and parses them back, so a default changed to a form that
    // Parse refuses fails here and not only when someone copies it into a settings file.
    const ServiceSettings defaults;
    nlohmann::json file = {{"androidAppKey", defaults.androidAppKey},
                           {"iosAppKey", defaults.iosAppKey},
                           {"killsLeaderboardId", defaults.killsLeaderboardId},
                           {"levelsLeaderboardId", defaults.levelsLeaderboardId},
                           {"supportEmail", defaults.supportEmail},
                           {"storeReviewUrl", defaults.storeReviewUrl},
                           {"desktopReviewUrl", defaults.desktopReviewUrl},
                           {"rewardedClipSeconds", defaults.rewardedClipSeconds},
                           {"rewardName", defaults.rewardName}};
    // JSON object keys are text, so the level numbers are converted. The first assignment creates
    // the milestoneTokens object.
    for (const auto& [level, token] : defaults.milestoneTokens) {
        file["milestoneTokens"][std::to_string(level)] = token;
    }
    ServiceSettings parsed;
    // Compared with an empty list instead of calling empty(), so that a failure prints the
    // problems found.
    EXPECT_EQ(ServiceSettings::Parse(file.dump(), parsed), std::vector<std::string>{});
    // Parse refuses levels that are not milestones and a map holds each level once, so equal sizes
    // mean that no milestone lacks a default token.
    EXPECT_EQ(defaults.milestoneTokens.size(), ServiceSettings::kMilestoneLevels.size());
}

TEST(ServiceSettings, AValidFileOverridesWhatItNames) {
    ServiceSettings settings;
    // Parse writes into an object that already holds the defaults, so whatever the text does not
    // name keeps its default, as the unchanged iOS key shows.
    const auto problems = ServiceSettings::Parse(R"({"androidAppKey": "0a1b2c3d", "rewardedClipSeconds": 1.5,
        "killsLeaderboardId": "ABCDEFGHIJ12345678", "milestoneTokens": {"200": "zz99zz"},
        "switches": {"ads": "unavailable", "vibration": "failing"}})",
                                                 settings);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(settings.androidAppKey, "0a1b2c3d");
    EXPECT_EQ(settings.iosAppKey, ServiceSettings{}.iosAppKey);
    EXPECT_FLOAT_EQ(settings.rewardedClipSeconds, 1.5f);
    EXPECT_EQ(settings.killsLeaderboardId, "ABCDEFGHIJ12345678");
    EXPECT_EQ(settings.milestoneTokens.at(200), "zz99zz");
    // Tokens are merged level by level: the file replaces the one for 200, and the one for 1
    // stays.
    EXPECT_EQ(settings.milestoneTokens.at(1), "q7k2mx");
    EXPECT_EQ(settings.Switch(ServiceKind::Ads), ServiceMode::Unavailable);
    EXPECT_EQ(settings.Switch(ServiceKind::Vibration), ServiceMode::Failing);
    // A service that the file does not list counts as working, even when other switches are set.
    EXPECT_EQ(settings.Switch(ServiceKind::Analytics), ServiceMode::Working);
}

TEST(ServiceSettings, EachBadFieldIsNamedWithItsProblem) {
    struct Case {
        const char* text;
        const char* problem;
    };
    // Each text breaks a single rule, so a failure points to one check. The two leaderboard ids
    // come at the same rule from different sides: the first has 17 characters instead of 18, and
    // the second has 18 but one of them is a hyphen. The last two cases fail before any field is
    // looked at, so their problem is listed under (file).
    for (const Case c : {
             Case{R"({"androidAppKey": "8F3C2A91"})",
                  "androidAppKey: must be 8 lowercase hex digits, got \"8F3C2A91\""},
             Case{R"({"iosAppKey": 12345678})", "iosAppKey: must be 8 lowercase hex digits, got 12345678"},
             Case{R"({"levelsLeaderboardId": "CgkIsPzLqZ0YEAIQA"})",
                  "levelsLeaderboardId: must be 18 letters or digits"},
             Case{R"({"killsLeaderboardId": "CgkIsPzLqZ0YEAIQ-Q"})",
                  "killsLeaderboardId: must be 18 letters or digits"},
             Case{R"({"milestoneTokens": {"6": "abcdef"}})", "milestoneTokens.6: is not a milestone level"},
             Case{R"({"milestoneTokens": {"5": "abc"}})", "milestoneTokens.5: must be 6 letters or digits"},
             Case{R"({"supportEmail": "help@x.com?cc=all@x.com"})",
                  "supportEmail: must be an e-mail address"},
             Case{R"({"supportEmail": "no-at-sign"})", "supportEmail: must be an e-mail address"},
             Case{R"({"storeReviewUrl": "http://store.test/app"})",
                  "storeReviewUrl: must be an https:// address"},
             Case{R"({"storeReviewUrl": "https://store.test/a b"})",
                  "storeReviewUrl: must be an https:// address"},
             Case{R"({"desktopReviewUrl": "javascript:void"})",
                  "desktopReviewUrl: must be an https:// address"},
             Case{R"({"rewardedClipSeconds": 0})",
                  "rewardedClipSeconds: must be a number of seconds from 0.5 to 60"},
             Case{R"({"rewardName": "two words"})", "rewardName: must be 1 to 64 letters, digits or _"},
             Case{R"({"switches": {"ads": "off"}})",
                  "switches.ads: must be \"working\", \"unavailable\" or \"failing\""},
             Case{R"({"switches": {"music": "failing"}})", "switches.music: is not a service"},
             Case{R"({"adsKey": "8f3c2a91"})", "adsKey: is not a setting"},
             Case{R"(["not", "an", "object"])", "(file): must be an object of settings"},
             Case{R"({"androidAppKey": )", "(file): not valid JSON"},
         }) {
        SCOPED_TRACE(c.text);
        ServiceSettings settings;
        const auto problems = ServiceSettings::Parse(c.text, settings);
        // Exactly one problem also means that a bad field raises no follow-up complaints. It has
        // to be an assertion because the next line reads the first element.
        ASSERT_EQ(problems.size(), 1u);
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test. The message may go on after the expected part, for instance with the value
        // that was found.
        EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    }
}

TEST(ServiceSettings, ABadFileIsLoggedWithItsPathAndIgnoredWhole) {
    test::TempDir dir;
    const auto file = dir / ServiceSettings::kFileName;
    // One good field stands beside two bad ones, to show that checking goes on after the first
    // problem and that the good value is dropped with the rest.
    test::WriteFile(file, R"({"androidAppKey": "0a1b2c3d", "iosAppKey": "nope", "rewardName": ""})");
    test::LogCapture log;
    const ServiceSettings settings = ServiceSettings::Load(file);
    EXPECT_EQ(settings.androidAppKey, ServiceSettings{}.androidAppKey) << "the good field is not used either";
    // Each problem has its own line beginning with the path of the file, and one more line says
    // that the file was ignored.
    EXPECT_EQ(log.With(file.string() + ": iosAppKey: ").size(), 1u);
    EXPECT_EQ(log.With(file.string() + ": rewardName: ").size(), 1u);
    EXPECT_EQ(log.With(file.string() + ": ignored").size(), 1u);
}

TEST(ServiceSettings, AMissingFileGivesTheDefaultsQuietly) {
    test::TempDir dir;
    test::LogCapture log;
    // Nothing was written to the fresh directory, so the path leads to no file. The settings file
    // is optional, so this case must log nothing, unlike a file that exists but is bad.
    const ServiceSettings settings = ServiceSettings::Load(dir / ServiceSettings::kFileName);
    EXPECT_EQ(settings.storeReviewUrl, ServiceSettings{}.storeReviewUrl);
    EXPECT_TRUE(log.lines.empty());
}

} // namespace
