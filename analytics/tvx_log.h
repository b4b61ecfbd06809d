#pragma once
// The SDK's three log lines, written to the system log: errors always, warnings and debug lines only while
// debug logging is on. Nothing the SDK reports ever reaches its caller; these lines are all there is.

#include <string>

#include "platform/foundation/format.h"

// The debug-logging switch that gates warnings and debug lines (the configuration's `debugLogging`).
bool TVXMobileConfigGetDebugLogging();
void TVXMobileConfigSetDebugLogging(bool on);

void TVXLogDebug(const std::string& message);
void TVXLogWarning(const std::string& message);
void TVXLogError(const std::string& message);

template <typename... Args>
void TVXLogDebugFormat(const std::string& fmt, const Args&... args) {
    if (TVXMobileConfigGetDebugLogging()) TVXLogDebug(ns::format(fmt, args...));
}

template <typename... Args>
void TVXLogWarningFormat(const std::string& fmt, const Args&... args) {
    if (TVXMobileConfigGetDebugLogging()) TVXLogWarning(ns::format(fmt, args...));
}

template <typename... Args>
void TVXLogErrorFormat(const std::string& fmt, const Args&... args) {
    TVXLogError(ns::format(fmt, args...));
}

// A hit's URL tail fit for a log line: the values of the analytics id ("aid") and the visitor id ("vid")
// are replaced, so that no identifier of the user reaches the log in the clear.
std::string TVXRedactIdentifiers(const std::string& tail);
