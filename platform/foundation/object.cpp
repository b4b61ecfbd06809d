/*
 * Looks up methods and property getters by name in two maps per object. mutex_ covers just the map
 * access: the stored function is copied out and called after the lock is released, so it may use
 * the same object again. Registering a name a second time replaces its earlier function.
 */
#include "platform/foundation/object.h"

namespace ns {

void Object::registerSelector(const Selector& selector, std::function<void(const Variant&)> method) {
    std::lock_guard lock(mutex_);
    selectors_[selector] = std::move(method);
}

void Object::registerSelector(const Selector& selector, std::function<void()> method) {
    // Wrapped to fit the one-argument form the map stores, so performSelector() has a single way
    // to call.
    registerSelector(selector, [method = std::move(method)](const Variant&) { method(); });
}

bool Object::respondsToSelector(const Selector& selector) const {
    std::lock_guard lock(mutex_);
    return selectors_.count(selector) != 0;
}

bool Object::performSelector(const Selector& selector) { return performSelector(selector, Variant()); }

bool Object::performSelector(const Selector& selector, const Variant& argument) {
    std::function<void(const Variant&)> method;
    {
        std::lock_guard lock(mutex_);
        auto it = selectors_.find(selector);
        if (it == selectors_.end()) return false;
        method = it->second;  // a copy: the method may replace itself while it runs
    }
    // Keep the receiver alive for the whole call even if the method drops the last owner.
    auto keepAlive = weak_from_this().lock();
    method(argument);
    return true;
}

void Object::declareProperty(const std::string& key, std::function<Variant()> getter) {
    std::lock_guard lock(mutex_);
    properties_[key] = std::move(getter);
}

bool Object::hasProperty(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return properties_.count(key) != 0;
}

Variant Object::valueForKey(const std::string& key) const {
    std::function<Variant()> getter;
    {
        std::lock_guard lock(mutex_);
        auto it = properties_.find(key);
        if (it == properties_.end()) return {};
        getter = it->second;
    }
    return getter();
}

// For "a.b" the first pass finds the dot at 1, reads "a" and moves start to 2; the second finds no
// dot and returns "b" of that object.
Variant Object::valueForKeyPath(const std::string& keyPath) const {
    const Object* current = this;
    ObjectPtr holder;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = keyPath.find('.', start);
        Variant value = current->valueForKey(keyPath.substr(start, dot == std::string::npos ? dot : dot - start));
        if (dot == std::string::npos) return value;
        // Owns the intermediate object for the next pass, since value ends with this one and
        // current is a raw pointer.
        holder = value.object();
        if (!holder) return {};
        current = holder.get();
        start = dot + 1;
    }
}

}  // namespace ns

namespace ns {
Object::~Object() = default;
}  // namespace ns
