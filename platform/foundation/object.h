#pragma once
// The platform object: something with identity, held by shared_ptr. It carries what the platform's
// root object gives every class here:
// - named selectors, so that "an object and a selector" (target-action, listeners, responders,
//   delayed performs) can be stored as data and sent later;
// - named properties, read by key and watched by key-value observers (key_value_observing.h).
// Whoever stores an object only to call it back later holds it weakly.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/variant.h"

namespace ns {

using Selector = std::string;

namespace detail {
class KeyPathObservation;
struct KeyObserver {
    std::weak_ptr<KeyPathObservation> observation;
    std::size_t level = 0;  // index of the key path component this object answers
};
}  // namespace detail

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // --- Selectors -------------------------------------------------------------------------
    // A method the object answers by name. A method with no parameter is also sent when a caller
    // passes an argument (the argument is ignored), as the platform allows.
    void registerSelector(const Selector& selector, std::function<void(const Variant&)> method);
    void registerSelector(const Selector& selector, std::function<void()> method);
    bool respondsToSelector(const Selector& selector) const;
    // Sends the selector; false (and nothing happens) when the object does not answer it.
    bool performSelector(const Selector& selector);
    bool performSelector(const Selector& selector, const Variant& argument);

    // --- Properties (key-value coding) ------------------------------------------------------
    // Declares an observable property: the getter gives its current value.
    void declareProperty(const std::string& key, std::function<Variant()> getter);
    bool hasProperty(const std::string& key) const;
    // The property's value; nil when no such property is declared.
    Variant valueForKey(const std::string& key) const;
    // Follows a dotted path through objects; nil as soon as a step is not an object.
    Variant valueForKeyPath(const std::string& keyPath) const;

    // Announce a change of a property to its observers. Setters call these around every change,
    // also when the new value equals the old one, as the platform does.
    void willChangeValueForKey(const std::string& key);
    void didChangeValueForKey(const std::string& key);
    template <class Change>
    void changeValueForKey(const std::string& key, Change&& change) {
        willChangeValueForKey(key);
        change();
        didChangeValueForKey(key);
    }

    std::shared_ptr<Object> self() { return shared_from_this(); }
    std::weak_ptr<Object> weakSelf() { return weak_from_this(); }

private:
    friend class detail::KeyPathObservation;

    mutable std::mutex mutex_;  // guards selectors_ and properties_
    std::map<Selector, std::function<void(const Variant&)>> selectors_;
    std::map<std::string, std::function<Variant()>> properties_;
    // Key-value observers registered on this object, by key; guarded by the observation lock.
    std::map<std::string, std::vector<detail::KeyObserver>> keyObservers_;
};

// The object that stands for a class: the root of "instance." key paths of singletons (the class
// declares "instance" as a property and announces its replacement), and the sender of
// notifications posted by class methods.
class ClassObject : public Object {
public:
    explicit ClassObject(std::string name) : name_(std::move(name)) {}
    static std::shared_ptr<ClassObject> make(std::string name) {
        return std::make_shared<ClassObject>(std::move(name));
    }
    const std::string& className() const { return name_; }

private:
    std::string name_;
};

// True when both pointers name the same object, alive or not (owner identity, so a new object
// at a reused address never matches a gone one).
template <class A, class B>
bool sameObject(const std::weak_ptr<A>& a, const std::weak_ptr<B>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace ns
