// engine/sqlite/pref_file.cpp: reading and writing the preference table.
#include "engine/sqlite/pref_file.h"

#include <limits>

namespace engine::sqlite {

namespace {
// Moves typed preference values between a map in memory and one SQLite table, where a row fills
// exactly one of its two value columns. Open goes from connection to page check to schema to
// reading rows, and hands over an object only when the whole table was read; a failing SQLite code
// is sorted by ProblemOf into damaged or unavailable. Write then reuses that connection, and its
// two cached statements, inside a single transaction that is rolled back on failure.
constexpr std::string_view kSchema = "CREATE TABLE IF NOT EXISTS prefs ("
                                     " key TEXT PRIMARY KEY NOT NULL,"
                                     " int_value INTEGER,"
                                     " text_value TEXT,"
                                     " CHECK ((int_value IS NULL) <> (text_value IS NULL)));";
}

namespace {
// Only these say the bytes themselves are bad; every other failure may pass once the other program, the
// full disk or the permissions do.
PrefFile::Problem ProblemOf(int code) {
    // Extended result codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB)
    // becomes 11, SQLITE_CORRUPT.
    code &= 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_FORMAT
               ? PrefFile::Problem::Damaged
               : PrefFile::Problem::Unavailable;
}
} // namespace

std::unique_ptr<PrefFile> PrefFile::Open(const std::filesystem::path& path, Values& values,
                                         std::string& error, Problem& problem) {
    auto db = std::make_unique<Database>(path);
    const auto failed = [&](int code, std::string message) {
        problem = ProblemOf(code);
        error = std::move(message);
        return nullptr;
    };
    if (!db->ok()) {
        return failed(db->code(), db->error());
    }
    // quick_check reads every page, so a damaged file is caught here and not halfway through a match.
    {
        // The inner scope finalizes this statement before the schema runs; it is stepped once, not
        // to its end, and would otherwise keep its read open.
        Statement check(*db, "PRAGMA quick_check;");
        if (!check.ok()) {
            return failed(sqlite3_errcode(db->get()), sqlite3_errmsg(db->get()));
        }
        const int rc = check.Step();
        if (rc != SQLITE_ROW) {
            return failed(rc, sqlite3_errmsg(db->get()));
        }
        // A sound file gives the single row "ok"; otherwise the rows describe problems, so the
        // first row settles it.
        if (check.ColumnText(0) != "ok") {
            return failed(SQLITE_CORRUPT, "integrity check failed");
        }
    }
    if (!db->Execute(kSchema)) {
        return failed(db->code(), db->error());
    }
    Statement read(*db, "SELECT key, int_value, text_value FROM prefs;");
    if (!read.ok()) {
        return failed(sqlite3_errcode(db->get()), sqlite3_errmsg(db->get()));
    }
    int rc;
    // Rows go straight into `values`, which is not cleared first, so a failure further down can
    // leave it partly filled.
    while ((rc = read.Step()) == SQLITE_ROW) {
        std::string key = read.ColumnText(0);
        // SQLite column types are only a preference, and IF NOT EXISTS accepts an older table as
        // it is, so each stored value's real type is tested.
        if (read.ColumnType(1) == SQLITE_INTEGER) {
            const long long value = read.ColumnInt(1);
            // The column is read as 64 bits: 2147483648 is refused here, where the cast alone
            // would turn it into -2147483648.
            if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
                return failed(SQLITE_CORRUPT, "key \"" + key + "\" holds " + std::to_string(value) +
                                                  ", outside 32-bit range");
            }
            values[std::move(key)] = static_cast<int32_t>(value);
        } else if (read.ColumnType(2) == SQLITE_TEXT) {
            values[std::move(key)] = read.ColumnText(2);
        } else {
            return failed(SQLITE_CORRUPT, "key \"" + key + "\" holds neither an integer nor a text");
        }
    }
    // The loop ends on any code but SQLITE_ROW; without this test a read cut short would pass for
    // a complete table.
    if (rc != SQLITE_DONE) {
        return failed(rc, sqlite3_errmsg(db->get()));
    }
    return std::unique_ptr<PrefFile>(new PrefFile(std::move(db)));
}

bool PrefFile::Write(const Values& values, const std::set<std::string, std::less<>>& dirty, bool deleteAll,
                     std::string& error) {
    // IMMEDIATE takes the write lock now, so a competing writer is met before any change. No
    // transaction is open if this fails, hence no rollback.
    if (!mDb->Execute("BEGIN IMMEDIATE;")) {
        error = mDb->error();
        return false;
    }
    // The message is copied before ROLLBACK runs, since that call can replace the connection's
    // error text.
    const auto fail = [&](std::string message) {
        error = std::move(message);
        mDb->Execute("ROLLBACK;");
        return false;
    };
    if (deleteAll && !mDb->Execute("DELETE FROM prefs;")) {
        return fail(mDb->error());
    }
    if (!mUpsert || !mRemove) {
        mUpsert = std::make_unique<Statement>(*mDb, "INSERT INTO prefs (key, int_value, text_value) VALUES "
                                                    "(?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET "
                                                    "int_value = ?2, text_value = ?3;");
        mRemove = std::make_unique<Statement>(*mDb, "DELETE FROM prefs WHERE key = ?1;");
        // Both statements are kept or neither, so a later save prepares the pair again.
        if (!mUpsert->ok() || !mRemove->ok()) {
            std::string message = sqlite3_errmsg(mDb->get());
            mUpsert.reset();
            mRemove.reset();
            return fail(std::move(message));
        }
    }
    // A null `value` means delete. For an upsert the unused column is bound to NULL: a key going
    // from 5 to "abc" ends with int_value NULL and text_value "abc", as the CHECK demands.
    const auto writeKey = [&](const std::string& key, const PrefStore::Value* value) {
        Statement& statement = value ? *mUpsert : *mRemove;
        statement.Reset();
        statement.Bind(1, key);
        if (value) {
            if (const auto* number = std::get_if<int32_t>(value)) {
                statement.Bind(2, static_cast<long long>(*number));
                statement.BindNull(3);
            } else {
                statement.BindNull(2);
                statement.Bind(3, std::get<std::string>(*value));
            }
        }
        const bool written = statement.Step() == SQLITE_DONE;
        statement.Reset(); // a kept statement holds no binding or lock between saves
        return written;
    };
    // With the table just emptied, unchanged keys must be written back too, so `dirty` is not
    // consulted.
    if (deleteAll) {
        for (const auto& [key, value] : values) {
            if (!writeKey(key, &value)) {
                return fail(sqlite3_errmsg(mDb->get()));
            }
        }
    } else {
        // With dirty {a, b} and values {a: 1}, a is upserted and b removed; removing a key that
        // has no row still succeeds.
        for (const std::string& key : dirty) {
            const auto found = values.find(key);
            if (!writeKey(key, found == values.end() ? nullptr : &found->second)) {
                return fail(sqlite3_errmsg(mDb->get()));
            }
        }
    }
    if (!mDb->Execute("COMMIT;")) {
        return fail(mDb->error());
    }
    return true;
}

} // namespace engine::sqlite
