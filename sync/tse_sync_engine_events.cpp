/*
 * Builds the engine-wide events and their one-line descriptions for the log. Values are checked
 * and stored during construction into const members, so an event does not change after it has been
 * posted and listeners can read it without a lock.
 */
#include "sync/tse_sync_engine_events.h"

#include "platform/foundation/format.h"
#include "platform/foundation/system_log.h"

namespace tse {

TSESyncEngineErrorEvent::TSESyncEngineErrorEvent(int code, const std::optional<std::string>& message)
    : error_(makeSyncEngineError(code, message)) {}

std::string TSESyncEngineErrorEvent::description() const {
    return ns::format(R"(TSESyncEngineErrorEvent: code="%d" message="%@")", error_->code(),
                      error_->localizedDescription());
}

namespace {
// Called from the initializer list, because percentComplete_ is const and cannot be corrected
// later: 100 is kept, 101 becomes 0.
unsigned acceptedPercentage(unsigned percent) {
    if (percent <= 100) return percent;
    ns::NSLog("Invalid percentage: %d", percent);
    return 0;
}
}  // namespace

TSESyncEngineProgressEvent::TSESyncEngineProgressEvent(unsigned percentComplete, std::string debugInfo)
    : percentComplete_(acceptedPercentage(percentComplete)), debugInfo_(std::move(debugInfo)) {}

std::string TSESyncEngineProgressEvent::description() const {
    return ns::format(R"(TSESyncEngineProgressEvent: percent_complete="%d" debug_info="%@")", percentComplete_,
                      debugInfo_);
}

std::string TSESyncEngineBridgeItemListEvent::description() const {
    std::string list;
    for (const auto& path : files_) list += (list.empty() ? "" : ", ") + path;
    return ns::format(R"(TSESyncEngineBridgeItemListEvent: files="%@")", list);
}

}  // namespace tse
