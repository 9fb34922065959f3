// engine/prefs.h: the preference store: the game's persistent key/value store of 32-bit ints and strings.
//
// Game code uses the static PlayerPrefs API; it reads and writes an in-memory map that the active
// PrefStore owns:
//
//   PlayerPrefs::SetInt("levelClassic", 2);
//   PlayerPrefs::GetString("playername");       // "" when missing
//   PlayerPrefs::Save();                         // flushes every change since the last save, atomically
//
// Rules: a key holds one value of one type; reading it as the other type yields the missing-key value
// (0 / "" or the caller's default). Writes are visible to later reads at once; Save() makes them survive
// a crash. The program saves on normal exit and on application pause.
//
// Persistence (PrefStore::Open): an SQLite file in the data directory, written in one transaction per
// Save. A damaged store file (corrupt, not a database, failing its integrity check) is moved aside
// (renamed, never deleted) with a log line naming both paths, and the game starts with an empty store. A
// store that is only unavailable (another program holds it, the disk is full, it cannot be opened) is
// kept untouched, and the game plays without saving, saying so in the log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

namespace sqlite {
class PrefFile;
}

class PrefStore {
public:
    using Value = std::variant<int32_t, std::string>;

    // An in-memory store that persists nothing (tests, tools).
    PrefStore();
    // Opens (or creates) the store file `path`; see the top of this file for unreadable files.
    static std::unique_ptr<PrefStore> Open(const std::filesystem::path& path);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int32_t value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes the changes since the last Save; returns false (and logs) if the disk refused them, in which
    // case they stay pending for the next Save.
    bool Save();

    const std::map<std::string, Value, std::less<>>& values() const { return mValues; }
    const std::filesystem::path& path() const { return mPath; }
    bool HasUnsavedChanges() const { return mDeleteAll || !mDirty.empty(); }

private:
    void MarkDirty(std::string_view key);
    void ClearDirty();

    using DirtySet = std::set<std::string, std::less<>>;
    std::map<std::string, Value, std::less<>> mValues;
    DirtySet mDirty;
    // The nodes of keys saved since, kept for the next keys to change: a match credits the same few keys
    // over and over, between saves, and that costs no allocation.
    std::vector<DirtySet::node_type> mSpareDirty;
    bool mDeleteAll = false;
    std::unique_ptr<sqlite::PrefFile> mFile;
    std::filesystem::path mPath;
};

// The static face the game uses, over the store installed with Use().
class PlayerPrefs {
public:
    // Installs the active store (not owned); nullptr uninstalls. Calls without a store are programmer
    // errors.
    static void Use(PrefStore* store);
    static bool HasStore();
    static PrefStore& Store();

    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Store().GetString(key, defaultValue);
    }
    static void SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static void Save() { Store().Save(); }
};

// Where the game keeps its files: `explicitDir` if given, else $SPRITZEL_DATA_DIR, else
// $XDG_DATA_HOME/spritzel, else ~/.local/share/spritzel. Creates it; returns nullopt (and logs) if it
// cannot be created.
std::optional<std::filesystem::path>
ResolveDataDirectory(const std::optional<std::filesystem::path>& explicitDir);

} // namespace engine
