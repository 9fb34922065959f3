// tests/services/AnalyticsControlTest.cpp: the session event at start, event names as the menu builds them,
// the attribution event of each milestone level, and the notification defaults with their override file.
#include "services/AnalyticsControl.h"

#include "engine/offline/offline_services.h"

#include "app/InstallServices.h"
#include "content/MainMenuScene.h"
#include "services/Notifications.h"
#include "services/ServiceSettings.h"
#include "services/ServiceTestKit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A run with the game's services on a data directory and AnalyticsControl plus Notifications started.
struct ServicesRun {
    // Takes the number of AnalyticsControl objects so that a test can put a duplicate in the
    // scene. The services are installed before the scene opens, because the components use them as
    // soon as they start.
    explicit ServicesRun(const std::filesystem::path& dataDir, int analyticsObjects = 1) {
        InstallServices(test.runtime, dataDir, "", nullptr);
        test.Open(1, [analyticsObjects](engine::Scene& scene) {
            for (int i = 0; i < analyticsObjects; ++i) {
                scene.CreateObject("AnalyticsControl").AddComponent<AnalyticsControl>();
            }
            scene.CreateObject("Notifications").AddComponent<Notifications>();
            return true;
        });
        // One frame lets the new components start, so the session event is sent and the
        // notification defaults are registered before the test body goes on.
        test.Frames(1);
    }
    engine::Services& services() { return test.runtime.Get<engine::Services>(); }
    test::TestRuntime test;
};

// Picks the event names of one source out of the JSON-lines log and keeps their order in the file,
// which is why the tests can compare whole vectors. The callers read the log only after the block
// holding their ServicesRun has closed and the run is gone.
std::vector<std::string> Events(const std::filesystem::path& dataDir, std::string_view source) {
    std::vector<std::string> events;
    for (const auto& line : test::ReadJsonLines(dataDir / engine::offline::kEventLogFileName)) {
        if (line["source"] == source) {
            events.push_back(line["event"]);
        }
    }
    return events;
}

TEST(AnalyticsControl, LogsTheSessionOnceAndTheMenusLevelViewsByName) {
    test::TempDir dir;
    {
        ServicesRun run(dir.path(), 2); // a second copy destroys itself before it starts
        AnalyticsControl::LogEvent("level_view_last_" + std::to_string(12));
        AnalyticsControl::LogEvent("level_view_survive_" + std::to_string(7));
    }
    // Comparing the whole list also checks the count: with two objects in the scene, a second
    // session event would make four entries instead of three.
    EXPECT_EQ(Events(dir.path(), "analytics"),
              (std::vector<std::string>{"sessionStarted", "level_view_last_12", "level_view_survive_7"}));
}

TEST(AnalyticsControl, EachMilestoneLevelSendsItsOwnTokenAndNoOtherLevelSendsOne) {
    test::TempDir dir;
    std::vector<std::string> expected;
    {
        ServicesRun run(dir.path());
        // Levels go up one at a time through milestones and ordinary levels alike. An ordinary
        // level that sent a token would add an entry and break the comparison below.
        for (int level = 0; level <= 201; ++level) {
            AnalyticsControl::TrackMilestone(level);
        }
        // The expected tokens follow the order of kMilestoneLevels while the loop above counts
        // upwards, so the comparison holds only as long as that list is in ascending order.
        for (const int level : ServiceSettings::kMilestoneLevels) {
            expected.push_back(ServiceSettings::Current().milestoneTokens.at(level));
        }
    }
    EXPECT_EQ(Events(dir.path(), "attribution"), expected);
    std::vector<std::string> distinct = expected;
    // Sorting puts equal tokens side by side, as std::unique removes only neighbours. It then
    // returns the end iterator only if nothing was removed, that is, if no two levels share a
    // token.
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "every level its own token";
}

TEST(AnalyticsControl, MilestoneTokensComeFromTheSettingsFile) {
    test::TempDir dir;
    test::WriteFile(dir / "services.json", R"({"milestoneTokens": {"10": "abc123"}})");
    {
        ServicesRun run(dir.path());
        // Level 10 is named in the file and sends the file's token, while level 1 is not named and
        // still sends its default. One override must not empty the rest of the table.
        AnalyticsControl::TrackMilestone(10);
        AnalyticsControl::TrackMilestone(1);
    }
    EXPECT_EQ(Events(dir.path(), "attribution"), (std::vector<std::string>{"abc123", "q7k2mx"}));
    // The settings in use are shared by the whole process, so the defaults are put back here.
    // Otherwise a later test in the same process could still see the token written above.
    ServiceSettings::Use(ServiceSettings{});
}

TEST(Notifications, RegistersTheTwoDefaultsAndTheOverrideFileMayChangeThem) {
    struct Case {
        const char* file; // remote-config.json, or none
        int64_t days;
        std::string message;
    };
    // The cases are no file, a good number, a value of the wrong type and broken JSON. In the
    // third the text "five" leaves the days at 2 while the message still changes to "Hi", so
    // fields fall back one by one. In the fourth the unclosed object changes nothing, although its
    // days value could be read.
    for (const Case& c :
         {Case{nullptr, 2, "We miss you! come and play Spritzel.io!"},
          Case{R"({"notification_days": 5})", 5, "We miss you! come and play Spritzel.io!"},
          Case{R"({"notification_days": "five", "notification_message": "Hi"})", 2, "Hi"},
          Case{R"({"notification_days": 5,)", 2, "We miss you! come and play Spritzel.io!"}}) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        test::TempDir dir;
        if (c.file) {
            test::WriteFile(dir / engine::offline::kRemoteConfigFileName, c.file);
        }
        // The capture has to exist before the run, because the line looked for below is logged
        // while the components start.
        test::LogCapture log;
        ServicesRun run(dir.path());
        engine::RemoteConfig& config = run.services().remoteConfig();
        EXPECT_EQ(config.GetInt(Notifications::kDaysKey), c.days);
        EXPECT_EQ(config.GetString(Notifications::kMessageKey), c.message);
        EXPECT_TRUE(
            log.Has("comeback notification: \"" + c.message + "\" after " + std::to_string(c.days) + " days"))
            << "the values in force are logged";
    }
}

// A real run builds the game's own scenes, which create the process-wide objects: the defaults are there
// from the first scene on, and once.
TEST(Notifications, TheGamesFirstSceneRegistersTheDefaults) {
    test::TempDir dir;
    test::TestRuntime test;
    InstallServices(test.runtime, dir.path(), "", nullptr);
    // The test adds no Notifications object itself, so an Instance found after the frame can only
    // come from the scene builder.
    test.Open(0, [](engine::Scene& scene) { return content::BuildMainMenuScene(scene); });
    test.Frames(1);
    ASSERT_NE(Notifications::Instance, nullptr);
    engine::RemoteConfig& config = test.runtime.Get<engine::Services>().remoteConfig();
    EXPECT_EQ(config.GetInt(Notifications::kDaysKey), Notifications::kDefaultDays);
    EXPECT_EQ(config.GetString(Notifications::kMessageKey), Notifications::kDefaultMessage);
}

} // namespace
