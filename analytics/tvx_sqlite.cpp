/*
 * Wraps opening, preparing, stepping and reading, so that callers get a null or a result code and
 * failures to open or prepare are logged.
 */
#include "analytics/tvx_sqlite.h"

#include <sqlite3.h>

#include "analytics/tvx_log.h"

sqlite3* TVXOpenDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK)
        return db;
    TVXLogErrorFormat("Analytics - Unable to open database (%s)", path);
    // SQLite usually hands back a handle even when opening fails, and it must be closed; closing
    // null does nothing.
    sqlite3_close(db);
    return nullptr;
}

sqlite3_stmt* TVXPrepareStatement(sqlite3* db, const char* sql, const char* failure) {
    sqlite3_stmt* statement = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        TVXLogErrorFormat(failure);
        return nullptr;
    }
    return statement;
}

int TVXStepOnce(sqlite3_stmt* statement) {
    // The result is kept before the reset, after which the row's columns can no longer be read.
    int result = sqlite3_step(statement);
    sqlite3_clear_bindings(statement);
    sqlite3_reset(statement);
    return result;
}

std::string TVXColumnText(sqlite3_stmt* statement, int column) {
    // The text is fetched before its byte count, so the count belongs to the UTF-8 form.
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}
