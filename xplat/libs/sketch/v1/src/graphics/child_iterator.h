/*
 * Wraps an iterator over smart pointers and dereferences twice, so a loop sees objects instead of
 * pointers. Movement, distance and comparison are passed on to the wrapped iterator, so its
 * validity rules and range limits apply here unchanged.
 */
#pragma once
// A random-access iterator over a list of shared pointers that yields the pointed-to objects.

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>

namespace graphics {

// Base is the list's iterator and T the object type handed out. Constness for the user comes from
// T, since a constant shared pointer still gives a mutable object.
template <class Base, class T>
class ChildIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = std::remove_const_t<T>;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    ChildIterator() = default;
    explicit ChildIterator(Base it) : it_(it) {}
    // A mutable iterator converts to a constant one.
    template <class OtherBase, class U, class = std::enable_if_t<std::is_convertible_v<OtherBase, Base>>>
    ChildIterator(const ChildIterator<OtherBase, U>& other) : it_(other.base()) {}

    const Base& base() const { return it_; }
    // The shared pointer held in the list at this position.
    const auto& shared() const { return *it_; }

    // The pointer at this position must not be null.
    reference operator*() const { return **it_; }
    pointer operator->() const { return it_->get(); }
    reference operator[](difference_type n) const { return *it_[n]; }

    ChildIterator& operator++() { ++it_; return *this; }
    ChildIterator operator++(int) { ChildIterator t = *this; ++it_; return t; }
    ChildIterator& operator--() { --it_; return *this; }
    ChildIterator operator--(int) { ChildIterator t = *this; --it_; return t; }
    ChildIterator& operator+=(difference_type n) { it_ += n; return *this; }
    ChildIterator& operator-=(difference_type n) { it_ -= n; return *this; }
    // i is a copy, so the caller's iterator stays where it was.
    friend ChildIterator operator+(ChildIterator i, difference_type n) { return i += n; }
    friend ChildIterator operator+(difference_type n, ChildIterator i) { return i += n; }
    friend ChildIterator operator-(ChildIterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const ChildIterator& a, const ChildIterator& b) { return a.it_ - b.it_; }
    // Compares positions, not objects: two places in the list holding the same pointer are
    // unequal.
    friend bool operator==(const ChildIterator& a, const ChildIterator& b) { return a.it_ == b.it_; }
    friend auto operator<=>(const ChildIterator& a, const ChildIterator& b) { return a.it_ <=> b.it_; }

private:
    // Value-initialised, so a default iterator holds a definite value, null when Base is a raw
    // pointer.
    Base it_{};
};

}  // namespace graphics
