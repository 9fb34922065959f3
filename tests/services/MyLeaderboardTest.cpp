// tests/services/MyLeaderboardTest.cpp: sign-in at start and its log line, reports only while signed in, the
// failure switch, the scores a run of knock-outs and wins leaves, and the buttons that open the screen.
#include "services/MyLeaderboard.h"

#include "engine/offline/offline_game_services.h"
#include "engine/prefs.h"
#include "engine/ui.h"

#include "app/InstallServices.h"
#include "game/SavedProgress.h"
#include "services/MusicOnOff.h"
#include "services/ServiceTestKit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using engine::ServiceKind;
using engine::ServiceMode;
using engine::offline::OfflineGameServices;

// Each test calls Start itself instead of relying on SetUp, so it can choose the service mode or
// store preferences before the services exist. Start runs no frames either, which lets a test stop
// before or after the sign-in answer.
class MyLeaderboardTest : public ::testing::Test {
protected:
    // A run with the game's services on `dataDir` (scores in its store file), switched to `mode` from the
    // start, and MyLeaderboard started.
    void Start(ServiceMode mode = ServiceMode::Working) {
        // The mode goes through the settings file because sign-in happens at start, too early for
        // a later SetMode call to affect it. The file must therefore be written before
        // InstallServices. For Failing it reads {"switches": {"gameServices": "failing"}}.
        if (mode != ServiceMode::Working) {
            test::WriteFile(dir / "services.json", std::string(R"({"switches": {"gameServices": ")") +
                                                       std::string(engine::ServiceModeName(mode)) + "\"}}");
        }
        InstallServices(test.runtime, dir.path(), dir / "store.db", nullptr);
        test.Open(1, [](engine::Scene& scene) {
            scene.CreateObject("MyLeaderboard").AddComponent<MyLeaderboard>();
            engine::GameObject& canvas = scene.CreateObject("Canvas");
            canvas.AddComponent<engine::RectTransform>();
            canvas.AddComponent<engine::Canvas>();
            // The name is what the button test uses to find and press this object.
            engine::GameObject& button = engine::CreateUiObject(canvas, "leaderboardButton");
            button.AddComponent<engine::Image>();
            button.AddComponent<engine::Button>();
            button.AddComponent<MusicOnOff>();
            return true;
        });
    }
    engine::Services& services() { return test.runtime.Get<engine::Services>(); }
    // The cast is to a reference, so a different implementation throws std::bad_cast and fails the
    // test instead of handing back a null pointer.
    OfflineGameServices& platform() { return dynamic_cast<OfflineGameServices&>(services().gameServices()); }
    // An empty result means that no score is held under the id, which the tests must be able to
    // tell from a score of 0.
    std::optional<int64_t> Best(const std::string& id) {
        for (const engine::LeaderboardRow& row : platform().Rows()) {
            if (row.id == id) {
                return row.bestScore;
            }
        }
        return std::nullopt;
    }
    // The knock-out bookkeeping's part: the lifetime count goes up by one and is reported.
    void KnockOut() {
        // Reports the running total and not an increase of one, since the leaderboard keeps a best
        // score and does not add scores up.
        const int total = engine::PlayerPrefs::GetInt(keys::kKillCountForLeaderboard) + 1;
        engine::PlayerPrefs::SetInt(keys::kKillCountForLeaderboard, total);
        MyLeaderboard::ReportScore(total, MyLeaderboard::KillsLeaderboardId());
    }

    // Members are destroyed in reverse order, so the runtime goes first, while the log capture and
    // the directory with the store file still exist.
    test::TempDir dir;
    test::LogCapture log;
    test::TestRuntime test;
};

TEST_F(MyLeaderboardTest, SignsInAtStartAndLogsTheResult) {
    struct Case {
        ServiceMode mode;
        const char* line;
    };
    // Each mode gets its own directory, log capture and runtime instead of the fixture's, so no
    // settings file, stored score or log line carries over to the next case.
    for (const Case c :
         {Case{ServiceMode::Working, "Login Sucess"}, Case{ServiceMode::Unavailable, "Login failed"},
          Case{ServiceMode::Failing, "Login failed"}}) {
        SCOPED_TRACE(c.line);
        test::TempDir own;
        test::LogCapture lines;
        test::TestRuntime run;
        if (c.mode != ServiceMode::Working) {
            test::WriteFile(own / "services.json", std::string(R"({"switches": {"gameServices": ")") +
                                                       std::string(engine::ServiceModeName(c.mode)) + "\"}}");
        }
        InstallServices(run.runtime, own.path(), own / "store.db", nullptr);
        run.Open(1, [](engine::Scene& scene) {
            scene.CreateObject("MyLeaderboard").AddComponent<MyLeaderboard>();
            return true;
        });
        // The first frame sends the sign-in request and the second brings its answer.
        run.Frames(2);
        EXPECT_EQ(lines.Count(c.line), 1);
        // Together with the check above, a sum of 1 means that the opposite result was logged zero
        // times.
        EXPECT_EQ(lines.Count("Login Sucess") + lines.Count("Login failed"), 1);
    }
}

TEST_F(MyLeaderboardTest, ReportsOnlyOnceSignedInAndDropsWhatCameBefore) {
    Start();
    test.Frames(1); // Start asks to sign in; the answer comes next frame
    MyLeaderboard::ReportScore(3, MyLeaderboard::KillsLeaderboardId());
    // This frame brings the sign-in answer. The report of 3 was made before it, so it must leave
    // no trace even though the sign-in then succeeds.
    test.Frames(1);
    EXPECT_TRUE(log.With("Update Score").empty()) << "not signed in yet: dropped, nothing logged";
    ASSERT_TRUE(log.Has("Login Sucess"));
    MyLeaderboard::ReportScore(4, MyLeaderboard::KillsLeaderboardId());
    test.Frames(1);
    // The count is what shows that the early report was dropped and not just delayed. The best
    // score could not tell, because 4 would beat a late 3 anyway.
    EXPECT_EQ(log.Count("Update Score Success"), 1);
    EXPECT_EQ(Best(MyLeaderboard::KillsLeaderboardId()), 4);
}

TEST_F(MyLeaderboardTest, AFailedSignInDropsEveryLaterReportSilently) {
    Start(ServiceMode::Failing);
    test.Frames(2);
    ASSERT_TRUE(log.Has("Login failed"));
    // The service works again before the report is made, so the silence below comes from the
    // failed sign-in that MyLeaderboard remembers and not from a service that still fails.
    services().SetMode(ServiceKind::GameServices, ServiceMode::Working);
    MyLeaderboard::ReportScore(10, MyLeaderboard::KillsLeaderboardId());
    test.Frames(2);
    EXPECT_TRUE(log.With("Update Score").empty());
    EXPECT_EQ(Best(MyLeaderboard::KillsLeaderboardId()), std::nullopt);
}

TEST_F(MyLeaderboardTest, TheFailingSwitchLogsUpdateScoreFail) {
    Start();
    test.Frames(2);
    // Switched only after the two frames in which sign-in succeeds, so the report passes the
    // signed-in check and reaches a service that then refuses it.
    services().SetMode(ServiceKind::GameServices, ServiceMode::Failing);
    MyLeaderboard::ReportScore(12, MyLeaderboard::LevelsLeaderboardId());
    test.Frames(1);
    EXPECT_EQ(log.Count("Update Score Fail"), 1);
    EXPECT_EQ(Best(MyLeaderboard::LevelsLeaderboardId()), std::nullopt);
}

TEST_F(MyLeaderboardTest, KnockOutsAndWinsLeaveTheirBestScoresInTheStoreFile) {
    // An earlier total of 40 keeps the lifetime count apart from the number of knock-outs in this
    // run: the three reports are 41, 42 and 43, and 43 stays as the best.
    engine::PlayerPrefs::SetInt(keys::kKillCountForLeaderboard, 40);
    Start();
    test.Frames(2);
    for (int i = 0; i < 3; ++i) {
        KnockOut();
        // The answer to a report arrives with a later frame, so one is run after each. Three
        // knock-outs and one level report give the four success lines counted below.
        test.Frames(1);
    }
    MyLeaderboard::ReportScore(12, MyLeaderboard::LevelsLeaderboardId());
    test.Frames(1);
    EXPECT_EQ(log.Count("Update Score Success"), 4);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(keys::kKillCountForLeaderboard), 43);
    EXPECT_EQ(Best(MyLeaderboard::KillsLeaderboardId()), 43);
    // Writes the scores out now, because the first runtime is still alive when the second one
    // opens the same store file.
    services().Flush();

    test::TestRuntime next;
    InstallServices(next.runtime, dir.path(), dir / "store.db", nullptr);
    // Read through a second installation, so the rows come from the store file and not from the
    // memory of the run that reported them.
    auto& stored = dynamic_cast<OfflineGameServices&>(next.runtime.Get<engine::Services>().gameServices());
    std::vector<std::pair<std::string, std::optional<int64_t>>> rows;
    for (const engine::LeaderboardRow& row : stored.Rows()) {
        rows.emplace_back(row.id, row.bestScore);
    }
    // The vectors are compared in order, so the knock-out row has to come before the level row as
    // well as hold the right score.
    EXPECT_EQ(rows,
              (std::vector<std::pair<std::string, std::optional<int64_t>>>{
                  {MyLeaderboard::KillsLeaderboardId(), 43}, {MyLeaderboard::LevelsLeaderboardId(), 12}}))
        << "by id: no MyLeaderboard declared their titles in this run";
}

TEST_F(MyLeaderboardTest, TheMenuButtonOpensTheScreenOfBothLeaderboards) {
    Start();
    // After a single frame the sign-in has been asked for but not yet answered, so the screen has
    // to open without waiting for it.
    test.Frames(1);
    ASSERT_EQ(test.runtime.Get<engine::UiSystem>().PressButton("leaderboardButton"),
              engine::PressResult::Clicked);
    EXPECT_TRUE(platform().screenShown());
    const auto rows = platform().Rows();
    // An assertion and not an expectation, because the lines below index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "Knock-outs");
    EXPECT_EQ(rows[1].title, "Highest level won");
}

TEST_F(MyLeaderboardTest, ASecondCopyDestroysItself) {
    Start();
    test.Frames(1);
    // Remembered before the scene change, so the check below proves that the same object lives on
    // and not that a new one took its place.
    MyLeaderboard* first = MyLeaderboard::Instance;
    test.runtime.RegisterScene(2, "arena", [](engine::Scene& scene) {
        scene.CreateObject("copy").AddComponent<MyLeaderboard>();
        return true;
    });
    test.runtime.LoadScene(2);
    // Two frames give the first object its sign-in answer and would also give the copy time to ask
    // and be answered, so a second "Login Sucess" line would show up in the count.
    test.Frames(2);
    EXPECT_EQ(MyLeaderboard::Instance, first);
    EXPECT_EQ(test.scene().Find("copy"), nullptr);
    EXPECT_EQ(log.Count("Login Sucess"), 1) << "only the first signs in";
}

} // namespace
