#include "analytics/tvx_log.h"

#include <atomic>

#include "platform/foundation/system_log.h"

namespace {

// Kept outside the configuration object so that loading the configuration, which logs, never has to ask
// the object it is still making.
std::atomic<bool>& debugLoggingSwitch() {
    static std::atomic<bool> on{false};
    return on;
}

constexpr const char* kRedacted = "(hidden)";

}  // namespace

bool TVXMobileConfigGetDebugLogging() { return debugLoggingSwitch().load(); }
void TVXMobileConfigSetDebugLogging(bool on) { debugLoggingSwitch().store(on); }

void TVXLogDebug(const std::string& message) {
    if (TVXMobileConfigGetDebugLogging()) ns::systemLog("TVXMobile Debug: " + message);
}

void TVXLogWarning(const std::string& message) {
    if (TVXMobileConfigGetDebugLogging()) ns::systemLog("TVXMobile Warning: " + message);
}

void TVXLogError(const std::string& message) { ns::systemLog("TVXMobile Error: " + message); }

std::string TVXRedactIdentifiers(const std::string& tail) {
    std::string out;
    out.reserve(tail.size());
    std::size_t start = 0;
    // Pairs are separated by "&" (the query begins after "?"); only whole keys match, at any depth, since a
    // caller's context data could carry the same names.
    while (start <= tail.size()) {
        std::size_t end = tail.find_first_of("&?", start);
        if (end == std::string::npos) end = tail.size();
        std::string_view piece(tail.data() + start, end - start);
        if (piece.starts_with("aid=") || piece.starts_with("vid=")) {
            out.append(piece.substr(0, 4));
            out.append(kRedacted);
        } else {
            out.append(piece);
        }
        if (end == tail.size()) break;
        out.push_back(tail[end]);
        start = end + 1;
    }
    return out;
}
