/*
 * Makes errors in the engine's domain and turns the object of a notification into log text.
 */
#include "sync/tse_sync_event.h"

#include "sync/tse_constants.h"
#include "sync/tse_sync_file.h"

namespace tse {

ns::ErrorPtr makeSyncEngineError(int code, const std::optional<std::string>& message) {
    ns::Dictionary userInfo;
    // Without a message the key is left out, not set to an empty text.
    if (message) userInfo[ns::NSLocalizedDescriptionKey] = *message;
    return ns::Error::make(TSEErrorDomain, code, std::move(userInfo));
}

std::string describeSyncObject(const ns::ObjectPtr& object) {
    if (!object) return "(null)";
    if (auto event = std::dynamic_pointer_cast<TSESyncEvent>(object)) return event->description();
    if (auto file = std::dynamic_pointer_cast<TSESyncFile>(object)) return file->description();
    return "(object)";
}

}  // namespace tse
