#pragma once
// Intrusive reference counting for the zip library's streams, readers and writers.
// The count is a plain integer: an object and its smart pointers belong to one thread at a time.

#include <cstdint>
#include <utility>

namespace kpx::zippy {

class RefCountedObject {
public:
    RefCountedObject() = default;
    RefCountedObject(const RefCountedObject&) = delete;
    RefCountedObject& operator=(const RefCountedObject&) = delete;
    virtual ~RefCountedObject() = default;

    void AddRef() { ++refCount_; }
    void Release() {
        if (--refCount_ == 0) delete this;
    }
    std::int32_t RefCount() const { return refCount_; }

private:
    // A new object carries the one reference that the first SmartPtr adopts.
    std::int32_t refCount_ = 1;
};

template <class T>
class SmartPtr {
public:
    SmartPtr() = default;
    // Adopts the reference the raw pointer carries; adds none.
    SmartPtr(T* adopted) : p_(adopted) {}  // NOLINT(google-explicit-constructor)
    SmartPtr(const SmartPtr& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    template <class U>
    SmartPtr(const SmartPtr<U>& other) : p_(other.get()) {  // NOLINT(google-explicit-constructor)
        if (p_) p_->AddRef();
    }
    SmartPtr(SmartPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~SmartPtr() { reset(); }

    SmartPtr& operator=(const SmartPtr& other) {
        // Add to the new object first so that self-assignment never drops the last reference.
        if (other.p_) other.p_->AddRef();
        T* old = std::exchange(p_, other.p_);
        if (old) old->Release();
        return *this;
    }
    SmartPtr& operator=(SmartPtr&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(p_, std::exchange(other.p_, nullptr));
            if (old) old->Release();
        }
        return *this;
    }

    void reset() {
        if (T* old = std::exchange(p_, nullptr)) old->Release();
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace kpx::zippy
