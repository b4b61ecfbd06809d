#pragma once
// ns::Cache: the platform's keyed cache of shared objects. It keeps at most `countLimit` entries
// (0: no limit); when an entry beyond the limit is added, entries whose content was discarded go
// first, then the least recently used. With evictsObjectsWithDiscardedContent, an object that
// implements ns::DiscardableContent and reports its content discarded is also dropped when it is
// looked up. The cache is a convenience that may forget anything: callers that find nothing make
// the object again.
//
// Safe from any thread. Evicted objects are released after the cache's lock is let go, so an
// object whose destructor uses the cache cannot deadlock it.

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace ns {

// Content an object can give up while it stays alive (a decoded image that can be read again).
class DiscardableContent {
public:
    virtual ~DiscardableContent() = default;
    virtual bool isContentDiscarded() const = 0;
};

template <class Key, class Object>
class Cache {
public:
    using ObjectPtr = std::shared_ptr<Object>;

    std::size_t countLimit() const {
        std::lock_guard lock(mutex_);
        return countLimit_;
    }
    void setCountLimit(std::size_t limit) {
        std::vector<ObjectPtr> evicted;
        {
            std::lock_guard lock(mutex_);
            countLimit_ = limit;
            trim(evicted);
        }
    }
    bool evictsObjectsWithDiscardedContent() const {
        std::lock_guard lock(mutex_);
        return evictsDiscarded_;
    }
    void setEvictsObjectsWithDiscardedContent(bool evicts) {
        std::lock_guard lock(mutex_);
        evictsDiscarded_ = evicts;
    }

    // Null when absent (or evicted because its content was discarded).
    ObjectPtr objectForKey(const Key& key) {
        ObjectPtr dropped;
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it == entries_.end()) return nullptr;
        if (evictsDiscarded_ && isDiscarded(it->second.object)) {
            dropped = std::move(it->second.object);
            recency_.erase(it->second.recency);
            entries_.erase(it);
            return nullptr;
        }
        recency_.splice(recency_.end(), recency_, it->second.recency);
        return it->second.object;
    }

    // Adds or replaces; a null object removes the key.
    void setObjectForKey(ObjectPtr object, const Key& key) {
        if (!object) {
            removeObjectForKey(key);
            return;
        }
        std::vector<ObjectPtr> evicted;
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it != entries_.end()) {
            evicted.push_back(std::exchange(it->second.object, std::move(object)));
            recency_.splice(recency_.end(), recency_, it->second.recency);
        } else {
            auto position = recency_.insert(recency_.end(), key);
            entries_.emplace(key, Entry{std::move(object), position});
        }
        trim(evicted);
    }

    void removeObjectForKey(const Key& key) {
        ObjectPtr removed;
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        if (it == entries_.end()) return;
        removed = std::move(it->second.object);
        recency_.erase(it->second.recency);
        entries_.erase(it);
    }

    void removeAllObjects() {
        std::map<Key, Entry> removed;
        std::lock_guard lock(mutex_);
        removed.swap(entries_);
        recency_.clear();
    }

    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }

private:
    struct Entry {
        ObjectPtr object;
        typename std::list<Key>::iterator recency;
    };

    static bool isDiscarded(const ObjectPtr& object) {
        if constexpr (std::is_polymorphic_v<Object>) {
            auto* content = dynamic_cast<const DiscardableContent*>(object.get());
            return content && content->isContentDiscarded();
        } else {
            return false;
        }
    }

    // Called with the lock held; the evicted objects are released by the caller after unlocking
    // (locals declared before the lock are destroyed after it).
    void trim(std::vector<ObjectPtr>& evicted) {
        if (countLimit_ == 0) return;
        if (evictsDiscarded_) {
            for (auto position = recency_.begin(); entries_.size() > countLimit_ && position != recency_.end();) {
                auto it = entries_.find(*position);
                ++position;
                if (isDiscarded(it->second.object)) evict(it, evicted);
            }
        }
        while (entries_.size() > countLimit_) evict(entries_.find(recency_.front()), evicted);
    }

    void evict(typename std::map<Key, Entry>::iterator it, std::vector<ObjectPtr>& evicted) {
        evicted.push_back(std::move(it->second.object));
        recency_.erase(it->second.recency);
        entries_.erase(it);
    }

    mutable std::mutex mutex_;
    std::size_t countLimit_ = 0;
    bool evictsDiscarded_ = true;
    std::map<Key, Entry> entries_;
    // Keys from least to most recently used.
    std::list<Key> recency_;
};

}  // namespace ns
