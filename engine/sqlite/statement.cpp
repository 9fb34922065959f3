// engine/sqlite/statement.cpp: SQLite connection and statement owners.
#include "engine/sqlite/statement.h"

namespace engine::sqlite {

Database::Database(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    mDb.reset(db);
    if (rc != SQLITE_OK) {
        mError = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        mCode = rc & 0xFF;
        return;
    }
    sqlite3_busy_timeout(db, 2000); // a second process on the same data dir waits instead of failing
}

bool Database::Execute(std::string_view sql) {
    // Statement by statement over the text itself: copying it for sqlite3_exec would allocate on every save.
    const char* next = sql.data();
    const char* const end = sql.data() + sql.size();
    while (next < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(mDb.get(), next, static_cast<int>(end - next), &raw, &tail);
        if (rc == SQLITE_OK && raw) {
            while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            }
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        if (rc != SQLITE_OK) {
            mCode = rc & 0xFF;
            mError = sqlite3_errmsg(mDb.get()); // read before the finalize below can replace it
        }
        sqlite3_finalize(raw); // a no-op on null
        if (rc != SQLITE_OK) {
            return false;
        }
        if (!raw) { // only blanks or a comment were left
            break;
        }
        next = tail;
    }
    return true;
}

Statement::Statement(const Database& db, std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) == SQLITE_OK) {
        mStmt.reset(stmt);
    }
}

std::string Statement::ColumnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStmt.get(), column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(mStmt.get(), column)))
                : std::string();
}

} // namespace engine::sqlite
