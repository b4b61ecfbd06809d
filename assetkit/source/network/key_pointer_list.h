/*
 * Keeps keys and raw pointers in a vector and looks keys up one by one through Find, which suits
 * short lists. Owning decides at compile time whether Release deletes a value; Add, Remove and the
 * destructor pass the pointers they drop through it. Values of an owning list must therefore come
 * from new and must not sit under two keys.
 */
#pragma once
// A small association list from keys to heap values, in insertion order, searched by key equality. An
// owning list deletes the values it lets go of.

#include <algorithm>
#include <utility>
#include <vector>

namespace assetra {

namespace details {

template <class Key, class Value, bool Owning>
struct KeyPointerHelper {
    struct Entry {
        Key key;
        Value* value;
    };
    static void Release(Value* value) {
        // With Owning false the delete is not instantiated, so Value need not be deletable.
        if constexpr (Owning) delete value;
    }
};

}  // namespace details

template <class Key, class Value, bool Owning>
class KeyPointerList {
    using Helper = details::KeyPointerHelper<Key, Value, Owning>;

public:
    KeyPointerList() = default;
    // A copy of an owning list would delete the same values a second time.
    KeyPointerList(const KeyPointerList&) = delete;
    KeyPointerList& operator=(const KeyPointerList&) = delete;
    ~KeyPointerList() {
        for (auto& entry : mEntries) Helper::Release(entry.value);
    }

    // Null when the key is absent.
    Value* GetValue(const Key& key) const {
        auto found = Find(key);
        return found == mEntries.end() ? nullptr : found->value;
    }

    void Add(const Key& key, Value* value) {
        auto found = Find(key);
        if (found == mEntries.end()) {
            mEntries.push_back({key, value});
            return;
        }
        // Adding the pointer already stored must not delete it, since it stays in the list. A
        // different one takes over the entry, and the key keeps its position.
        if (found->value != value) Helper::Release(found->value);
        found->value = value;
    }

    bool Remove(const Key& key) {
        auto found = Find(key);
        if (found == mEntries.end()) return false;
        Helper::Release(found->value);
        mEntries.erase(found);
        return true;
    }

    template <class Visit>
    void ForEach(const Visit& visit) const {
        // The visitor must not add or remove entries, as that can invalidate the iterators of this
        // loop.
        for (const auto& entry : mEntries) visit(entry.key, entry.value);
    }

private:
    using Entries = std::vector<typename Helper::Entry>;

    typename Entries::const_iterator Find(const Key& key) const {
        return std::find_if(mEntries.begin(), mEntries.end(), [&](const auto& entry) { return entry.key == key; });
    }
    typename Entries::iterator Find(const Key& key) {
        return std::find_if(mEntries.begin(), mEntries.end(), [&](const auto& entry) { return entry.key == key; });
    }

    Entries mEntries;
};

}  // namespace assetra
