#pragma once
// What every event object the facade and the bridge send with their notifications has in common: it is
// fixed at creation and describes itself for the log lines of whoever receives it.

#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"

namespace tse {

class TSESyncEvent : public ns::Object {
public:
    virtual std::string description() const = 0;
};

// An error of the facade's domain: the code, and the message as its description when there is one.
ns::ErrorPtr makeSyncEngineError(int code, const std::optional<std::string>& message);

// The description of a notification's object: an event's or a sync file's own, "(null)" for none.
std::string describeSyncObject(const ns::ObjectPtr& object);

}  // namespace tse
