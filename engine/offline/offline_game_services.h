// engine/offline/offline_game_services.h: sign-in and leaderboards offline. Each leaderboard keeps the best
// score reported to it, with the time it was reached, in a table of its own in the program's SQLite store
// file; the leaderboards screen lists them on an overlay canvas.
//
// Tables (created if missing):
//   leaderboard_scores(leaderboard_id TEXT PRIMARY KEY, best_score INTEGER, achieved_at TEXT)
//   run_history(played_at TEXT, level INTEGER, mode TEXT, kills INTEGER): every finished run
// where the times are UTC ISO 8601 ("2025-03-01T17:04:05Z"). The bests and the best kRunHistoryLength runs
// are read once at construction; a new best or run is written on the background worker with a prepared
// statement, so no frame waits for the disk. Outside input (ids, scores, modes) only ever binds to
// statement parameters.
//
// Sign-in succeeds (at the next frame) while Working, and fails otherwise. A report succeeds while
// Working, signed in and given an id; its callback comes at the next frame. A store file that cannot be
// opened is logged, and scores are then kept for the run only.
#pragma once

#include "engine/offline/deferred.h"
#include "engine/services.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::offline {

class Worker;

class OfflineGameServices final : public GameServices {
public:
    static constexpr const char* kCloseButtonName = "leaderboardsCloseButton";
    static constexpr const char* kCanvasName = "LeaderboardsOverlay";

    // An empty `storeFile` keeps the scores in memory for this run.
    OfflineGameServices(SceneRuntime& runtime, const std::filesystem::path& storeFile,
                        std::shared_ptr<Worker> worker, std::shared_ptr<ServiceScreens> screens);
    ~OfflineGameServices() override;

    void Authenticate(ResultCallback done) override;
    bool IsAuthenticated() const override { return mSignedIn; }
    void ReportScore(int64_t score, std::string_view leaderboardId, ResultCallback done) override;
    void DeclareLeaderboard(LeaderboardInfo info) override;
    void ShowLeaderboards() override;
    void RecordRun(RunRecord run) override;
    void Pump() override;
    void Flush() override;

    // What the screen lists: declared leaderboards in order, then the others holding a score, by id.
    std::vector<LeaderboardRow> Rows() const;
    // The run history the screen lists, best first.
    std::vector<RunRow> Runs() const;
    bool screenShown() const { return static_cast<bool>(mScreen); }

private:
    struct Best {
        int64_t score = 0;
        std::string achievedAt; // UTC
    };
    struct Run {
        std::string playedAt; // UTC
        int64_t level = 1;
        std::string mode;
        int64_t kills = 0;
    };
    struct Store;
    void CloseScreen();
    // Files a run among the best ones held, keeping at most kRunHistoryLength.
    void Rank(Run run);

    SceneRuntime& mRuntime;
    std::shared_ptr<Worker> mWorker;
    std::shared_ptr<ServiceScreens> mScreens;
    std::shared_ptr<Store> mStore;
    Deferred mDeferred;
    using BestSet = std::map<std::string, Best, std::less<>>;
    // The entry of a board's first best: made ahead when the board is declared, else now.
    BestSet::node_type TakeSpareBest(std::string_view leaderboardId);

    BestSet mBest;
    // Entries made ahead for declared boards that hold no best yet.
    std::vector<BestSet::node_type> mSpareBests;
    std::vector<LeaderboardInfo> mDeclared;
    std::vector<Run> mBestRuns; // best first
    Ref<GameObject> mScreen;
    Ref<Button> mCloseButton;
    bool mSignedIn = false;
};

} // namespace engine::offline
