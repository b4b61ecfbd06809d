#pragma once
// Objects that announce what happens to them derive from MultiEventDispatcher, naming up to six
// event types. Listener lists are created on the first registration, so an object nobody
// listens to carries one null pointer.
//
// Rules every user relies on:
// - a listener is never registered twice (equal closures collapse);
// - a dispatch calls the listeners registered when it started, in registration order: one
//   added during the dispatch is first called by the next dispatch, one removed during it is
//   still called by it;
// - a listener that throws stops the dispatch and the exception reaches the dispatching code;
// - a listener may destroy the dispatching object; the walk finishes on its own copy.
// Single-threaded: the counts are plain integers.

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "xplat/libs/sketch/v1/src/base/closure.h"
#include "xplat/libs/sketch/v1/src/base/event.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_object_closure.h"

namespace base {

// The listener value: any closure for E, held inline.
template <class E>
using closure = Any<BaseClosure<E>, Closure<typename AnyClosure<E>::Target, E>, Closure<NSObject, E>>;

// The listener list of one event type, shared with every dispatch in progress.
template <class E>
class SingleEventDispatcherImpl {
public:
    SingleEventDispatcherImpl() : storage_(new Storage) {}
    SingleEventDispatcherImpl(const SingleEventDispatcherImpl&) = delete;
    SingleEventDispatcherImpl& operator=(const SingleEventDispatcherImpl&) = delete;
    ~SingleEventDispatcherImpl() { release(storage_); }

    void addEventListener(const closure<E>& listener) const {
        makeUnique();
        dropExpired();
        for (const closure<E>& existing : storage_->listeners)
            if (existing == listener) return;
        storage_->listeners.push_back(listener);
    }

    void removeEventListener(const closure<E>& listener) const {
        makeUnique();
        auto& list = storage_->listeners;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (*it == listener) {
                list.erase(it);
                return;
            }
        }
    }

    void _dispatchEvent(const E& event) const {
        // Listeners whose targets are gone are dropped here, before the walk: after it the dispatching
        // object may no longer exist.
        if (hasExpired()) {
            makeUnique();
            dropExpired();
        }
        Pin pin(storage_);
        // The pinned record never changes: registration during the walk copies it first.
        const auto& list = pin.storage->listeners;
        for (std::size_t i = 0; i < list.size(); ++i) (*list[i])(event);
    }

    std::size_t numListeners() const { return storage_->listeners.size(); }

private:
    struct Storage {
        int refcount = 1;
        std::vector<closure<E>> listeners;
    };

    struct Pin {
        explicit Pin(Storage* s) : storage(s) { ++storage->refcount; }
        ~Pin() { release(storage); }
        Storage* storage;
    };

    static void release(Storage* storage) {
        if (--storage->refcount == 0) delete storage;
    }

    bool hasExpired() const {
        for (const closure<E>& listener : storage_->listeners)
            if (listener->expired()) return true;
        return false;
    }

    // Only on a record no dispatch is walking (after makeUnique).
    void dropExpired() const {
        auto& list = storage_->listeners;
        for (auto it = list.begin(); it != list.end();) it = (*it)->expired() ? list.erase(it) : it + 1;
    }

    void makeUnique() const {
        if (storage_->refcount > 1) {
            auto* fresh = new Storage;
            fresh->listeners = storage_->listeners;
            release(storage_);
            storage_ = fresh;
        }
    }

    mutable Storage* storage_;
};

template <class E1, class E2, class E3, class E4, class E5, class E6>
class MultiEventDispatcher {
public:
    MultiEventDispatcher() = default;
    MultiEventDispatcher(const MultiEventDispatcher&) = delete;
    MultiEventDispatcher& operator=(const MultiEventDispatcher&) = delete;
    virtual ~MultiEventDispatcher() { delete impl_; }

    // Registers target's handler for events of type E. Registration is bookkeeping, not state of
    // the object, hence const.
    template <class T, class U, class E>
    void addEventListener(T& target, void (U::*handler)(const E&)) const {
        static_assert(std::is_base_of_v<U, T>, "the handler must be a member of the target's class");
        list<E>().addEventListener(closure<E>(Closure<U, E>(static_cast<U*>(&target), handler)));
    }

    template <class T, class U, class E>
    void removeEventListener(T& target, void (U::*handler)(const E&)) const {
        static_assert(std::is_base_of_v<U, T>, "the handler must be a member of the target's class");
        if (!impl_) return;
        list<E>().removeEventListener(closure<E>(Closure<U, E>(static_cast<U*>(&target), handler)));
    }

    // Registers a platform object and a selector for events of type E: the selector is sent
    // with the event's address. The target is held weakly; once it is gone the listener is dropped at
    // the next registration or dispatch.
    template <class E>
    void addEventListener(EventName<E>, const std::shared_ptr<NSObject>& target, const ns::Selector& selector) const {
        list<E>().addEventListener(closure<E>(Closure<NSObject, E>(target, selector)));
    }

    // Unregisters a platform object's listener; one whose target has gone is dropped by itself.
    template <class E>
    void removeEventListener(EventName<E>, const std::shared_ptr<NSObject>& target, const ns::Selector& selector) const {
        if (!impl_) return;
        list<E>().removeEventListener(closure<E>(Closure<NSObject, E>(target, selector)));
    }

    // Delivers the event to the listeners of its exact dynamic type; other types are ignored.
    virtual void dispatchEvent(const Event& event) const {
        if (!impl_) return;
        const std::type_info& type = typeid(event);
        // Only the first matching type is served.
        (void)(tryDispatch<E1>(type, event) || tryDispatch<E2>(type, event) || tryDispatch<E3>(type, event) ||
               tryDispatch<E4>(type, event) || tryDispatch<E5>(type, event) || tryDispatch<E6>(type, event));
    }

    // How many listeners of type E are registered (for diagnostics and tests).
    template <class E>
    std::size_t numEventListeners() const {
        return impl_ ? static_cast<const SingleEventDispatcherImpl<E>&>(*impl_).numListeners() : 0;
    }

private:
    template <class E>
    struct Empty {};
    template <class E>
    using PartFor = std::conditional_t<isNullEvent<E>, Empty<E>, SingleEventDispatcherImpl<E>>;

    struct Impl : PartFor<E1>, PartFor<E2>, PartFor<E3>, PartFor<E4>, PartFor<E5>, PartFor<E6> {};

    template <class E>
    const SingleEventDispatcherImpl<E>& list() const {
        static_assert(!isNullEvent<E>, "placeholder events have no listeners");
        static_assert(std::is_same_v<E, E1> || std::is_same_v<E, E2> || std::is_same_v<E, E3> ||
                          std::is_same_v<E, E4> || std::is_same_v<E, E5> || std::is_same_v<E, E6>,
                      "this dispatcher does not raise that event");
        if (!impl_) impl_ = new Impl;
        return *impl_;
    }

    template <class E>
    bool tryDispatch(const std::type_info& type, const Event& event) const {
        if constexpr (isNullEvent<E>) {
            return false;
        } else {
            if (type != typeid(E)) return false;
            static_cast<const SingleEventDispatcherImpl<E>&>(*impl_)._dispatchEvent(static_cast<const E&>(event));
            return true;
        }
    }

    mutable Impl* impl_ = nullptr;
};

}  // namespace base
