#pragma once
// A thin owner of an SQLite connection and its prepared statements. Internal to the store. SQL text here
// is built only from names the model checked; every value is bound as a parameter.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/store/sql_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace store::detail {

// "name" with the quotes SQL needs around an identifier (names never hold quotes, but doubling them
// keeps the helper safe on its own).
std::string quoted(const std::string& identifier);

class SqliteDatabase {
public:
    enum class Mode { ReadOnly, ReadWrite, Create, Memory };

    // Nothing, with the platform's error, when the file is missing (260), not a database (259) or cannot
    // be opened.
    static std::unique_ptr<SqliteDatabase> open(const std::string& path, Mode mode, ns::ErrorPtr* error);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    sqlite3* handle() const { return db_; }
    const std::string& path() const { return path_; }

    // Runs SQL that binds nothing and returns no rows (schema, transactions).
    bool execute(const std::string& sql, ns::ErrorPtr* error);
    // The connection's last failure as the platform's error.
    ns::ErrorPtr lastError(int resultCode) const;

private:
    SqliteDatabase(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    sqlite3* db_;
    std::string path_;
};

class SqliteStatement {
public:
    static std::optional<SqliteStatement> prepare(SqliteDatabase& db, const std::string& sql, ns::ErrorPtr* error);
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    ~SqliteStatement();

    // Binds the values to the parameters 1, 2, ...
    bool bindAll(const std::vector<SqlValue>& values, ns::ErrorPtr* error);

    enum class Step { Row, Done, Failed };
    Step step(ns::ErrorPtr* error);
    // Steps through a statement that writes; false with the error when it fails (or a test's fault hook
    // says this write fails).
    bool run(ns::ErrorPtr* error);

    int columnCount() const;
    SqlValue column(int index) const;

private:
    SqliteStatement(SqliteDatabase& db, sqlite3_stmt* statement) : db_(&db), statement_(statement) {}
    SqliteDatabase* db_;
    sqlite3_stmt* statement_;
};

// Tests: called before every write of a save or a schema creation with the write's number (0, 1, ... in
// this process); answering true makes that write fail as a disk error would. An empty function removes it.
void setWriteFaultHookForTesting(std::function<bool(std::size_t writeIndex)> hook);
// The same, the injected failure having SQLite's result code `resultCode` (SQLITE_FULL for a full disk).
void setWriteFaultHookForTesting(std::function<bool(std::size_t writeIndex)> hook, int resultCode);

}  // namespace store::detail
