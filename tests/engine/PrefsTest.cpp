// tests/engine/PrefsTest.cpp: the preference store: typed values, saves, damaged files.
#include "engine/prefs.h"

#include "engine/log.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::PrefStore;

// The store is built without a path, so this covers reads and writes in memory alone. A key that
// is missing, or that holds the other type, gives the caller's default, or 0 and an empty string
// when none is passed.
TEST(Prefs, MissingKeysAndTypeMismatchesReadTheDefault) {
    PrefStore store;
    EXPECT_EQ(store.GetInt("levelClassic"), 0);
    EXPECT_EQ(store.GetInt("levelClassic", 1), 1);
    EXPECT_EQ(store.GetString("playername"), "");
    store.SetString("player", "333");
    // "333" would parse as a number, so getting -1 shows that GetInt goes by the stored type and
    // does not convert.
    EXPECT_EQ(store.GetInt("player", -1), -1) << "a string key read as int";
    store.SetInt("player", 4);
    EXPECT_EQ(store.GetString("player", "none"), "none") << "a key holds one value of one type";
    EXPECT_EQ(store.GetInt("player"), 4);
    store.SetInt("min", INT32_MIN);
    EXPECT_EQ(store.GetInt("min"), INT32_MIN);
    store.DeleteKey("player");
    EXPECT_FALSE(store.HasKey("player"));
}

TEST(Prefs, SavedValuesSurviveReopeningAndUnsavedOnesDoNot) {
    test::TempDir dir;
    const auto path = dir / "spritzel.db";
    {
        // This store is destroyed at the end of the block, so what the reopened one returns can
        // only come from the file.
        auto store = PrefStore::Open(path);
        store->SetInt("levelClassic", 3);
        store->SetString("playername", "guest 2417 ünïcode");
        store->SetInt("doomed", 1);
        ASSERT_TRUE(store->Save());
        // The first save already put this key in the file, so the second save has to remove it
        // there and not just write what changed.
        store->DeleteKey("doomed");
        store->SetInt("medal", 2);
        ASSERT_TRUE(store->Save());
        store->SetInt("levelClassic", 99); // never saved: lost, as in a crash
    }
    auto reopened = PrefStore::Open(path);
    EXPECT_EQ(reopened->GetInt("levelClassic"), 3);
    EXPECT_EQ(reopened->GetString("playername"), "guest 2417 ünïcode");
    EXPECT_EQ(reopened->GetInt("medal"), 2);
    EXPECT_FALSE(reopened->HasKey("doomed"));
    // Loading fills the store without counting as a change.
    EXPECT_FALSE(reopened->HasUnsavedChanges());
}

// The keys a and b are already on disk when DeleteAll runs, and c is set before the next Save.
// That one save must therefore clear the old keys and still keep a write made after the clearing.
TEST(Prefs, DeleteAllThenWritesPersistsOnlyTheNewKeys) {
    test::TempDir dir;
    const auto path = dir / "spritzel.db";
    {
        auto store = PrefStore::Open(path);
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->Save();
        store->DeleteAll();
        store->SetString("c", "kept");
        store->Save();
    }
    auto reopened = PrefStore::Open(path);
    EXPECT_EQ(reopened->values().size(), 1u);
    EXPECT_EQ(reopened->GetString("c"), "kept");
}

TEST(Prefs, AnUnreadableFileIsKeptAsideAndTheStoreStartsFresh) {
    test::TempDir dir;
    const auto path = dir / "spritzel.db";
    {
        // The block closes the stream, so the junk is on disk before Open reads it.
        std::ofstream junk(path, std::ios::binary);
        junk << "this is not a database, but it is someone's progress";
    }
    std::vector<std::string> lines;
    // The listener holds a reference to lines and is removed right after Open, so the count below
    // covers what Open logged and nothing from the later Save.
    const int listener = engine::Log::AddListener([&](std::string_view line) { lines.emplace_back(line); });
    auto store = PrefStore::Open(path);
    engine::Log::RemoveListener(listener);

    EXPECT_TRUE(store->values().empty());
    store->SetInt("levelClassic", 1);
    EXPECT_TRUE(store->Save()) << "a fresh file takes its place";
    int keptFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        // rfind with position 0 is a prefix test: the name goes on after the dash, so it can't be
        // compared whole.
        if (entry.path().filename().string().rfind("spritzel.db.unreadable-", 0) == 0) {
            ++keptFiles;
            std::ifstream kept(entry.path());
            std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
            EXPECT_EQ(content, "this is not a database, but it is someone's progress");
        }
    }
    EXPECT_EQ(keptFiles, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("unreadable"), std::string::npos);
    EXPECT_NE(lines[0].find("spritzel.db.unreadable-"), std::string::npos) << "the log names where it went";
}

// Another program holding the store longer than the busy wait does not make it damaged: the player's
// progress stays where it is, and this run plays without saving. Once it is free, the next start reads it.
TEST(Prefs, ABusyStoreIsKeptNotMovedAside) {
    test::TempDir dir;
    const auto path = dir / "spritzel.db";
    {
        auto first = PrefStore::Open(path);
        first->SetInt("levelClassic", 12);
        ASSERT_TRUE(first->Save());
    }
    // A second, raw connection plays the other program. Its exclusive transaction lasts until the
    // ROLLBACK below, so both the Open and the Save in between meet a held store.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    std::vector<std::string> lines;
    const int listener = engine::Log::AddListener([&](std::string_view line) { lines.emplace_back(line); });
    auto busy = PrefStore::Open(path);
    engine::Log::RemoveListener(listener);
    // The value differs from the 12 on disk, so a write that slipped through would show in the
    // last check.
    busy->SetInt("levelClassic", 1);
    EXPECT_FALSE(busy->Save()) << "nothing is written over the held store";
    // The hold has to end before the last Open, which would otherwise find the store busy as well.
    sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("kept it as it is and playing without saving progress"), std::string::npos)
        << lines[0];
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find("unreadable"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(PrefStore::Open(path)->GetInt("levelClassic"), 12);
}

TEST(Prefs, DataDirectoryComesFromTheFlagThenTheEnvironment) {
    test::TempDir dir;
    const auto explicitDir = dir / "flag";
    EXPECT_EQ(engine::ResolveDataDirectory(explicitDir), explicitDir);
    EXPECT_TRUE(std::filesystem::is_directory(explicitDir));

    // Environment variables belong to the whole process, so each is unset after its check and
    // can't reach the next case or another test.
    setenv("SPRITZEL_DATA_DIR", (dir / "env").c_str(), 1);
    EXPECT_EQ(engine::ResolveDataDirectory(std::nullopt), dir / "env");
    unsetenv("SPRITZEL_DATA_DIR");
    setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    // The shared XDG folder gets a subfolder of its own for the game, while the game's own
    // variable above is used as it stands.
    EXPECT_EQ(engine::ResolveDataDirectory(std::nullopt), dir / "xdg" / "spritzel");
    unsetenv("XDG_DATA_HOME");

    // A directory can't be created beneath a regular file, so this path fails and yields no
    // directory.
    const auto blocked = dir / "file";
    std::ofstream(blocked) << "x";
    EXPECT_EQ(engine::ResolveDataDirectory(blocked / "sub"), std::nullopt);
}

} // namespace
