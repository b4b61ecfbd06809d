#pragma once
// The stored timed actions: "TVXMobileTimedEventsCache.sqlite" with its two tables (TIMEDACTIONS and
// CONTEXTDATA) and its ten statements, prepared once when the file is opened. Not thread-safe: only the
// timed-action queue calls it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

struct sqlite3;
struct sqlite3_stmt;

// One stored action as read back: its name, context data (texts), row id and two start times (seconds
// since 1970; the adjusted one moved forward by every pause since).
struct TVXAnalyticsTimedAction {
    std::string name;
    ns::Dictionary contextData;
    int databaseID = 0;
    double startTime = 0;
    double adjustedStartTime = 0;

    // Nothing for an empty name.
    static std::optional<TVXAnalyticsTimedAction> timedAction(const std::string& name, ns::Dictionary data,
                                                              double startTime, double adjustedStartTime,
                                                              int databaseID);
    // Now (fractional seconds of the SDK's clock) as both starts, row id 0.
    static std::optional<TVXAnalyticsTimedAction> timedAction(const std::string& name, ns::Dictionary startData);
    void adjustStartTime(double seconds) { adjustedStartTime += seconds; }
};

class TVXTimedActionStore {
public:
    // Opens (or creates) the file, makes the tables and prepares the statements; every failure is logged
    // and leaves the store without the statements that follow it.
    explicit TVXTimedActionStore(const std::string& path);
    ~TVXTimedActionStore();
    TVXTimedActionStore(const TVXTimedActionStore&) = delete;
    TVXTimedActionStore& operator=(const TVXTimedActionStore&) = delete;

    // Each answers false when the statement is missing or did not finish with done.
    bool insertAction(const std::string& name, std::int64_t start);
    bool shiftAdjustedStarts(std::int64_t seconds);
    bool deleteContext(int actionID);
    bool deleteAction(int actionID);
    bool insertContextValue(int actionID, const std::string& key, const std::string& value);
    bool updateContextValue(int actionID, const std::string& key, const std::string& value);

    // The first row of that name with its context data; nothing when there is none.
    std::optional<TVXAnalyticsTimedAction> readAction(const std::string& name);
    // The first row's id for that name.
    std::optional<int> actionID(const std::string& name);
    bool actionExists(const std::string& name);
    bool contextKeyExists(int actionID, const std::string& key);

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insertAction_ = nullptr;
    sqlite3_stmt* shift_ = nullptr;
    sqlite3_stmt* selectAction_ = nullptr;
    sqlite3_stmt* deleteAction_ = nullptr;
    sqlite3_stmt* actionExists_ = nullptr;
    sqlite3_stmt* insertContext_ = nullptr;
    sqlite3_stmt* updateContext_ = nullptr;
    sqlite3_stmt* selectContext_ = nullptr;
    sqlite3_stmt* deleteContext_ = nullptr;
    sqlite3_stmt* contextExists_ = nullptr;
};
