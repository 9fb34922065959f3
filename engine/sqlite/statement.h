// engine/sqlite/statement.h: RAII owners for an SQLite connection and a prepared statement.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine::sqlite {

class Database {
public:
    // Opens or creates; check ok() and error().
    explicit Database(const std::filesystem::path& path);
    bool ok() const { return mDb != nullptr && mError.empty(); }
    const std::string& error() const { return mError; }
    // The primary result code of the last failure (SQLITE_BUSY, SQLITE_CORRUPT, …); SQLITE_OK without one.
    int code() const { return mCode; }
    sqlite3* get() const { return mDb.get(); }
    // Runs statements without results; returns false and keeps the error on failure.
    bool Execute(std::string_view sql);

private:
    struct Close {
        void operator()(sqlite3* db) const { sqlite3_close(db); }
    };
    std::unique_ptr<sqlite3, Close> mDb;
    std::string mError;
    int mCode = SQLITE_OK;
};

class Statement {
public:
    Statement(const Database& db, std::string_view sql);
    Statement(Statement&&) noexcept = default;
    Statement& operator=(Statement&&) noexcept = default;

    bool ok() const { return mStmt != nullptr; }
    sqlite3_stmt* get() const { return mStmt.get(); }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return sqlite3_step(mStmt.get()); }
    void Reset() {
        sqlite3_reset(mStmt.get());
        sqlite3_clear_bindings(mStmt.get());
    }
    void Bind(int index, std::string_view text) {
        sqlite3_bind_text(mStmt.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int index, long long value) { sqlite3_bind_int64(mStmt.get(), index, value); }
    void BindNull(int index) { sqlite3_bind_null(mStmt.get(), index); }
    long long ColumnInt(int column) const { return sqlite3_column_int64(mStmt.get(), column); }
    std::string ColumnText(int column) const;
    int ColumnType(int column) const { return sqlite3_column_type(mStmt.get(), column); }

private:
    struct Finalize {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    std::unique_ptr<sqlite3_stmt, Finalize> mStmt;
};

} // namespace engine::sqlite
