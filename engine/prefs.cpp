// engine/prefs.cpp: the in-memory preference map, its saves, and the data directory.
#include "engine/prefs.h"

#include "engine/assert.h"
#include "engine/data_folder.h"
#include "engine/log.h"
#include "engine/sqlite/pref_file.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace engine {

namespace {
// Not owned: whoever installs a store must keep it alive until another one, or nullptr, replaces
// it.
PrefStore* gActiveStore = nullptr;

// UTC time to the second, 15 characters for a four-digit year, so the buffer has room to spare.
// Two calls within one second give the same text, which is why MoveAside also tries numbered
// names.
std::string Timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &utc);
    return buffer;
}

// Keeps the damaged file (and its journal) under a new name so nothing a player earned is ever lost;
// support can still recover it by hand.
bool MoveAside(const std::filesystem::path& path, std::filesystem::path& movedTo) {
    std::filesystem::path target = path;
    target += ".unreadable-" + Timestamp();
    // A taken name gets a counter: first ".unreadable-" and the time, then the same with "-1",
    // "-2" and so on, so an earlier kept file isn't overwritten.
    for (int attempt = 1; std::filesystem::exists(target); ++attempt) {
        target = path;
        target += ".unreadable-" + Timestamp() + "-" + std::to_string(attempt);
    }
    std::error_code error;
    std::filesystem::rename(path, target, error);
    if (error) {
        return false;
    }
    // SQLite finds these side files by the database's name plus suffix, so they take the new name
    // too. One left behind could be applied to the fresh database. Failure to move one doesn't
    // change the result, and `movedTo` is set only once the main file has moved.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path side = path;
        side += suffix;
        if (std::filesystem::exists(side, error)) {
            std::filesystem::path sideTarget = target;
            sideTarget += suffix;
            std::filesystem::rename(side, sideTarget, error);
        }
    }
    movedTo = target;
    return true;
}
} // namespace

namespace {
// A match dirties a few dozen keys between saves (the bots' credit slots, the counters, the boosters').
constexpr int kSpareDirtyKeys = 64;
// A key up to this length fits a spare node's string without allocating; a longer one makes the
// string grow.
constexpr size_t kSpareKeyBytes = 48;
} // namespace

PrefStore::PrefStore() {
    // The spare nodes are made now, with room for a long key, so that marking a key in play only reuses one.
    DirtySet making;
    mSpareDirty.reserve(kSpareDirtyKeys);
    for (int i = 0; i < kSpareDirtyKeys; ++i) {
        std::string key;
        key.reserve(kSpareKeyBytes);
        key.assign(std::to_string(i));
        // Inserting and extracting at once yields a free set node that owns the key's reserved
        // buffer. `making` is empty again after each round.
        mSpareDirty.push_back(making.extract(making.insert(std::move(key)).first));
    }
}
// Defined here because the header only declares PrefFile, and destroying the unique_ptr needs the
// complete type.
PrefStore::~PrefStore() = default;

// Never returns null. When the file can't be used the store still works in memory, with mFile null
// and mPath set, and Save tells that state from a plain in-memory store by the path.
std::unique_ptr<PrefStore> PrefStore::Open(const std::filesystem::path& path) {
    auto store = std::make_unique<PrefStore>();
    store->mPath = path;
    std::string error;
    auto problem = sqlite::PrefFile::Problem::Damaged;
    store->mFile = sqlite::PrefFile::Open(path, store->mValues, error, problem);
    if (store->mFile) {
        return store;
    }
    // Drops whatever the failed open had already loaded, so play starts from an empty map and not
    // from part of one.
    store->mValues.clear();
    if (problem == sqlite::PrefFile::Problem::Unavailable) {
        // Busy, full, read-only or unopenable: the player's progress is in there; leave it untouched.
        Log::Line("prefs: cannot use ", path.string(), " now (", error,
                  "); kept it as it is and playing without saving progress");
        return store;
    }
    std::filesystem::path movedTo;
    if (!MoveAside(path, movedTo)) {
        Log::Line("prefs: cannot read ", path.string(), " (", error,
                  ") and cannot move it aside; playing without saving progress");
        return store;
    }
    Log::Line("prefs: ", path.string(), " is unreadable (", error, "); kept it as ", movedTo.string(),
              " and started with fresh preferences");
    store->mFile = sqlite::PrefFile::Open(path, store->mValues, error, problem);
    if (!store->mFile) {
        Log::Line("prefs: cannot create ", path.string(), " (", error, "); playing without saving progress");
    }
    return store;
}

// A missing key and a key holding a string both give the default: get_if returns null when the
// variant holds the other type.
int32_t PrefStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const auto found = mValues.find(key);
    if (found == mValues.end()) {
        return defaultValue;
    }
    const auto* value = std::get_if<int32_t>(&found->second);
    return value ? *value : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = mValues.find(key);
    if (found == mValues.end()) {
        return std::string(defaultValue);
    }
    const auto* value = std::get_if<std::string>(&found->second);
    return value ? *value : std::string(defaultValue);
}

// After DeleteAll single keys need no record, since Save passes the delete-all flag along with the
// whole map.
void PrefStore::MarkDirty(std::string_view key) {
    if (mDeleteAll || mDirty.find(key) != mDirty.end()) {
        return;
    }
    if (mSpareDirty.empty()) {
        mDirty.emplace(key);
        // Every dirty key goes back to the spares at the next save: room for them all now.
        if (mSpareDirty.capacity() < mDirty.size()) {
            mSpareDirty.reserve(2 * mDirty.size());
        }
        return;
    }
    // The key is rewritten while its node is outside the set, because changing it inside would
    // break the set's order. assign reuses the string's buffer.
    DirtySet::node_type node = std::move(mSpareDirty.back());
    mSpareDirty.pop_back();
    node.value().assign(key);
    mDirty.insert(std::move(node));
}

// Moves the nodes over to the spares instead of freeing them, ready for MarkDirty.
void PrefStore::ClearDirty() {
    while (!mDirty.empty()) {
        mSpareDirty.push_back(mDirty.extract(mDirty.begin()));
    }
}

// Only a real change marks the key dirty. A key that held a string is switched to an int, which
// counts as a change even if the text spelled the same number.
void PrefStore::SetInt(std::string_view key, int32_t value) {
    auto found = mValues.find(key);
    if (found == mValues.end()) {
        mValues.emplace(std::string(key), value);
    } else if (const auto* current = std::get_if<int32_t>(&found->second); current && *current == value) {
        return; // unchanged keys cost nothing at Save
    } else {
        found->second = value;
    }
    MarkDirty(key);
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    auto found = mValues.find(key);
    if (found == mValues.end()) {
        mValues.emplace(std::string(key), std::string(value));
    } else if (const auto* current = std::get_if<std::string>(&found->second); current && *current == value) {
        return;
    } else {
        found->second = std::string(value);
    }
    MarkDirty(key);
}

bool PrefStore::HasKey(std::string_view key) const {
    return mValues.find(key) != mValues.end();
}

// The erased key is still marked dirty: being in mDirty but not in mValues is what shows Save a
// deletion. A key that doesn't exist leaves nothing to save.
void PrefStore::DeleteKey(std::string_view key) {
    const auto found = mValues.find(key);
    if (found != mValues.end()) {
        mValues.erase(found);
        MarkDirty(key);
    }
}

// The flag covers earlier single changes, so their records are dropped. Values set afterwards go
// into the emptied map and are written with it.
void PrefStore::DeleteAll() {
    mValues.clear();
    ClearDirty();
    mDeleteAll = true;
}

bool PrefStore::Save() {
    if (!HasUnsavedChanges()) {
        return true;
    }
    // Without a file the changes are forgotten, so they don't pile up. The result is true for a
    // plain in-memory store and false for one whose file couldn't be used; a further Save with no
    // new change returns true.
    if (!mFile) {
        ClearDirty();
        mDeleteAll = false;
        return mPath.empty();
    }
    std::string error;
    // On failure mDirty and mDeleteAll stay as they are, so the next Save tries the same changes
    // again along with newer ones.
    if (!mFile->Write(mValues, mDirty, mDeleteAll, error)) {
        Log::Line("prefs: saving to ", mPath.string(), " failed (", error, "); will retry at the next save");
        return false;
    }
    ClearDirty();
    mDeleteAll = false;
    DataFolderWritten();
    return true;
}

void PlayerPrefs::Use(PrefStore* store) {
    gActiveStore = store;
}

bool PlayerPrefs::HasStore() {
    return gActiveStore != nullptr;
}

PrefStore& PlayerPrefs::Store() {
    ENGINE_ASSERT(gActiveStore, "PlayerPrefs used before a store was installed with PlayerPrefs::Use");
    return *gActiveStore;
}

// The first source that is set wins, and an environment variable set to an empty string counts as
// unset. The later ones are not tried if the chosen directory can't be created.
std::optional<std::filesystem::path>
ResolveDataDirectory(const std::optional<std::filesystem::path>& explicitDir) {
    std::filesystem::path dir;
    if (explicitDir) {
        dir = *explicitDir;
    } else if (const char* env = std::getenv("SPRITZEL_DATA_DIR"); env && *env) {
        dir = env;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        dir = std::filesystem::path(xdg) / "spritzel";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = std::filesystem::path(home) / ".local" / "share" / "spritzel";
    } else {
        Log::Write("data dir: neither SPRITZEL_DATA_DIR, XDG_DATA_HOME nor HOME is set");
        return std::nullopt;
    }
    std::error_code error;
    // An existing directory is not an error here, so `error` is tested and not the return value,
    // which is false in that case.
    std::filesystem::create_directories(dir, error);
    if (error || !std::filesystem::is_directory(dir)) {
        Log::Line("data dir: cannot create ", dir.string(), " (", error.message(), ")");
        return std::nullopt;
    }
    return dir;
}

} // namespace engine
