/*
 * Keeps timed actions in two SQLite tables, one for the actions and one for their context values,
 * whose rows point at an action by id. The constructor opens the database, makes the tables and
 * prepares the statements that the methods then reuse. A method binds its values from index 1,
 * steps its statement and, for a read, copies the columns out before the reset. A null statement
 * makes its method answer false or nothing.
 */
#include "analytics/tvx_timed_action_store.h"

#include <sqlite3.h>

#include "analytics/tvx_log.h"
#include "analytics/tvx_runtime.h"
#include "analytics/tvx_sqlite.h"

namespace {

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // The length is given in bytes, so the text needs no terminator, and SQLITE_TRANSIENT makes
    // SQLite take its own copy, so the caller's string need not outlive the call.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool createTable(sqlite3* db, const char* sql, const char* failure) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // The message can be null even on failure, hence the empty text. A message that was set is the
    // caller's to release, and sqlite3_free accepts null.
    TVXLogErrorFormat(failure, message ? message : "");
    sqlite3_free(message);
    return false;
}

}  // namespace

std::optional<TVXAnalyticsTimedAction> TVXAnalyticsTimedAction::timedAction(const std::string& name,
                                                                            ns::Dictionary data, double startTime,
                                                                            double adjustedStartTime, int databaseID) {
    if (name.empty()) return std::nullopt;
    // The braces fill the fields in their declared order, so the row id comes before the two start
    // times here although it is the last parameter.
    return TVXAnalyticsTimedAction{name, std::move(data), databaseID, startTime, adjustedStartTime};
}

std::optional<TVXAnalyticsTimedAction> TVXAnalyticsTimedAction::timedAction(const std::string& name,
                                                                            ns::Dictionary startData) {
    double now = static_cast<double>(TVXGetTimeSince1970());
    // Row id 0 marks an action that is not stored, since AUTOINCREMENT ids start at 1.
    return timedAction(name, std::move(startData), now, now, 0);
}

TVXTimedActionStore::TVXTimedActionStore(const std::string& path) {
    db_ = TVXOpenDatabase(path);
    if (!db_) return;
    // The second table refers to the first, so it is tried only once the first exists. If either
    // fails, the statements all stay null and the methods answer false or nothing.
    if (!createTable(db_,
                     "CREATE TABLE IF NOT EXISTS TIMEDACTIONS (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT, "
                     "STARTTIME INTEGER, ADJSTARTTIME INTEGER)",
                     "Analytics - unable to create TimedActions table (%s)") ||
        !createTable(db_,
                     "CREATE TABLE IF NOT EXISTS CONTEXTDATA (ID INTEGER PRIMARY KEY AUTOINCREMENT, ACTIONID INTEGER, "
                     "KEY TEXT, VALUE TEXT, FOREIGN KEY(ACTIONID) REFERENCES TIMEDACTIONS(ID))",
                     "Analytics - unable to create ContextData table (%s)")) {
        return;
    }
    // @START appears twice but is one parameter with index 2, so a single bind fills both start
    // columns and a new action begins with no pause counted.
    insertAction_ = TVXPrepareStatement(
        db_, "INSERT INTO TIMEDACTIONS (NAME, STARTTIME, ADJSTARTTIME) VALUES (@NAME, @START, @START)",
        "Analytics - Can't prep SQL statement for actions insert function");
    shift_ = TVXPrepareStatement(db_, "UPDATE TIMEDACTIONS SET ADJSTARTTIME=ADJSTARTTIME+@DELTA",
                                         "Analytics - Can't prep SQL statement for actions update function");
    selectAction_ = TVXPrepareStatement(db_, "SELECT ID, STARTTIME, ADJSTARTTIME FROM TIMEDACTIONS WHERE NAME=@NAME",
                                                "Analytics - Can't prep SQL statement for actions select function");
    deleteAction_ = TVXPrepareStatement(db_, "DELETE FROM TIMEDACTIONS WHERE ID=@ID",
                                                "Analytics - Can't prep SQL statement for actions delete function");
    actionExists_ = TVXPrepareStatement(db_, "SELECT COUNT(*) FROM TIMEDACTIONS WHERE NAME=@NAME",
                                                "Analytics - Can't prep SQL statement for actions exists function");
    insertContext_ = TVXPrepareStatement(
        db_, "INSERT INTO CONTEXTDATA(ACTIONID, KEY, VALUE) VALUES (@ACTIONID, @KEY, @VALUE)",
        "Analytics - Can't prep SQL statement for contextdata insert function");
    updateContext_ = TVXPrepareStatement(
        db_, "UPDATE CONTEXTDATA SET VALUE=@VALUE WHERE ACTIONID=@ACTIONID AND KEY=@KEY",
        "Analytics - Can't prep SQL statement for contextdata update function");
    selectContext_ = TVXPrepareStatement(db_, "SELECT KEY, VALUE FROM CONTEXTDATA WHERE ACTIONID=@ACTIONID",
                                                 "Analytics - Can't prep SQL statement for contextdata select function");
    deleteContext_ = TVXPrepareStatement(db_, "DELETE FROM CONTEXTDATA WHERE ACTIONID=@ACTIONID",
                                                 "Analytics - Can't prep SQL statement for contextdata delete function");
    contextExists_ = TVXPrepareStatement(
        db_, "SELECT COUNT(*) FROM CONTEXTDATA WHERE ACTIONID=@ACTIONID AND KEY=@KEY",
        "Analytics - Can't prep SQL statement for contextdata exists");
}

TVXTimedActionStore::~TVXTimedActionStore() {
    // Statements are finalized before the connection closes, because sqlite3_close refuses with
    // SQLITE_BUSY while one is left. Both calls accept null, so a partly opened store takes the
    // same path.
    for (sqlite3_stmt* statement : {insertAction_, shift_, selectAction_, deleteAction_, actionExists_, insertContext_,
                                    updateContext_, selectContext_, deleteContext_, contextExists_})
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

bool TVXTimedActionStore::insertAction(const std::string& name, std::int64_t start) {
    if (!insertAction_) return false;
    bindText(insertAction_, 1, name);
    sqlite3_bind_int64(insertAction_, 2, start);
    return TVXStepOnce(insertAction_) == SQLITE_DONE;
}

// The update has no WHERE clause, so each stored action moves. An adjusted start of 1000 shifted
// by 30 becomes 1030, while STARTTIME keeps 1000. An empty table still counts as success, since
// the update finishes with done.
bool TVXTimedActionStore::shiftAdjustedStarts(std::int64_t seconds) {
    if (!shift_) return false;
    sqlite3_bind_int64(shift_, 1, seconds);
    return TVXStepOnce(shift_) == SQLITE_DONE;
}

bool TVXTimedActionStore::deleteContext(int actionID) {
    if (!deleteContext_) return false;
    sqlite3_bind_int(deleteContext_, 1, actionID);
    return TVXStepOnce(deleteContext_) == SQLITE_DONE;
}

bool TVXTimedActionStore::deleteAction(int actionID) {
    if (!deleteAction_) return false;
    sqlite3_bind_int(deleteAction_, 1, actionID);
    return TVXStepOnce(deleteAction_) == SQLITE_DONE;
}

bool TVXTimedActionStore::insertContextValue(int actionID, const std::string& key, const std::string& value) {
    if (!insertContext_) return false;
    sqlite3_bind_int(insertContext_, 1, actionID);
    bindText(insertContext_, 2, key);
    bindText(insertContext_, 3, value);
    return TVXStepOnce(insertContext_) == SQLITE_DONE;
}

bool TVXTimedActionStore::updateContextValue(int actionID, const std::string& key, const std::string& value) {
    if (!updateContext_) return false;
    // The indexes follow the order of the parameters in the SQL, where @VALUE comes first, unlike
    // in the insert.
    bindText(updateContext_, 1, value);
    sqlite3_bind_int(updateContext_, 2, actionID);
    bindText(updateContext_, 3, key);
    return TVXStepOnce(updateContext_) == SQLITE_DONE;
}

std::optional<int> TVXTimedActionStore::actionID(const std::string& name) {
    if (!selectAction_) return std::nullopt;
    bindText(selectAction_, 1, name);
    std::optional<int> id;
    // The id has to be read before the reset, which ends access to the row's columns. The reset
    // also readies the statement for readAction, which shares it.
    if (sqlite3_step(selectAction_) == SQLITE_ROW) id = sqlite3_column_int(selectAction_, 0);
    sqlite3_clear_bindings(selectAction_);
    sqlite3_reset(selectAction_);
    return id;
}

std::optional<TVXAnalyticsTimedAction> TVXTimedActionStore::readAction(const std::string& name) {
    if (!selectAction_) return std::nullopt;
    bindText(selectAction_, 1, name);
    std::optional<TVXAnalyticsTimedAction> action;
    if (sqlite3_step(selectAction_) == SQLITE_ROW) {
        action = TVXAnalyticsTimedAction::timedAction(
            name, {}, static_cast<double>(sqlite3_column_int64(selectAction_, 1)),
            static_cast<double>(sqlite3_column_int64(selectAction_, 2)), sqlite3_column_int(selectAction_, 0));
    }
    sqlite3_clear_bindings(selectAction_);
    sqlite3_reset(selectAction_);
    // Without the context statement the action is still returned, with empty context data.
    if (!action || !selectContext_) return action;
    sqlite3_bind_int(selectContext_, 1, action->databaseID);
    while (sqlite3_step(selectContext_) == SQLITE_ROW)
        action->contextData[TVXColumnText(selectContext_, 0)] = ns::Value(TVXColumnText(selectContext_, 1));
    sqlite3_clear_bindings(selectContext_);
    sqlite3_reset(selectContext_);
    return action;
}

bool TVXTimedActionStore::actionExists(const std::string& name) {
    if (!actionExists_) return false;
    bindText(actionExists_, 1, name);
    // COUNT(*) gives one row even when nothing matches, so the count in it decides, not the
    // presence of a row. A failed step reads as absent.
    bool exists = sqlite3_step(actionExists_) == SQLITE_ROW && sqlite3_column_int64(actionExists_, 0) > 0;
    sqlite3_clear_bindings(actionExists_);
    sqlite3_reset(actionExists_);
    return exists;
}

// The table has no unique constraint on action and key, so this check is what lets a caller choose
// between updateContextValue and insertContextValue without doubling a key.
bool TVXTimedActionStore::contextKeyExists(int actionID, const std::string& key) {
    if (!contextExists_) return false;
    sqlite3_bind_int(contextExists_, 1, actionID);
    bindText(contextExists_, 2, key);
    bool exists = sqlite3_step(contextExists_) == SQLITE_ROW && sqlite3_column_int64(contextExists_, 0) >= 1;
    sqlite3_clear_bindings(contextExists_);
    sqlite3_reset(contextExists_);
    return exists;
}
