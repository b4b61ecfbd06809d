#pragma once
// What the platform's "id" carries between objects: an argument of a performed selector, a value
// reported to a key-value observer, a property's value. It is nil, a property-list value, a platform
// object or an error.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"

namespace ns {

class Object;
using ObjectPtr = std::shared_ptr<Object>;
using WeakObjectPtr = std::weak_ptr<Object>;

class Variant {
public:
    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(Value value) : storage_(std::move(value)) {}
    template <class T>
        requires(!std::is_same_v<std::decay_t<T>, Value> && !std::is_same_v<std::decay_t<T>, Variant> &&
                 !std::is_same_v<std::decay_t<T>, std::nullptr_t> && std::is_constructible_v<Value, T>)
    Variant(T&& value) : storage_(Value(std::forward<T>(value))) {}
    template <class T>
        requires std::is_base_of_v<Object, T>
    Variant(std::shared_ptr<T> object) {
        if (object) storage_ = ObjectPtr(std::move(object));
    }
    Variant(ErrorPtr error) {
        if (error) storage_ = std::move(error);
    }

    // Nil is the null value; a null object or error pointer becomes nil too.
    bool isNil() const { return isValue() && value().isNull(); }
    bool isValue() const { return storage_.index() == 0; }
    bool isObject() const { return storage_.index() == 1; }
    bool isError() const { return storage_.index() == 2; }

    // The value, or the null value when this holds an object or an error.
    const Value& value() const;
    ObjectPtr object() const;
    template <class T>
    std::shared_ptr<T> objectAs() const {
        return std::dynamic_pointer_cast<T>(object());
    }
    ErrorPtr error() const;

    // Shortcuts to the value's typed access; an object or an error gives the default.
    bool boolValue(bool fallback = false) const { return value().boolValue(fallback); }
    std::int64_t integerValue(std::int64_t fallback = 0) const { return value().integerValue(fallback); }
    double realValue(double fallback = 0) const { return value().realValue(fallback); }
    std::string stringValue(const std::string& fallback = {}) const { return value().stringValue(fallback); }

    // Values compare by equality, objects and errors by identity.
    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }

private:
    std::variant<Value, ObjectPtr, ErrorPtr> storage_;
};

}  // namespace ns
