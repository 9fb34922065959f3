// engine/offline/offline_game_services.cpp: local leaderboards.
#include "engine/offline/offline_game_services.h"

#include "engine/log.h"
#include "engine/offline/overlay.h"
#include "engine/offline/wall_clock.h"
#include "engine/offline/worker.h"
#include "engine/sqlite/statement.h"
#include "engine/ui.h"

#include <algorithm>

namespace engine::offline {

namespace {

constexpr std::string_view kSchema = "CREATE TABLE IF NOT EXISTS leaderboard_scores ("
                                     " leaderboard_id TEXT PRIMARY KEY NOT NULL,"
                                     " best_score INTEGER NOT NULL,"
                                     " achieved_at TEXT NOT NULL);";
constexpr std::string_view kSelect =
    "SELECT leaderboard_id, best_score, achieved_at FROM leaderboard_scores;";
// Keeps the better score even if two reports cross on their way to the disk.
constexpr std::string_view kUpsert =
    "INSERT INTO leaderboard_scores (leaderboard_id, best_score, achieved_at) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(leaderboard_id) DO UPDATE SET best_score = excluded.best_score, "
    "achieved_at = excluded.achieved_at WHERE excluded.best_score > leaderboard_scores.best_score;";
constexpr size_t kMaxIdLength = 200;

} // namespace

// The connection and its statement; used on the main thread only while constructing, then only by jobs.
struct OfflineGameServices::Store {
    explicit Store(const std::filesystem::path& file)
        : path(file)
        , db(file.empty() ? std::filesystem::path(":memory:") : file) {}

    bool Prepare(std::string& error) {
        if (!db.ok()) {
            error = db.error();
            return false;
        }
        if (!db.Execute(kSchema)) {
            error = db.error();
            return false;
        }
        upsert = std::make_unique<sqlite::Statement>(db, kUpsert);
        if (!upsert->ok()) {
            error = sqlite3_errmsg(db.get());
            return false;
        }
        return true;
    }

    std::filesystem::path path;
    sqlite::Database db;
    std::unique_ptr<sqlite::Statement> upsert;
};

OfflineGameServices::OfflineGameServices(SceneRuntime& runtime, const std::filesystem::path& storeFile,
                                         std::shared_ptr<Worker> worker,
                                         std::shared_ptr<ServiceScreens> screens)
    : mRuntime(runtime)
    , mWorker(std::move(worker))
    , mScreens(std::move(screens)) {
    mStore = std::make_shared<Store>(storeFile);
    std::string error;
    if (!mStore->Prepare(error)) {
        Log::Line("leaderboards: cannot use ", storeFile.string(), " (", error,
                  "); scores are kept for this run only");
        mStore = std::make_shared<Store>(std::filesystem::path());
        if (!mStore->Prepare(error)) {
            Log::Line("leaderboards: no in-memory store either (", error, ")");
            mStore.reset();
        }
        return;
    }
    sqlite::Statement read(mStore->db, kSelect);
    while (read.ok() && read.Step() == SQLITE_ROW) {
        mBest[read.ColumnText(0)] = Best{read.ColumnInt(1), read.ColumnText(2)};
    }
}

OfflineGameServices::~OfflineGameServices() {
    if (Button* close = mCloseButton.Get()) {
        close->onClick.RemoveAllListeners();
    }
    if (GameObject* screen = mScreen.Get()) {
        CloseOverlay(*screen);
    }
}

void OfflineGameServices::Authenticate(ResultCallback done) {
    mDeferred.Later([this, done = std::move(done)] {
        mSignedIn = working();
        if (done) {
            done(mSignedIn);
        }
    });
}

void OfflineGameServices::ReportScore(int64_t score, std::string_view leaderboardId, ResultCallback done) {
    std::string problem;
    if (mode() == ServiceMode::Unavailable) {
        problem = "not available";
    } else if (mode() == ServiceMode::Failing) {
        problem = "the service failed";
    } else if (!mSignedIn) {
        problem = "not signed in";
    } else if (leaderboardId.empty() || leaderboardId.size() > kMaxIdLength) {
        problem = "no such leaderboard";
    }
    if (problem.empty()) {
        const auto found = mBest.find(leaderboardId);
        if (found == mBest.end() || score > found->second.score) {
            Best best{score, UtcTimestamp(std::chrono::system_clock::now(), false)};
            if (mStore) {
                mWorker->Run([store = mStore, worker = mWorker.get(), id = std::string(leaderboardId), best] {
                    sqlite::Statement& upsert = *store->upsert;
                    upsert.Reset();
                    upsert.Bind(1, id);
                    upsert.Bind(2, static_cast<long long>(best.score));
                    upsert.Bind(3, best.achievedAt);
                    if (upsert.Step() != SQLITE_DONE) {
                        worker->Report("leaderboards: cannot store the score of " + id + " in " +
                                       store->path.string() + ": " + sqlite3_errmsg(store->db.get()));
                    }
                });
            }
            mBest.insert_or_assign(std::string(leaderboardId), std::move(best));
        }
    } else {
        Log::Line("leaderboards: score for ", leaderboardId, " not taken: ", problem);
    }
    mDeferred.Later([ok = problem.empty(), done = std::move(done)] {
        if (done) {
            done(ok);
        }
    });
}

void OfflineGameServices::DeclareLeaderboard(LeaderboardInfo info) {
    for (LeaderboardInfo& declared : mDeclared) {
        if (declared.id == info.id) {
            declared.title = std::move(info.title);
            return;
        }
    }
    mDeclared.push_back(std::move(info));
}

std::vector<LeaderboardRow> OfflineGameServices::Rows() const {
    std::vector<LeaderboardRow> rows;
    const auto rowOf = [&](const std::string& id, const std::string& title) {
        LeaderboardRow row{id, title.empty() ? id : title, std::nullopt, {}};
        if (const auto found = mBest.find(id); found != mBest.end()) {
            row.bestScore = found->second.score;
            row.achievedAt = LocalMinute(found->second.achievedAt);
        }
        return row;
    };
    for (const LeaderboardInfo& info : mDeclared) {
        rows.push_back(rowOf(info.id, info.title));
    }
    for (const auto& [id, best] : mBest) {
        const bool declared = std::any_of(mDeclared.begin(), mDeclared.end(),
                                          [&](const LeaderboardInfo& info) { return info.id == id; });
        if (!declared) {
            rows.push_back(rowOf(id, id));
        }
    }
    return rows;
}

void OfflineGameServices::ShowLeaderboards() {
    if (mode() == ServiceMode::Unavailable) {
        Log::Write("leaderboards: not available; nothing shown");
        return;
    }
    if (mode() == ServiceMode::Failing) {
        Log::Write("leaderboards: the leaderboards screen failed to open");
        return;
    }
    if (mScreen) {
        return;
    }
    GameObject& canvas = MakeOverlayCanvas(mRuntime.scene, kCanvasName, kLeaderboardsSortingOrder);
    const std::vector<LeaderboardRow> rows = Rows();
    mCloseButton = mScreens->BuildLeaderboards(canvas, rows);
    if (Button* close = mCloseButton.Get()) {
        close->gameObject().name = kCloseButtonName;
        close->onClick.AddListener([this] { CloseScreen(); });
    }
    mScreen = &canvas;
}

void OfflineGameServices::CloseScreen() {
    if (GameObject* screen = mScreen.Get()) {
        CloseOverlay(*screen);
    }
    mScreen.Reset();
}

void OfflineGameServices::Pump() {
    mWorker->Pump();
    mDeferred.RunDue();
}

void OfflineGameServices::Flush() {
    mWorker->WaitIdle();
    Pump();
}

} // namespace engine::offline
