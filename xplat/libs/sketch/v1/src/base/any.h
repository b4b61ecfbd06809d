#pragma once
// A holder of at most one object derived from Base, stored by value in an inline buffer as large
// as the largest candidate class. It never allocates.
//
// Base must offer `Base* clone(void* where) const` (copy-construct into where) and a virtual
// `operator==`.

#include <algorithm>
#include <cstddef>
#include <new>
#include <typeinfo>
#include <utility>

namespace base {

template <class Base, class... Candidates>
class Any {
public:
    static constexpr std::size_t kSize = std::max({sizeof(Candidates)...});
    static constexpr std::size_t kAlign = std::max({alignof(Candidates)...});

    Any() = default;

    // Holds a copy of `value`, which must be one of the candidates (or no larger and no more
    // strictly aligned than they are).
    template <class T>
    explicit Any(const T& value) {
        static_assert(sizeof(T) <= kSize && alignof(T) <= kAlign, "value does not fit the holder");
        held_ = value.clone(buffer_);
    }

    Any(const Any& other) : held_(other.held_ ? other.held_->clone(buffer_) : nullptr) {}

    Any& operator=(const Any& other) {
        if (this != &other) {
            reset();
            held_ = other.held_ ? other.held_->clone(buffer_) : nullptr;
        }
        return *this;
    }

    ~Any() { reset(); }

    void reset() {
        if (held_) {
            held_->~Base();
            held_ = nullptr;
        }
    }

    bool empty() const { return held_ == nullptr; }
    Base* get() { return held_; }
    const Base* get() const { return held_; }
    const Base& operator*() const { return *held_; }
    const Base* operator->() const { return held_; }

    // Equal when both are empty, or both hold objects of the same dynamic type that compare
    // equal. The type test comes first so that operator== only ever sees its own kind.
    friend bool operator==(const Any& a, const Any& b) {
        if (a.held_ == b.held_) return true;
        if (!a.held_ || !b.held_) return false;
        if (typeid(*a.held_) != typeid(*b.held_)) return false;
        return *a.held_ == *b.held_;
    }

private:
    alignas(kAlign) unsigned char buffer_[kSize];
    Base* held_ = nullptr;
};

}  // namespace base
