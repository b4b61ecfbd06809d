/*
 * Opens SQLite connections, runs statements on them and turns result codes into the platform's
 * errors. A statement is prepared on a database, bound once with bindAll, then either stepped row
 * by row with columns read after each Row, or driven to the end by run. Only run consults the test
 * fault hook; execute and direct calls to step do not. A statement keeps a plain pointer to its
 * database for error reports, so the database object must outlive it.
 */
#include "platform/store/sqlite_database.h"

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/store/store_errors.h"

namespace store::detail {

namespace {

std::mutex hookMutex;
std::function<bool(std::size_t)> writeFaultHook;
std::atomic<std::size_t> writeCount{0};
// Atomic because run reads it after injectedWriteFault has released hookMutex.
std::atomic<int> writeFaultResult{SQLITE_IOERR_WRITE};

bool injectedWriteFault() {
    std::lock_guard lock(hookMutex);
    if (!writeFaultHook) return false;
    // The count advances only while a hook is installed and restarts at 0 with each installation,
    // so a hook answering true for index 2 fails the third run after it was set. The hook is
    // called with hookMutex held and must not install or remove a hook itself.
    return writeFaultHook(writeCount++);
}

ns::ErrorPtr errorForResult(int resultCode, const std::string& message, const std::string& path) {
    auto underlying = ns::Error::make(NSSQLiteErrorDomain, resultCode,
                                      ns::Dictionary{{ns::NSLocalizedDescriptionKey, message}});
    // The low byte of an extended code is its primary code. SQLITE_READONLY_ROLLBACK is 776, whose
    // low byte is 8, SQLITE_READONLY; it has to be tested first, or an interrupted save would be
    // reported as a read-only store.
    int primary = resultCode & 0xff;
    if (resultCode == SQLITE_READONLY_ROLLBACK)
        return storeError(NSFileReadUnknownError,
                          "The store was left in the middle of a save; opening it for writing recovers it.", path,
                          underlying);
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return storeError(NSFileReadCorruptFileError, "The file is not a store or is damaged.", path, underlying);
    if (primary == SQLITE_READONLY)
        return storeError(NSPersistentStoreSaveError, "The store is read-only.", path, underlying);
    if (primary == SQLITE_FULL)
        return storeError(NSFileWriteOutOfSpaceError, "There is not enough space on the disk for the store.", path,
                          underlying);
    return storeError(NSSQLiteError, "SQLite failed: " + message, path, underlying);
}

}  // namespace

// Doubling is SQL's escape for a quote inside an identifier: a"b becomes "a""b".
std::string quoted(const std::string& identifier) {
    std::string result = "\"";
    for (char c : identifier) {
        if (c == '"') result += '"';
        result += c;
    }
    return result + "\"";
}

void setWriteFaultHookForTesting(std::function<bool(std::size_t)> hook) {
    setWriteFaultHookForTesting(std::move(hook), SQLITE_IOERR_WRITE);
}

void setWriteFaultHookForTesting(std::function<bool(std::size_t)> hook, int resultCode) {
    std::lock_guard lock(hookMutex);
    writeFaultHook = std::move(hook);
    writeCount = 0;
    writeFaultResult = resultCode;
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path, Mode mode, ns::ErrorPtr* error) {
    // NOMUTEX leaves out SQLite's lock on the connection, so threads must not use one connection
    // at the same time.
    int flags = SQLITE_OPEN_NOMUTEX;
    std::string name = path;
    switch (mode) {
        case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
        case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
        case Mode::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
        case Mode::Memory:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY;
            name = ":memory:";
            break;
    }
    std::error_code ignored;
    // Checked beforehand so that a missing file gets its own error code; SQLite would report it as
    // SQLITE_CANTOPEN, like a file that exists but cannot be opened.
    if (mode != Mode::Memory && mode != Mode::Create && !std::filesystem::exists(path, ignored)) {
        fail(error, storeError(NSFileReadNoSuchFileError, "The store file does not exist.", path));
        return nullptr;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which must be closed. The message is copied
        // first because it belongs to that handle.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        bool cannotOpen = (rc & 0xff) == SQLITE_CANTOPEN;
        fail(error, !cannotOpen ? errorForResult(rc, message, path)
                    : mode == Mode::Create
                        ? storeError(NSFileWriteUnknownError, "The store file cannot be created: " + message, path)
                        : storeError(NSFileReadUnknownError, "The store file cannot be opened: " + message, path));
        return nullptr;
    }
    // From here on calls return extended codes, which errorForResult needs to recognize
    // SQLITE_READONLY_ROLLBACK.
    sqlite3_extended_result_codes(db, 1);
    // Another connection's write (a migration reading the same file) is waited for, not failed on.
    sqlite3_busy_timeout(db, 5000);
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(db, path));
    // Reading the header now makes a file that is no database fail here rather than on first use.
    if (!database->execute("PRAGMA schema_version", error)) return nullptr;
    return database;
}

// The v2 close puts off releasing the connection while statements are still unfinalized, where
// sqlite3_close would refuse with SQLITE_BUSY.
SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(db_); }

ns::ErrorPtr SqliteDatabase::lastError(int resultCode) const {
    // The message is that of the connection's latest call, so this must run before anything else
    // uses the connection.
    return errorForResult(resultCode, sqlite3_errmsg(db_), path_);
}

bool SqliteDatabase::execute(const std::string& sql, ns::ErrorPtr* error) {
    auto statement = SqliteStatement::prepare(*this, sql, error);
    if (!statement) return false;
    while (true) {
        auto step = statement->step(error);
        if (step == SqliteStatement::Step::Failed) return false;
        if (step == SqliteStatement::Step::Done) return true;
    }
}

std::optional<SqliteStatement> SqliteStatement::prepare(SqliteDatabase& db, const std::string& sql, ns::ErrorPtr* error) {
    sqlite3_stmt* statement = nullptr;
    // The tail pointer is null, so only the first statement in the text is compiled; several
    // statements need several calls.
    int rc = sqlite3_prepare_v2(db.handle(), sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(error, db.lastError(rc));
        return std::nullopt;
    }
    return SqliteStatement(db, statement);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : db_(other.db_), statement_(other.statement_) {
    // Leaves one owner: the moved-from destructor then finalizes null, which SQLite ignores.
    other.statement_ = nullptr;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

// SQLite numbers parameters from 1, so values[0] goes to parameter 1. Parameters beyond the given
// values stay NULL, and a value too many fails with SQLITE_RANGE.
bool SqliteStatement::bindAll(const std::vector<SqlValue>& values, ns::ErrorPtr* error) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        int index = static_cast<int>(i + 1);
        const auto& value = values[i];
        int rc = SQLITE_OK;
        if (auto integer = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(statement_, index, *integer);
        } else if (auto real = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(statement_, index, *real);
        } else if (auto text = std::get_if<std::string>(&value)) {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the values may be destroyed before
            // the statement is stepped. The explicit length keeps text with embedded zero bytes
            // whole.
            rc = sqlite3_bind_text64(statement_, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (auto data = std::get_if<ns::Data>(&value)) {
            // An empty blob is still a blob, not NULL.
            rc = data->empty() ? sqlite3_bind_zeroblob(statement_, index, 0)
                               : sqlite3_bind_blob64(statement_, index, data->data(), data->size(), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(statement_, index);
        }
        if (rc != SQLITE_OK) return fail(error, db_->lastError(rc));
    }
    return true;
}

SqliteStatement::Step SqliteStatement::step(ns::ErrorPtr* error) {
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    fail(error, db_->lastError(rc));
    return Step::Failed;
}

bool SqliteStatement::run(ns::ErrorPtr* error) {
    // Asked before the first step, so an injected failure leaves the database untouched by this
    // statement.
    if (injectedWriteFault()) {
        const int code = writeFaultResult;
        return fail(error, errorForResult(code, std::string(sqlite3_errstr(code)) + " (injected)", db_->path()));
    }
    while (true) {
        auto result = step(error);
        if (result == Step::Failed) return false;
        if (result == Step::Done) return true;
    }
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(statement_); }

// Columns count from 0, unlike parameters. The value is copied out, because SQLite's pointers last
// only until the next step or finalize.
SqlValue SqliteStatement::column(int index) const {
    switch (sqlite3_column_type(statement_, index)) {
        case SQLITE_INTEGER: return std::int64_t(sqlite3_column_int64(statement_, index));
        case SQLITE_FLOAT: return sqlite3_column_double(statement_, index);
        case SQLITE_TEXT: {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
            // The size is asked for after the text pointer, since fetching the text may convert it
            // and change its length.
            return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)));
        }
        case SQLITE_BLOB: {
            auto bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, index));
            auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, index));
            // SQLite returns a null pointer for a zero-length blob, which becomes empty data and
            // so stays distinct from NULL.
            return bytes ? ns::Data(bytes, bytes + size) : ns::Data();
        }
        default: return SqlValue{};
    }
}

}  // namespace store::detail
