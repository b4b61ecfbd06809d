/*
 * Keeps hits in a SQLite table used as a first-in, first-out queue: insert appends, oldest reads
 * the row with the lowest ID without deleting it, and remove drops a row by that ID. The
 * constructor prepares the statements that the other methods run again and again. A method whose
 * statement is null leaves the table alone.
 */
#include "analytics/tvx_hit_database.h"

#include <sqlite3.h>

#include "analytics/tvx_log.h"
#include "analytics/tvx_sqlite.h"

TVXHitDatabase::TVXHitDatabase(const std::string& path) {
    db_ = TVXOpenDatabase(path);
    if (!db_) return;
    char* message = nullptr;
    // AUTOINCREMENT never gives an ID twice, so ID order is insertion order whatever the
    // timestamps say.
    if (sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS HITS (ID INTEGER PRIMARY KEY AUTOINCREMENT, URL TEXT, TIMESTAMP INTEGER)",
                     nullptr, nullptr, &message) != SQLITE_OK) {
        TVXLogErrorFormat("Analytics - unable to create SQLITE database (%s)", message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db_);
        // The destructor closes db_ again, so a handle already closed here must not stay in it.
        db_ = nullptr;
        return;
    }
    insert_ = TVXPrepareStatement(db_, "INSERT INTO HITS (url, timestamp) VALUES (@URL, @TS)",
                      "Analytics - Can't prep SQL statement for queue function");
    remove_ = TVXPrepareStatement(db_, "DELETE FROM hits WHERE id=@ID", "Analytics - Can't prep SQL statement for delete function");
    oldest_ = TVXPrepareStatement(db_, "SELECT id, url, timestamp FROM hits ORDER BY id ASC LIMIT 1",
                      "Analytics - Can't prep SQL statement for select function");
    count_ = TVXPrepareStatement(db_, "SELECT COUNT(*) FROM HITS", "Analytics - Can't prep SQL statement for count function");
    removeAll_ = TVXPrepareStatement(db_, "DELETE FROM HITS", "Analytics - Can't prep SQL statement for delete all function");
}

TVXHitDatabase::~TVXHitDatabase() {
    // Statements go first: sqlite3_close refuses a connection that still has some. Null is
    // harmless to both calls.
    for (sqlite3_stmt* statement : {insert_, remove_, oldest_, count_, removeAll_}) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

bool TVXHitDatabase::insert(const std::string& url, std::int64_t timestamp) {
    bool stored = false;
    if (insert_) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on the
        // caller's string.
        sqlite3_bind_text(insert_, 1, url.data(), static_cast<int>(url.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert_, 2, timestamp);
        stored = TVXStepOnce(insert_) == SQLITE_DONE;
    }
    if (!stored) TVXLogErrorFormat("Analytics - Unable to insert url(%@)", TVXRedactIdentifiers(url));
    return stored;
}

void TVXHitDatabase::remove(std::int64_t id) {
    if (!remove_) return;
    sqlite3_bind_int64(remove_, 1, id);
    TVXStepOnce(remove_);
}

std::optional<TVXHitDatabase::Hit> TVXHitDatabase::oldest() {
    if (!oldest_) return std::nullopt;
    std::optional<Hit> hit;
    if (sqlite3_step(oldest_) == SQLITE_ROW) {
        hit = Hit{};
        hit->id = sqlite3_column_int64(oldest_, 0);
        hit->url = TVXColumnText(oldest_, 1);
        hit->timestamp = sqlite3_column_int64(oldest_, 2);
    }
    // Comes after the columns are read, since the reset ends SQLite's hold on their data; it also
    // readies the statement for the next call.
    sqlite3_reset(oldest_);
    return hit;
}

unsigned TVXHitDatabase::count() {
    // Zero also stands for a failure, not only for an empty table.
    if (!count_) return 0;
    unsigned n = 0;
    if (sqlite3_step(count_) == SQLITE_ROW) n = static_cast<unsigned>(sqlite3_column_int64(count_, 0));
    sqlite3_reset(count_);
    return n;
}

void TVXHitDatabase::removeAll() {
    if (removeAll_) TVXStepOnce(removeAll_);
}
