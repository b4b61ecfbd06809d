#pragma once
// The SQLite steps both of the SDK's databases take alike.

#include <string>

struct sqlite3;
struct sqlite3_stmt;

// Opens (or creates) the file for one thread at a time; null with the failure logged.
sqlite3* TVXOpenDatabase(const std::string& path);
// The prepared statement, or null with `failure` logged as an error.
sqlite3_stmt* TVXPrepareStatement(sqlite3* db, const char* sql, const char* failure);
// Steps once, then clears the bindings and resets the statement for its next use; SQLite's result.
int TVXStepOnce(sqlite3_stmt* statement);
// A text column of the current row ("" for null).
std::string TVXColumnText(sqlite3_stmt* statement, int column);
