#pragma once
// A circular doubly linked list whose links live at the start of each element, with the list
// object itself as the sentinel. The list owns its elements: erase unlinks and deletes.

#include <cstddef>

namespace base {

struct IntrusiveLinks {
    IntrusiveLinks* next = nullptr;
    IntrusiveLinks* prev = nullptr;
};

// T must derive from IntrusiveLinks (first) and be heap-allocated with new.
template <class T>
class IntrusiveList {
public:
    IntrusiveList() { sentinel_.next = sentinel_.prev = &sentinel_; }
    IntrusiveList(const IntrusiveList&) = delete;
    IntrusiveList& operator=(const IntrusiveList&) = delete;
    ~IntrusiveList() { clear(); }

    bool empty() const { return sentinel_.next == &sentinel_; }
    T* first() const { return element(sentinel_.next); }
    T* last() const { return element(sentinel_.prev); }
    // Null at either end.
    T* next(const T* t) const { return element(t->next); }
    T* prev(const T* t) const { return element(t->prev); }

    void push_back(T* t) { insertBefore(&sentinel_, t); }

    // Unlinks the element, then deletes it: the element is already out of the list while its
    // destructor runs.
    void erase(T* t) {
        unlink(t);
        delete t;
    }

    // Erases every element after `t` (every element when `t` is null).
    void eraseAfter(T* t) {
        while (!empty() && last() != t) erase(last());
    }

    void clear() {
        while (!empty()) erase(first());
    }

    // Moves every element of `other` to the end of this list, keeping their order.
    void spliceBack(IntrusiveList& other) {
        while (!other.empty()) {
            T* t = other.first();
            other.unlink(t);
            push_back(t);
        }
    }

private:
    T* element(IntrusiveLinks* links) const {
        return links == &sentinel_ ? nullptr : static_cast<T*>(links);
    }
    static void insertBefore(IntrusiveLinks* position, IntrusiveLinks* t) {
        t->next = position;
        t->prev = position->prev;
        position->prev->next = t;
        position->prev = t;
    }
    static void unlink(IntrusiveLinks* t) {
        t->prev->next = t->next;
        t->next->prev = t->prev;
        t->next = t->prev = nullptr;
    }

    mutable IntrusiveLinks sentinel_;
};

}  // namespace base
