// tests/engine/ServicesLeaderboardTest.cpp: the offline leaderboards: sign-in by mode, reports only while
// signed in and working, the best score per board kept in the store file across openings (beside the
// preferences), ids that look like SQL, the run history, and the leaderboards screen.
#include "engine/offline/offline_game_services.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "engine/ui.h"

#include "services/ServiceTestKit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::ServiceKind;
using engine::ServiceMode;
using engine::offline::OfflineGameServices;

// A runtime whose game services keep their table in `store`.
struct Platform {
    explicit Platform(const std::filesystem::path& store) {
        // The scene is opened before the services are installed, and the leaderboards screen later
        // puts its objects into it, where the tests look them up by name.
        test.Open(1, [](engine::Scene&) { return true; });
        engine::offline::OfflineSettings settings;
        settings.storeFile = store;
        services = &test::InstallOffline(test.runtime, settings);
    }
    engine::GameServices& games() { return services->gameServices(); }
    // The cast to a reference throws std::bad_cast if another provider is installed, so a wrong
    // set-up fails the test and does not give a null pointer.
    OfflineGameServices& offline() { return dynamic_cast<OfflineGameServices&>(games()); }
    // Asks and waits for the answer (one frame).
    std::optional<bool> SignIn() {
        // Stays empty when no answer comes, which keeps silence apart from a refusal. The callback
        // writes to this local, so it has to run within the one frame below.
        std::optional<bool> result;
        games().Authenticate([&](bool ok) { result = ok; });
        test.Frames(1);
        return result;
    }
    std::optional<bool> Report(int64_t score, std::string_view id) {
        std::optional<bool> result;
        // Same pattern as SignIn: the answer arrives in the frame that follows, and an empty
        // result means that there was none.
        games().ReportScore(score, id, [&](bool ok) { result = ok; });
        test.Frames(1);
        return result;
    }
    // Empty both for a board that has no row and for a declared board without a score yet, so a
    // test that must tell these apart has to look at Rows() itself.
    std::optional<int64_t> Best(std::string_view id) {
        for (const engine::LeaderboardRow& row : offline().Rows()) {
            if (row.id == id) {
                return row.bestScore;
            }
        }
        return std::nullopt;
    }

    test::TestRuntime test;
    engine::Services* services = nullptr;
};

constexpr const char* kKills = "CgkIsPzLqZ0YEAIQAQ";
constexpr const char* kLevels = "CgkIsPzLqZ0YEAIQAg";

TEST(OfflineLeaderboards, SignInSucceedsOnlyWhileWorkingAndAnswersAtTheNextFrame) {
    struct Case {
        ServiceMode mode;
        bool signedIn;
    };
    test::TempDir dir;
    // The cases share one store file but each has its own Platform. The first signs in, and the
    // next two must still start signed out, so the sign-in state is not carried over by the file.
    for (const Case c : {Case{ServiceMode::Working, true}, Case{ServiceMode::Unavailable, false},
                         Case{ServiceMode::Failing, false}}) {
        SCOPED_TRACE(engine::ServiceModeName(c.mode));
        Platform platform(dir / "store.db");
        platform.services->SetMode(ServiceKind::GameServices, c.mode);
        std::optional<bool> result;
        platform.games().Authenticate([&](bool ok) { result = ok; });
        EXPECT_FALSE(result.has_value()) << "never inside the call";
        platform.test.Frames(1);
        // Comparing an optional with a bool also catches a missing answer: an empty optional
        // equals neither true nor false.
        EXPECT_EQ(result, c.signedIn);
        EXPECT_EQ(platform.games().IsAuthenticated(), c.signedIn);
    }
}

TEST(OfflineLeaderboards, KeepsTheBestScorePerBoardWithItsTimeAcrossOpenings) {
    test::TempDir dir;
    {
        Platform platform(dir / "store.db");
        ASSERT_EQ(platform.SignIn(), true);
        EXPECT_EQ(platform.Report(41, kKills), true);
        EXPECT_EQ(platform.Report(43, kKills), true);
        EXPECT_EQ(platform.Report(5, kLevels), true);
        // The reports for this board are 41, 43 and then 42. The last is answered with true
        // although it changes nothing, so true means that the report was accepted, not that it set
        // a new best.
        EXPECT_EQ(platform.Report(42, kKills), true) << "a lower score is taken, and kept out";
        EXPECT_EQ(platform.Best(kKills), 43);
    }
    Platform reopened(dir / "store.db");
    // Reading the stored bests needs no sign-in; only the reports further down do.
    EXPECT_EQ(reopened.Best(kKills), 43);
    EXPECT_EQ(reopened.Best(kLevels), 5);
    for (const engine::LeaderboardRow& row : reopened.offline().Rows()) {
        // Compares the length alone, 16 characters for date, hour and minute, as the actual time
        // differs from run to run.
        EXPECT_EQ(row.achievedAt.size(), std::string("2025-03-01 18:04").size()) << row.id;
    }
    ASSERT_EQ(reopened.SignIn(), true);
    EXPECT_EQ(reopened.Report(6, kLevels), true);
    // The second Platform is still open when the third one reads the file, so the write must be
    // finished by a flush; here no destructor does it.
    reopened.services->Flush();
    Platform third(dir / "store.db");
    EXPECT_EQ(third.Best(kLevels), 6);
}

// Reports wait for the worker in slots that are reused from write to write: more of them than the slots
// made ahead, in one frame and with the game closed at once, must still each store its own board's best,
// with no slot's earlier board or score written in its place.
TEST(OfflineLeaderboards, EveryReportOfAFrameIsStoredAsItsOwnEvenWhenTheGameClosesAtOnce) {
    struct Case {
        std::string id;
        std::vector<int64_t> scores; // reported in this order
        int64_t best;
    };
    // The best score comes last for some boards, first for board-4 and in the middle for board-5,
    // so neither keeping the first report nor keeping the last would pass. One batch makes 14
    // reports.
    const std::vector<Case> cases = {
        {kKills, {3, 9, 4, 12}, 12}, {kLevels, {7}, 7},           {"board-3", {1, 2, 3}, 3},
        {"board-4", {30, 10}, 30},   {"board-5", {5, 50, 6}, 50}, {"board-6", {8}, 8},
    };
    test::TempDir dir;
    {
        Platform platform(dir / "store.db");
        platform.games().DeclareLeaderboard({kKills, "Knock-outs"}); // its first best was made ahead
        ASSERT_EQ(platform.SignIn(), true);
        // The second batch goes the other way round, so that a reused slot last held another board.
        for (const int batch : {0, 1}) {
            // Each step reports one score for each board that still has one, so the boards are
            // interleaved and reports that follow each other are mostly for different boards.
            for (size_t step = 0; step < 4; ++step) {
                for (size_t i = 0; i < cases.size(); ++i) {
                    const Case& c = cases[batch == 0 ? i : cases.size() - 1 - i];
                    if (step < c.scores.size()) {
                        // The second batch adds 100 to each score, so it beats the first
                        // everywhere: kKills goes from 12 to 112, which is the c.best + 100
                        // checked below. The null callback shows that a report may be made without
                        // asking for the answer.
                        platform.games().ReportScore(c.scores[step] + batch * 100, c.id, nullptr);
                    }
                }
            }
            if (batch == 0) {
                platform.services->Flush(); // every slot written and free for the next batch
            }
        }
    } // closed in the frame of the second batch: no frame or flush has run since
    Platform reopened(dir / "store.db");
    for (const Case& c : cases) {
        // A value without the extra 100 would mean that the second batch was lost at closing, and
        // another board's value that a slot kept its old contents.
        EXPECT_EQ(reopened.Best(c.id), c.best + 100) << c.id;
    }
}

TEST(OfflineLeaderboards, ShareTheStoreFileWithThePreferences) {
    test::TempDir dir;
    {
        // The preferences stay open while the Platform opens and writes the same file, so the two
        // have to share it at the same time and not just one after the other.
        auto prefs = engine::PrefStore::Open(dir / "store.db");
        prefs->SetInt("killCountForLeaderboard", 12);
        ASSERT_TRUE(prefs->Save());
        Platform platform(dir / "store.db");
        ASSERT_EQ(platform.SignIn(), true);
        EXPECT_EQ(platform.Report(12, kKills), true);
        // Finishes the score's write before the preferences save again, so the file is written by
        // one, then the other, then the first once more.
        platform.services->Flush();
        prefs->SetInt("killCountForLeaderboard", 13);
        EXPECT_TRUE(prefs->Save()) << "both write the same file";
    }
    auto prefs = engine::PrefStore::Open(dir / "store.db");
    EXPECT_EQ(prefs->GetInt("killCountForLeaderboard"), 13);
    EXPECT_EQ(Platform(dir / "store.db").Best(kKills), 12);
}

TEST(OfflineLeaderboards, AReportFailsUnlessSignedInAndWorkingAndStoresNothing) {
    struct Case {
        const char* name;
        bool signIn;
        ServiceMode modeAfterSignIn;
        std::string id;
    };
    // The modes are switched only after a successful sign-in, so those cases fail because of the
    // mode and not because nobody is signed in. The last case is signed in and working, which
    // leaves the missing id as the only reason.
    for (const Case& c : {Case{"not signed in", false, ServiceMode::Working, kKills},
                          Case{"failing", true, ServiceMode::Failing, kKills},
                          Case{"unavailable", true, ServiceMode::Unavailable, kKills},
                          Case{"no id", true, ServiceMode::Working, ""}}) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        {
            Platform platform(dir / "store.db");
            if (c.signIn) {
                ASSERT_EQ(platform.SignIn(), true);
            }
            platform.services->SetMode(ServiceKind::GameServices, c.modeAfterSignIn);
            EXPECT_EQ(platform.Report(7, c.id), false);
            EXPECT_EQ(platform.Best(c.id), std::nullopt);
            platform.services->Flush();
        }
        // The file is opened anew because the check above sees only the rows of the running game;
        // a refused report must not have reached the store either.
        EXPECT_EQ(Platform(dir / "store.db").Best(c.id), std::nullopt);
    }
}

TEST(OfflineLeaderboards, AnIdIsDataNeverSql) {
    // The quote would end a string literal if the id were pasted into the statement, and the rest
    // would then drop the table. Bound as a value it is just an unusual name.
    const std::string hostile = "x'); DROP TABLE leaderboard_scores; --";
    test::TempDir dir;
    {
        Platform platform(dir / "store.db");
        ASSERT_EQ(platform.SignIn(), true);
        EXPECT_EQ(platform.Report(9, kKills), true);
        EXPECT_EQ(platform.Report(3, hostile), true);
        platform.services->Flush();
    }
    Platform reopened(dir / "store.db");
    // The earlier score must survive beside the new one, which shows that the table was not
    // dropped and made again.
    EXPECT_EQ(reopened.Best(kKills), 9);
    EXPECT_EQ(reopened.Best(hostile), 3);
}

TEST(OfflineLeaderboards, TheScreenListsDeclaredBoardsFirstWithTheirTitlesAndCloses) {
    test::TempDir dir;
    Platform platform(dir / "store.db");
    ASSERT_EQ(platform.SignIn(), true);
    EXPECT_EQ(platform.Report(4, "otherBoard"), true);
    EXPECT_EQ(platform.Report(20, kKills), true);
    // Both boards are declared after the reports, and in the opposite order to their scores'
    // arrival. The rows follow the order of declaration, and kKills still shows the 20 that was
    // reported before it had a title.
    platform.games().DeclareLeaderboard({kLevels, "Highest level won"});
    platform.games().DeclareLeaderboard({kKills, "Knock-outs"});

    const auto rows = platform.offline().Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, "Highest level won");
    // A declared board is listed even without a score; its best is then empty rather than 0, and
    // its time is an empty string.
    EXPECT_EQ(rows[0].bestScore, std::nullopt);
    EXPECT_EQ(rows[0].achievedAt, "");
    EXPECT_EQ(rows[1].title, "Knock-outs");
    EXPECT_EQ(rows[1].bestScore, 20);
    // A board that was never declared comes after the declared ones and uses its id as its title.
    EXPECT_EQ(rows[2].title, "otherBoard");

    platform.games().ShowLeaderboards();
    platform.games().ShowLeaderboards();
    int overlays = 0;
    // Counts objects by the canvas name over the whole scene, since Find gives back one object and
    // could not show a duplicate.
    platform.test.scene().ForEachObject(
        [&](engine::GameObject& o) { overlays += o.name == OfflineGameServices::kCanvasName ? 1 : 0; });
    EXPECT_EQ(overlays, 1) << "a second show keeps the one screen";
    // Rows are named after the board's id and not its title, so a changed title does not break the
    // lookup.
    EXPECT_NE(platform.test.scene().Find("Row " + std::string(kKills)), nullptr);
    auto& ui = platform.test.runtime.Get<engine::UiSystem>();
    // Closes the screen through its own button, as a player would, so the button's wiring is
    // tested together with the closing.
    ASSERT_EQ(ui.PressButton(OfflineGameServices::kCloseButtonName), engine::PressResult::Clicked);
    platform.test.Frames(1);
    EXPECT_FALSE(platform.offline().screenShown());
    EXPECT_EQ(platform.test.scene().Find(OfflineGameServices::kCanvasName), nullptr);
}

// level, kills
using RunKey = std::pair<int64_t, int64_t>;

// Reduces runs to the two values that rank them and keeps their order. Mode and time are left out,
// as the time cannot be known beforehand.
std::vector<RunKey> Keys(const std::vector<engine::RunRow>& runs) {
    std::vector<RunKey> keys;
    for (const engine::RunRow& run : runs) {
        keys.emplace_back(run.level, run.kills);
    }
    return keys;
}

TEST(OfflineRunHistory, KeepsEveryRunAndListsTheTenBestByLevelThenKnockOutsAcrossOpenings) {
    test::TempDir dir;
    const std::vector<RunKey> played = {{1, 2}, {3, 0}, {2, 5}, {3, 4}, {1, 0}, {7, 1}, {2, 5},
                                        {4, 4}, {5, 0}, {6, 3}, {1, 9}, {8, 2}, {3, 4}};
    // Of the 13 runs played the three on level 1 fall out. {1, 9} has the most knock-outs of all
    // and still loses to {2, 5}, because the level is compared first. Equal runs such as the two
    // {3, 4} each keep a place of their own.
    const std::vector<RunKey> best = {{8, 2}, {7, 1}, {6, 3}, {5, 0}, {4, 4},
                                      {3, 4}, {3, 4}, {3, 0}, {2, 5}, {2, 5}};
    {
        Platform platform(dir / "store.db");
        for (const auto& [level, kills] : played) {
            platform.games().RecordRun({level, "classic", kills});
        }
        // Read before any flush or frame, so the ranking must already include runs that may not
        // have been written yet.
        EXPECT_EQ(Keys(platform.offline().Runs()), best) << "signed in or not, ranked as they come";
        platform.services->Flush();
    }
    Platform reopened(dir / "store.db");
    const auto runs = reopened.offline().Runs();
    EXPECT_EQ(Keys(runs), best);
    for (const engine::RunRow& run : runs) {
        EXPECT_EQ(run.playedAt.size(), std::string("2025-03-01 18:04").size());
        EXPECT_EQ(run.mode, "classic");
    }
    reopened.games().RecordRun({9, "survive", 0});
    // A run on level 9 goes to the top at once even with no knock-outs. The list was full, so its
    // size stays the same and the lowest entry, a {2, 5}, is pushed out of it.
    EXPECT_EQ(Keys(reopened.offline().Runs()).front(), (RunKey{9, 0}));
    EXPECT_EQ(reopened.offline().Runs().size(), engine::GameServices::kRunHistoryLength);
}

TEST(OfflineRunHistory, DropsARunOutOfRangeAndKeepsAModeAsData) {
    const std::string hostile = "x'); DROP TABLE run_history;--";
    test::TempDir dir;
    {
        Platform platform(dir / "store.db");
        test::LogCapture log;
        // Each record breaks one rule only: level 0 is too low, -1 knock-outs is negative, and a
        // mode of 33 characters is too long. The hostile mode below has 30 characters, so its
        // length does not get it dropped.
        for (const engine::RunRecord& bad :
             {engine::RunRecord{0, "classic", 1}, engine::RunRecord{3, "classic", -1},
              engine::RunRecord{3, std::string(33, 'm'), 1}}) {
            platform.games().RecordRun(bad);
        }
        EXPECT_EQ(log.With("run not kept").size(), 3u);
        EXPECT_TRUE(platform.offline().Runs().empty());
        platform.games().RecordRun({2, hostile, 1});
        platform.services->Flush();
    }
    const auto runs = Platform(dir / "store.db").offline().Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].mode, hostile);
}

TEST(OfflineRunHistory, TheScreenListsTheRunsUnderTheBests) {
    Platform platform("");
    platform.games().DeclareLeaderboard({kKills, "Knock-outs"});
    platform.games().RecordRun({4, "classic", 2});
    platform.games().RecordRun({6, "survive", 0});
    platform.games().ShowLeaderboards();
    std::vector<std::string> levels;
    // The runs are recorded as 4 and then 6, but the better one must be listed first. The
    // comparison relies on ForEachObject visiting the rows in the order in which the screen shows
    // them.
    platform.test.scene().ForEachObject([&](engine::GameObject& o) {
        if (o.name == "Level") {
            levels.push_back(o.GetComponent<engine::Text>()->text);
        }
    });
    EXPECT_EQ(levels, (std::vector<std::string>{"6 survive", "4 classic"}));
}

TEST(OfflineLeaderboards, TheScreenDoesNotOpenWhileUnavailableOrFailing) {
    for (const ServiceMode mode : {ServiceMode::Unavailable, ServiceMode::Failing}) {
        SCOPED_TRACE(engine::ServiceModeName(mode));
        Platform platform("");
        test::LogCapture log;
        // The mode is set after the capture starts, and exactly one leaderboards line is expected
        // in all, so a refused screen has to say why once and no more.
        platform.services->SetMode(ServiceKind::GameServices, mode);
        platform.games().ShowLeaderboards();
        platform.test.Frames(1);
        EXPECT_FALSE(platform.offline().screenShown());
        EXPECT_EQ(log.With("leaderboards: ").size(), 1u);
    }
}

TEST(OfflineLeaderboards, AStoreFileThatCannotBeOpenedKeepsScoresForTheRun) {
    test::TempDir dir;
    test::LogCapture log;
    // The folder in this path does not exist, so the store cannot be created there. The capture
    // above has to come first, because the warning is logged while the Platform is being built.
    Platform platform(dir / "missing-folder" / "store.db");
    EXPECT_EQ(log.With("scores are kept for this run only").size(), 1u);
    ASSERT_EQ(platform.SignIn(), true);
    // Without a store, reports are still accepted and ranked in memory, so a player notices
    // nothing until the next start.
    EXPECT_EQ(platform.Report(8, kKills), true);
    EXPECT_EQ(platform.Best(kKills), 8);
}

} // namespace
