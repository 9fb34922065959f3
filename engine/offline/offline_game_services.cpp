// engine/offline/offline_game_services.cpp: local leaderboards.
#include "engine/offline/offline_game_services.h"

#include "engine/log.h"
#include "engine/offline/overlay.h"
#include "engine/offline/wall_clock.h"
#include "engine/offline/worker.h"
#include "engine/sqlite/statement.h"
#include "engine/ui.h"

#include <algorithm>
#include <mutex>

namespace engine::offline {

namespace {

// Keeps the best score of each leaderboard and a ranked list of runs, in memory for the screen and
// in SQLite for later starts. The constructor loads both from the store; from then on ReportScore
// and RecordRun update the copy in memory at once and queue the write for the worker. The database
// is not read again, so ShowLeaderboards draws from memory alone. Result callbacks wait in
// mDeferred until Pump, and the destructor lets the queued jobs finish before the store goes.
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
// There is no primary key, so two runs alike in every column stay two rows. Rows are only ever
// added here; the limit in the query below bounds what is loaded, not what is stored.
constexpr std::string_view kRunSchema = "CREATE TABLE IF NOT EXISTS run_history ("
                                        " played_at TEXT NOT NULL,"
                                        " level INTEGER NOT NULL,"
                                        " mode TEXT NOT NULL,"
                                        " kills INTEGER NOT NULL);";
// The screen's order; the same comparison ranks runs made while the game is running.
constexpr std::string_view kSelectBestRuns = "SELECT played_at, level, mode, kills FROM run_history "
                                             "ORDER BY level DESC, kills DESC, played_at DESC LIMIT ?1;";
// The numbered parameters match the Bind calls in RecordRun, which have to change along with them.
constexpr std::string_view kInsertRun =
    "INSERT INTO run_history (played_at, level, mode, kills) VALUES (?1, ?2, ?3, ?4);";
// Both limits count bytes, not characters, so text outside ASCII reaches them sooner.
constexpr size_t kMaxIdLength = 200;
constexpr size_t kMaxModeLength = 32;

} // namespace

// The connection and its statement; used on the main thread only while constructing, then only by jobs.
struct OfflineGameServices::Store {
    // An empty path opens SQLite's in-memory database, which disappears with its connection.
    explicit Store(const std::filesystem::path& file)
        : path(file)
        , db(file.empty() ? std::filesystem::path(":memory:") : file) {}

    // Has to succeed before the store is used in any other way. On failure error holds the reason,
    // and the constructor gives the store up.
    bool Prepare(std::string& error) {
        if (!db.ok()) {
            error = db.error();
            return false;
        }
        if (!db.Execute(kSchema) || !db.Execute(kRunSchema)) {
            error = db.error();
            return false;
        }
        // SQLite looks up tables and columns when it prepares a statement, so the tables have to
        // exist by now. Both statements are kept, so that a job only resets and binds them.
        upsert = std::make_unique<sqlite::Statement>(db, kUpsert);
        insertRun = std::make_unique<sqlite::Statement>(db, kInsertRun);
        if (!upsert->ok() || !insertRun->ok()) {
            error = sqlite3_errmsg(db.get());
            return false;
        }
        return true;
    }

    // Main thread: holds a new best for the worker, reusing a slot's room.
    void Hold(std::string_view id, int64_t score, std::string_view achievedAt) {
        const std::lock_guard lock(pendingMutex);
        // pendingCount, not the size of the list, tells how many slots are in use. The list starts
        // with 4, so a fifth score held before the next write adds a slot, which then stays.
        if (pendingCount == pending.size()) {
            pending.emplace_back();
        }
        PendingScore& slot = pending[pendingCount++];
        slot.id.assign(id);
        slot.score = score;
        slot.achievedAt.assign(achievedAt);
    }

    // Worker: writes every best held so far, in the order reported.
    void WriteHeld(Worker& worker) {
        size_t count = 0;
        {
            // The lock covers the swap and the count, not the writing, so Hold does not wait for
            // the disk.
            const std::lock_guard lock(pendingMutex);
            pending.swap(writing);
            count = pendingCount;
            pendingCount = 0;
        }
        // Stops at count because the slots beyond it may still carry scores from earlier writes.
        for (size_t i = 0; i < count; ++i) {
            const PendingScore& held = writing[i];
            // SQLite refuses new values for a statement that has been stepped and not reset.
            upsert->Reset();
            upsert->Bind(1, held.id);
            upsert->Bind(2, static_cast<long long>(held.score));
            upsert->Bind(3, held.achievedAt);
            // A score that does not beat the stored one ends in SQLITE_DONE as well, since the
            // WHERE clause merely skips the update. A failed write is reported and not tried
            // again.
            if (upsert->Step() != SQLITE_DONE) {
                worker.Report("leaderboards: cannot store the score of " + held.id + " in " + path.string() +
                              ": " + sqlite3_errmsg(db.get()));
            }
        }
    }

    std::filesystem::path path;
    // Declared before the statements: members are destroyed in reverse order, so the statements go
    // before the connection they belong to.
    sqlite::Database db;
    std::unique_ptr<sqlite::Statement> upsert;
    std::unique_ptr<sqlite::Statement> insertRun;

    // Bests reported and not yet written. The two lists trade places at each write and keep their slots,
    // so that a report in play only copies into room made before.
    struct PendingScore {
        PendingScore() {
            id.reserve(64);
            achievedAt.reserve(sizeof(TimestampBuffer));
        }
        std::string id;
        int64_t score = 0;
        std::string achievedAt;
    };
    // Guards pending, pendingCount and the swap of the two lists. Outside that swap, writing is
    // used by WriteHeld alone.
    std::mutex pendingMutex;
    std::vector<PendingScore> pending = std::vector<PendingScore>(4);
    std::vector<PendingScore> writing = std::vector<PendingScore>(4);
    size_t pendingCount = 0;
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
            // With no store at all, bests and runs still live in mBest and mBestRuns; whoever
            // queues a write tests for null first.
            mStore.reset();
        }
        // The replacement store is new and empty, so there is nothing to load.
        return;
    }
    sqlite::Statement read(mStore->db, kSelect);
    while (read.ok() && read.Step() == SQLITE_ROW) {
        // Columns count from 0 in the order kSelect names them, while bound parameters count from
        // 1.
        mBest[read.ColumnText(0)] = Best{read.ColumnInt(1), read.ColumnText(2)};
    }
    sqlite::Statement runs(mStore->db, kSelectBestRuns);
    runs.Bind(1, static_cast<long long>(kRunHistoryLength));
    // The query already sorts the rows the way Rank keeps them, so appending is enough.
    while (runs.ok() && runs.Step() == SQLITE_ROW) {
        mBestRuns.push_back(
            Run{runs.ColumnText(0), runs.ColumnInt(1), runs.ColumnText(2), runs.ColumnInt(3)});
    }
}

OfflineGameServices::~OfflineGameServices() {
    // Score jobs hold the store by a plain pointer (ReportScore): they must all have run before it goes.
    if (mStore) {
        mWorker->WaitIdle();
    }
    if (Button* close = mCloseButton.Get()) {
        // The listener calls into this object, so it is taken off before the object goes.
        close->onClick.RemoveAllListeners();
    }
    if (GameObject* screen = mScreen.Get()) {
        CloseOverlay(*screen);
    }
}

void OfflineGameServices::Authenticate(ResultCallback done) {
    mDeferred.Later([this, done = std::move(done)] {
        // Uses the mode at the time this runs, not at the time of the request. A failed attempt
        // also ends an earlier sign-in.
        mSignedIn = working();
        if (done) {
            done(mSignedIn);
        }
    });
}

void OfflineGameServices::ReportScore(int64_t score, std::string_view leaderboardId, ResultCallback done) {
    // The first reason that applies is the one logged. A refused score changes neither the memory
    // nor the store, and its callback still comes, with false.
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
        // Strictly greater, like the WHERE in kUpsert: with a best of 50, another 50 keeps the
        // earlier date and 51 replaces it. A board without a best takes any score, even 0 or a
        // negative one.
        if (found == mBest.end() || score > found->second.score) {
            TimestampBuffer buffer;
            const std::string_view now = UtcTimestamp(std::chrono::system_clock::now(), false, buffer);
            if (mStore) {
                // Held before the job is queued, so that the job is sure to find it.
                mStore->Hold(leaderboardId, score, now);
                // Two pointers fit std::function's own room, where the score and the shared store would
                // not; the destructor waits for the worker, so the store outlives the job.
                mWorker->Run([store = mStore.get(), worker = mWorker.get()] { store->WriteHeld(*worker); });
            }
            if (found == mBest.end()) {
                // A declared board has its entry waiting, so the insert below need not allocate a
                // node while the game is in play.
                BestSet::node_type node = TakeSpareBest(leaderboardId);
                node.mapped().score = score;
                node.mapped().achievedAt.assign(now);
                mBest.insert(std::move(node));
            } else {
                found->second.score = score;
                found->second.achievedAt.assign(now);
            }
        }
    } else {
        Log::Line("leaderboards: score for ", leaderboardId, " not taken: ", problem);
    }
    // True means the score was accepted, even if it did not beat the best. It does not wait for
    // the write, whose failure is reported separately.
    mDeferred.Later(std::move(done), problem.empty());
}

OfflineGameServices::BestSet::node_type OfflineGameServices::TakeSpareBest(std::string_view leaderboardId) {
    const auto spare =
        std::find_if(mSpareBests.begin(), mSpareBests.end(),
                     [&](const BestSet::node_type& node) { return node.key() == leaderboardId; });
    if (spare == mSpareBests.end()) {
        // A map node cannot be made on its own, so the entry is built in a temporary map and
        // extracted; the node then owns it and outlives that map.
        BestSet making;
        return making.extract(making.emplace(std::string(leaderboardId), Best{}).first);
    }
    // Moved out before the erase, which would otherwise destroy the entry along with its place in
    // the list.
    BestSet::node_type node = std::move(*spare);
    mSpareBests.erase(spare);
    return node;
}

void OfflineGameServices::DeclareLeaderboard(LeaderboardInfo info) {
    // A board without a best gets its entry made now, so that its first score in play only fills it in.
    const bool held = mBest.find(info.id) != mBest.end() ||
                      std::any_of(mSpareBests.begin(), mSpareBests.end(),
                                  [&](const BestSet::node_type& node) { return node.key() == info.id; });
    // An id that ReportScore would refuse gets no entry. As no spare exists at this point,
    // TakeSpareBest makes a new one.
    if (!held && !info.id.empty() && info.id.size() <= kMaxIdLength) {
        BestSet::node_type node = TakeSpareBest(info.id);
        node.mapped().achievedAt.reserve(sizeof(TimestampBuffer));
        mSpareBests.push_back(std::move(node));
    }
    // Declaring a board again changes its title and keeps its place, which is also its place on
    // the screen.
    for (LeaderboardInfo& declared : mDeclared) {
        if (declared.id == info.id) {
            declared.title = std::move(info.title);
            return;
        }
    }
    mDeclared.push_back(std::move(info));
}

void OfflineGameServices::RecordRun(RunRecord record) {
    // Level 1, no knock-outs and an empty mode are all accepted. A refused run reaches neither the
    // ranking nor the table.
    if (record.level < 1 || record.kills < 0 || record.mode.size() > kMaxModeLength) {
        Log::Line("leaderboards: run not kept: level ", record.level, ", ", record.kills,
                  " knock-outs and a mode of ", record.mode.size(), " bytes are out of range");
        return;
    }
    // The time is taken once, so that the stored row and the ranked run carry the same one.
    Run run{UtcTimestamp(std::chrono::system_clock::now(), false), record.level, std::move(record.mode),
            record.kills};
    if (mStore) {
        // The job gets its own copy of the run, because the original is moved into the ranking
        // below, perhaps before the job starts.
        mWorker->Run([store = mStore, worker = mWorker.get(), run] {
            sqlite::Statement& insert = *store->insertRun;
            insert.Reset();
            insert.Bind(1, run.playedAt);
            insert.Bind(2, static_cast<long long>(run.level));
            insert.Bind(3, run.mode);
            insert.Bind(4, static_cast<long long>(run.kills));
            if (insert.Step() != SQLITE_DONE) {
                worker->Report("leaderboards: cannot store a run in " + store->path.string() + ": " +
                               sqlite3_errmsg(store->db.get()));
            }
        });
    }
    Rank(std::move(run));
}

// Keeps mBestRuns sorted by level and then knock-outs, highest first. Among (level 5, 10 kills),
// (5, 7) and (3, 9), a new (5, 8) stops at (5, 7) and becomes second.
void OfflineGameServices::Rank(Run run) {
    // A new run is the latest: it goes before every held run of the same level and knock-outs.
    const auto after = std::find_if(mBestRuns.begin(), mBestRuns.end(), [&](const Run& held) {
        return held.level < run.level || (held.level == run.level && held.kills <= run.kills);
    });
    mBestRuns.insert(after, std::move(run));
    // The list may be one over its length after the insert. The last run is cut, which is the new
    // one itself if it ranked below all the others.
    if (mBestRuns.size() > kRunHistoryLength) {
        mBestRuns.resize(kRunHistoryLength);
    }
}

std::vector<RunRow> OfflineGameServices::Runs() const {
    std::vector<RunRow> rows;
    rows.reserve(mBestRuns.size());
    for (const Run& run : mBestRuns) {
        // Only the row gets the converted time; the held run keeps the text that is also stored.
        rows.push_back(RunRow{LocalMinute(run.playedAt), run.level, run.mode, run.kills});
    }
    return rows;
}

// Declared boards come first, in the order declared and with or without a score. Boards that have
// a best but were not declared follow, with their id as title.
std::vector<LeaderboardRow> OfflineGameServices::Rows() const {
    std::vector<LeaderboardRow> rows;
    const auto rowOf = [&](const std::string& id, const std::string& title) {
        // Starts with no score, so that a board nobody has played differs from one whose best is
        // 0.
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
                                          [&id = id](const LeaderboardInfo& info) { return info.id == id; });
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
    // A Ref reads null once its canvas is destroyed, so a screen torn down from elsewhere does not
    // block the next opening.
    if (mScreen) {
        return;
    }
    GameObject& canvas = MakeOverlayCanvas(mRuntime.scene, kCanvasName, kLeaderboardsSortingOrder);
    // The rows are copies made now; a score reported while the screen is up appears the next time
    // it is opened.
    mCloseButton = mScreens->BuildLeaderboards(canvas, Rows(), Runs());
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
    // Cleared at once, so that opening the screen again does not depend on when the old canvas is
    // actually freed.
    mScreen.Reset();
}

void OfflineGameServices::Pump() {
    mWorker->Pump();
    mDeferred.RunDue();
}

void OfflineGameServices::Flush() {
    // Once the worker is idle, the held scores have been written or their failures reported. Pump
    // then runs the callbacks held so far; any that those add wait for the next one.
    mWorker->WaitIdle();
    Pump();
}

} // namespace engine::offline
