// tests/engine/ServicesEventLogTest.cpp: analytics, attribution and app events as JSON lines: the fields of a
// line, one session per run, rotation at the size limit, nothing lost at exit, the modes and disk errors.
#include "engine/offline/event_log.h"
#include "engine/services.h"

#include "services/ServiceTestKit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using engine::ServiceKind;
using engine::ServiceMode;
using engine::offline::EventLogFile;

// One run of the game writing its events to dataDir. Destroying it stands for a normal exit, so
// the tests wrap it in a block and read the file only after the block has closed.
struct EventRun {
    // The default limit of 1 MiB is large enough for the tests that are not about rotation to find
    // all their lines in the one current file, 500 events included.
    explicit EventRun(const std::filesystem::path& dataDir, uintmax_t rotateBytes = 1024 * 1024,
                      int kept = 3) {
        engine::offline::OfflineSettings settings;
        settings.dataDir = dataDir;
        settings.eventLogRotateBytes = rotateBytes;
        settings.eventLogKeptFiles = kept;
        services = &test::InstallOffline(test.runtime, settings);
    }
    test::TestRuntime test;
    // Set in the constructor body from the reference that InstallOffline returns, and never
    // deleted here. It is of use only while the runtime above is alive.
    engine::Services* services = nullptr;
};

TEST(OfflineEvents, EachEventIsOneLineWithItsNameSourceTimeAndTheRunsSession) {
    test::TempDir dir;
    std::string otherSession;
    {
        EventRun run(dir.path());
        run.services->analytics().LogEvent("sessionStarted");
        run.services->analytics().LogEvent("level_view_last_12");
        run.services->attribution().TrackEvent("q7k2mx");
        run.services->analytics().LogEvent("quote \" and\nnewline");
        run.services->Flush();
    }
    {
        // Opens the same folder again, so its line must be added after the four of the first run
        // and must not replace them. This run does not call Flush and relies on its destructor to
        // write.
        EventRun second(dir.path());
        second.services->analytics().LogEvent("sessionStarted");
    }
    const auto lines = test::ReadJsonLines(dir / engine::offline::kEventLogFileName);
    ASSERT_EQ(lines.size(), 5u);
    struct Expected {
        const char* event;
        const char* source;
    };
    const Expected expected[] = {{"sessionStarted", "analytics"},
                                 {"level_view_last_12", "analytics"},
                                 {"q7k2mx", "attribution"},
                                 {"quote \" and\nnewline", "analytics"},
                                 {"sessionStarted", "analytics"}};
    // A time such as 2025-03-01T18:04:09.123Z matches: three digits of milliseconds and a Z for
    // UTC. regex_match needs the whole string to fit, so trailing text fails.
    const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    const std::regex session("[0-9a-f]{16}");
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]["event"], expected[i].event);
        EXPECT_EQ(lines[i]["source"], expected[i].source);
        EXPECT_TRUE(std::regex_match(lines[i]["time"].get<std::string>(), utc)) << lines[i]["time"];
        EXPECT_TRUE(std::regex_match(lines[i]["session"].get<std::string>(), session));
    }
    EXPECT_EQ(lines[0]["session"], lines[3]["session"]) << "one session per run";
    EXPECT_NE(lines[0]["session"], lines[4]["session"]) << "a new run, a new session";
}

TEST(OfflineEvents, EverythingLoggedBeforeANormalExitIsWritten) {
    test::TempDir dir;
    {
        EventRun run(dir.path());
        // There is no Flush and no frame after the loop, so events still waiting when the run is
        // destroyed have to be written by the shutdown itself.
        for (int i = 0; i < 500; ++i) {
            run.services->analytics().LogEvent("event_" + std::to_string(i));
        }
    }
    const auto lines = test::ReadJsonLines(dir / engine::offline::kEventLogFileName);
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_EQ(lines.back()["event"], "event_499");
}

TEST(OfflineEvents, TheFileRotatesAtItsLimitKeepingTheNewestFiles) {
    test::TempDir dir;
    constexpr uintmax_t kLimit = 400;
    {
        // The current file and two old ones hold at most 3 * 400 = 1200 bytes. The 24 characters
        // of time and 16 of session alone bring 40 lines to 1600 bytes, so the oldest events must
        // be dropped, whatever the exact length of a line.
        EventRun run(dir.path(), kLimit, 2);
        for (int i = 0; i < 40; ++i) {
            run.services->analytics().LogEvent("event_" + std::to_string(i));
        }
    }
    const auto file = dir / engine::offline::kEventLogFileName;
    ASSERT_TRUE(std::filesystem::exists(EventLogFile::RotatedName(file, 2)));
    EXPECT_FALSE(std::filesystem::exists(EventLogFile::RotatedName(file, 3)))
        << "only two old files are kept";
    std::vector<nlohmann::json> all;
    // Goes from oldest to newest, as a higher number means an older file. Joined in this order the
    // events must count up without a gap, also where one file ends and the next begins.
    for (const auto& part : {EventLogFile::RotatedName(file, 2), EventLogFile::RotatedName(file, 1), file}) {
        EXPECT_LE(std::filesystem::file_size(part), kLimit) << part;
        const auto lines = test::ReadJsonLines(part);
        EXPECT_FALSE(lines.empty()) << part;
        all.insert(all.end(), lines.begin(), lines.end());
    }
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back()["event"], "event_39");
    // The first event left depends on the length of a line, so it is read from the file and not
    // fixed here. substr(6) cuts off "event_": from "event_31" it leaves 31, and the entry at
    // index 8 must then be event_39.
    const int first = std::stoi(all.front()["event"].get<std::string>().substr(6));
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]["event"], "event_" + std::to_string(first + static_cast<int>(i)))
            << "in order, none missing";
    }
}

TEST(OfflineEvents, SwitchedOffProvidersWriteNothingAndSaySoInTheLog) {
    struct Case {
        ServiceMode mode;
        int logLines; // for three events
    };
    // An unavailable provider reports itself once, however many events follow, while a failing one
    // reports each event: three analytics events give one line or three. The single attribution
    // event gives one line in both modes.
    for (const Case c : {Case{ServiceMode::Unavailable, 1}, Case{ServiceMode::Failing, 3}}) {
        SCOPED_TRACE(engine::ServiceModeName(c.mode));
        test::TempDir dir;
        // Declared outside the inner block so that it also catches what is logged while the run
        // shuts down.
        test::LogCapture log;
        {
            EventRun run(dir.path());
            run.services->SetMode(ServiceKind::Analytics, c.mode);
            run.services->SetMode(ServiceKind::Attribution, c.mode);
            for (int i = 0; i < 3; ++i) {
                run.services->analytics().LogEvent("sessionStarted");
            }
            run.services->attribution().TrackEvent("q7k2mx");
        }
        EXPECT_TRUE(test::ReadJsonLines(dir / engine::offline::kEventLogFileName).empty());
        EXPECT_EQ(log.With("analytics: ").size(), static_cast<size_t>(c.logLines));
        EXPECT_EQ(log.With("attribution: ").size(), 1u);
    }
}

TEST(OfflineEvents, ADiskErrorIsLoggedOnceAndNeverStopsTheGame) {
    test::TempDir dir;
    // A folder of the same name makes opening the log fail without relying on file permissions,
    // which a privileged user could bypass.
    std::filesystem::create_directory(dir /
                                      engine::offline::kEventLogFileName); // a folder where the file goes
    test::LogCapture log;
    EventRun run(dir.path());
    for (int i = 0; i < 5; ++i) {
        run.services->analytics().LogEvent("sessionStarted");
    }
    run.services->Flush();
    // Five events and a flush all meet the same error, yet only the first failure may be logged,
    // or a broken disk would flood the log.
    EXPECT_EQ(log.With("events: cannot open").size(), 1u);
}

TEST(OfflineEvents, AppEventsInitialiseAtTheNextFrameAndOnlyThenReportActivations) {
    test::TempDir dir;
    test::LogCapture log;
    {
        EventRun run(dir.path());
        engine::AppEvents& app = run.services->appEvents();
        app.ActivateApp();
        EXPECT_TRUE(log.Has("app events: activation dropped: not initialised"));
        int done = 0;
        // The callback reports an activation itself, so the provider must already count as
        // initialised when it calls back; otherwise this activation would be dropped too.
        app.Initialize([&] {
            ++done;
            app.ActivateApp();
        });
        // Initialize returns before the work is done, so the state cannot change, nor the callback
        // run, inside the call.
        EXPECT_FALSE(app.IsInitialized());
        run.test.Frames(1);
        EXPECT_TRUE(app.IsInitialized());
        EXPECT_EQ(done, 1);
        app.ActivateApp();
    }
    const auto lines = test::ReadJsonLines(dir / engine::offline::kEventLogFileName);
    // ActivateApp was called three times: the first was dropped, the one in the callback and the
    // one after the frame were kept.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "activate_app");
    EXPECT_EQ(lines[0]["source"], "appEvents");
}

TEST(OfflineEvents, AppEventsThatAreSwitchedOffNeverInitialise) {
    for (const ServiceMode mode : {ServiceMode::Unavailable, ServiceMode::Failing}) {
        SCOPED_TRACE(engine::ServiceModeName(mode));
        test::TestRuntime test;
        engine::Services& services = test.runtime.Get<engine::Services>();
        services.SetMode(ServiceKind::AppEvents, mode);
        int done = 0;
        services.appEvents().Initialize([&] { ++done; });
        // Three frames are more than the single one a working provider needs, so an answer that is
        // merely late would still be noticed. The callback is not called at all in these modes,
        // not even to report the failure.
        test.Frames(3);
        EXPECT_EQ(done, 0);
        EXPECT_FALSE(services.appEvents().IsInitialized());
    }
}

} // namespace
