#include "xplat/libs/sketch/v1/src/base/platform/ns_object_closure.h"

#include "platform/foundation/object.h"

namespace base {

namespace {

// Carries an event's address to a platform-object listener. Being an object of its own class, it
// cannot be confused with any other argument.
class EventArgument : public ns::Object {
public:
    explicit EventArgument(const Event& event) : event(&event) {}
    const Event* event;
};

}  // namespace

void sendEventToObject(NSObject& target, const ns::Selector& selector, const Event& event) {
    ns::Variant argument = eventArgument(event);
    target.performSelector(selector, argument);
    // A listener that kept the argument finds no event behind it once the call is over.
    argument.objectAs<EventArgument>()->event = nullptr;
}

ns::Variant eventArgument(const Event& event) { return ns::Variant(std::make_shared<EventArgument>(event)); }

const Event* eventFromArgument(const ns::Variant& argument) {
    std::shared_ptr<EventArgument> box = argument.objectAs<EventArgument>();
    return box ? box->event : nullptr;
}

}  // namespace base
