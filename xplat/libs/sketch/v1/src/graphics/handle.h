#pragma once
// A weak reference to a graphic: yields it while it lives and null afterwards. Keeps nothing
// alive.

#include <memory>

namespace graphics {

template <class T>
class Handle {
public:
    Handle() = default;
    // The graphic must already be owned by a shared pointer (std::bad_weak_ptr otherwise).
    explicit Handle(T& graphic) : graphic_(std::static_pointer_cast<T>(graphic.shared_from_this())) {}
    // A null graphic gives an empty handle.
    explicit Handle(T* graphic) {
        if (graphic) graphic_ = std::static_pointer_cast<T>(graphic->shared_from_this());
    }

    // The lock is released before returning: hold your own reference to keep the graphic beyond
    // the current call chain.
    T* get() const { return graphic_.lock().get(); }

private:
    std::weak_ptr<T> graphic_;
};

}  // namespace graphics
