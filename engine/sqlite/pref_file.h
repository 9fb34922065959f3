// engine/sqlite/pref_file.h: the preference store's file: one SQLite table of typed values.
#pragma once

#include "engine/prefs.h"
#include "engine/sqlite/statement.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace engine::sqlite {

class PrefFile {
public:
    using Values = std::map<std::string, PrefStore::Value, std::less<>>;

    // Why a file could not be used: damaged (corrupt, not a database, failing its check, holding values
    // no store writes), or only unavailable now (busy, locked, full, read-only, unopenable).
    enum class Problem { Damaged, Unavailable };

    // Opens or creates the file and reads every value into `values`. On failure returns null and sets
    // `error` and `problem`; the caller decides what to do with the file.
    static std::unique_ptr<PrefFile> Open(const std::filesystem::path& path, Values& values,
                                          std::string& error, Problem& problem);

    // Writes the dirty keys (present ones upserted, absent ones deleted), or everything after a
    // DeleteAll, in one transaction. False (with `error`) leaves the file as it was.
    bool Write(const Values& values, const std::set<std::string, std::less<>>& dirty, bool deleteAll,
               std::string& error);

private:
    explicit PrefFile(std::unique_ptr<Database> db)
        : mDb(std::move(db)) {}
    std::unique_ptr<Database> mDb;
    // Prepared at the first write and kept: a save in play (a knock-out's) then prepares nothing.
    std::unique_ptr<Statement> mUpsert;
    std::unique_ptr<Statement> mRemove;
};

} // namespace engine::sqlite
