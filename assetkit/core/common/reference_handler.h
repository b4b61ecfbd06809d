#pragma once
// Holds one shared object of the layer below (a body, a stream): assignment and Reset hold the new object
// before letting the old one go, Attach takes over an object the caller hands on, and the holder lets go
// when it goes.

#include <memory>
#include <utility>

namespace assetra {

template <class T>
class ReferenceHandler {
public:
    ReferenceHandler() = default;
    ReferenceHandler(std::shared_ptr<T> object) : mObject(std::move(object)) {}

    ReferenceHandler& operator=(const std::shared_ptr<T>& object) {
        Reset(object);
        return *this;
    }
    void Reset(const std::shared_ptr<T>& object = nullptr) {
        std::shared_ptr<T> held = object;
        mObject.swap(held);
    }
    void Attach(std::shared_ptr<T>&& object) {
        if (object != mObject) mObject = std::move(object);
    }

    T* Get() const { return mObject.get(); }
    const std::shared_ptr<T>& Shared() const { return mObject; }
    T* operator->() const { return mObject.get(); }
    explicit operator bool() const { return static_cast<bool>(mObject); }

private:
    std::shared_ptr<T> mObject;
};

}  // namespace assetra
