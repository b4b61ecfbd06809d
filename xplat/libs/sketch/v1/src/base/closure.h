#pragma once
// Listeners: a member function of an object, or (see platform/ns_object_closure.h) a platform
// object and a selector. A closure owns nothing.

#include <new>

#include "xplat/libs/sketch/v1/src/base/any.h"

namespace base {

template <class E>
class BaseClosure {
public:
    virtual ~BaseClosure() = default;
    // Copy-constructs this closure into the storage at where; null when where is null.
    virtual BaseClosure* clone(void* where) const = 0;
    // Only called for closures of the same dynamic type (see Any).
    virtual bool operator==(const BaseClosure& other) const = 0;
    virtual void operator()(const E& event) const = 0;
    // Whether the listener can never be called again (its target is gone); such listeners are dropped.
    virtual bool expired() const { return false; }
};

// A member function of T taking the event.
template <class T, class E>
class Closure : public BaseClosure<E> {
public:
    using Handler = void (T::*)(const E&);

    Closure(T* target, Handler handler) : target_(target), handler_(handler) {}

    BaseClosure<E>* clone(void* where) const override { return where ? new (where) Closure(*this) : nullptr; }

    bool operator==(const BaseClosure<E>& other) const override {
        const auto& o = static_cast<const Closure&>(other);
        return target_ == o.target_ && handler_ == o.handler_;
    }

    void operator()(const E& event) const override { (target_->*handler_)(event); }

private:
    T* target_;
    Handler handler_;
};

template <class E>
struct AnyClosure {
    // Stands for any listener class: fixes the buffer size of one target pointer and one
    // member-function pointer.
    struct Target {};
};

}  // namespace base
