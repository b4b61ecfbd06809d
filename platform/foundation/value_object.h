#pragma once
// A property-list value as an object, for the places that hand an object around (a notification's
// sender): a number or a text posted as the object of a notification.

#include <memory>

#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace ns {

class ValueObject : public Object {
public:
    explicit ValueObject(Value value) : value_(std::move(value)) {}
    static std::shared_ptr<ValueObject> make(Value value) { return std::make_shared<ValueObject>(std::move(value)); }
    const Value& value() const { return value_; }

private:
    Value value_;
};

}  // namespace ns
