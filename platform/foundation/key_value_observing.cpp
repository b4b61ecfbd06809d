/*
 * Watches dotted key paths on objects and tells observers when a value along the path changes.
 * Registering a path makes an observation that enters itself, weakly, in the observer table of
 * each object it can reach on the path. Announcing a change looks up those entries: the call
 * before the change saves the old value, and the call after it binds the rest of the path again
 * and reports. Destroying the token takes the entries out. One recursive lock guards the tables
 * and bindings and is released before an observer is called.
 */
#include "platform/foundation/key_value_observing.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace ns {

namespace {

// One lock for every object's observer table and every observation's bindings. Observers and
// property getters run without it, except getters called while a path is being bound.
std::recursive_mutex& observationLock() {
    // Recursive because property getters run while it is held, both when binding a path and when
    // willChange and didChange read values. A getter that announces a change or registers an
    // observer takes it again on the same thread.
    static std::recursive_mutex lock;
    return lock;
}

// The result has at least one key, so level 0 exists for every path: "a" gives one key, "a.b.c"
// three. Empty steps are kept, so "a..b" has an empty key in the middle.
std::vector<std::string> splitKeyPath(const std::string& keyPath) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = keyPath.find('.', start);
        keys.push_back(keyPath.substr(start, dot == std::string::npos ? dot : dot - start));
        if (dot == std::string::npos) return keys;
        start = dot + 1;
    }
}

}  // namespace

namespace detail {

// One registered key path. For "a.b", level 0 is the root watched for "a" and level 1 is the
// object found in "a", watched for "b". It must be owned by a shared_ptr, since its table entries
// are made with weak_from_this; that is also why attaching waits for start instead of happening in
// the constructor.
class KeyPathObservation : public std::enable_shared_from_this<KeyPathObservation> {
public:
    KeyPathObservation(const ObjectPtr& root, std::string keyPath, unsigned options, KeyValueObserver observer)
        : root_(root), keyPath_(std::move(keyPath)), keys_(splitKeyPath(keyPath_)), options_(options),
          observer_(std::move(observer)), bound_(keys_.size()) {}

    void start() {
        {
            std::lock_guard lock(observationLock());
            bound_[0] = root_;
            attach(0);
            bindFrom(0);
        }
        if (options_ & NSKeyValueObservingOptionInitial) {
            KeyValueChange change = makeChange();
            change.isInitial = true;
            if (options_ & NSKeyValueObservingOptionNew) change.newValue = currentValue();
            deliver(change);
        }
    }

    // The flag stops changes already collected by observersOf, which detaching can no longer
    // reach.
    void remove() {
        std::lock_guard lock(observationLock());
        removed_ = true;
        for (std::size_t level = 0; level < bound_.size(); ++level) detach(level);
    }

    static void willChange(Object& object, const std::string& key) {
        for (auto& [observation, level] : observersOf(object, key)) observation->willChange(level);
    }

    static void didChange(Object& object, const std::string& key) {
        for (auto& [observation, level] : observersOf(object, key)) observation->didChange(level);
    }

private:
    using Entry = std::pair<std::shared_ptr<KeyPathObservation>, std::size_t>;

    // Returns a copy with strong references, so the callers can loop without the lock while
    // observers register or remove others. Dead entries are dropped on the way, and a list left
    // empty is erased.
    static std::vector<Entry> observersOf(Object& object, const std::string& key) {
        std::vector<Entry> result;
        std::lock_guard lock(observationLock());
        auto it = object.keyObservers_.find(key);
        if (it == object.keyObservers_.end()) return result;
        auto& list = it->second;
        std::erase_if(list, [](const KeyObserver& o) { return o.observation.expired(); });
        for (const auto& o : list) result.emplace_back(o.observation.lock(), o.level);
        if (list.empty()) object.keyObservers_.erase(it);
        return result;
    }

    void willChange(std::size_t level) {
        Variant old;
        {
            std::lock_guard lock(observationLock());
            if (removed_) return;
            // Reading the value runs getters, so it is done only for options that report it. An
            // empty value is saved otherwise, to keep one entry for each announced change.
            if (options_ & (NSKeyValueObservingOptionOld | NSKeyValueObservingOptionPrior)) old = currentValue();
            pendingOld_.push_back(old);
        }
        if (options_ & NSKeyValueObservingOptionPrior) {
            KeyValueChange change = makeChange();
            change.isPrior = true;
            if (options_ & NSKeyValueObservingOptionOld) change.oldValue = old;
            deliver(change);
        }
    }

    void didChange(std::size_t level) {
        KeyValueChange change = makeChange();
        {
            std::lock_guard lock(observationLock());
            if (removed_) return;
            Variant old;
            // Nested changes finish in reverse order, so the last saved value belongs to this one.
            // Without a matching willChange the old value is simply empty.
            if (!pendingOld_.empty()) {
                old = std::move(pendingOld_.back());
                pendingOld_.pop_back();
            }
            // The object at this level may now lead somewhere else: follow the path afresh below it.
            for (std::size_t deeper = level + 1; deeper < bound_.size(); ++deeper) detach(deeper);
            // Binding again must follow the detaching, or the former objects would go on
            // reporting. When "a" of "a.b.c" is replaced, levels 1 and 2 move to the new objects;
            // a change at the last level moves nothing.
            bindFrom(level);
            if (options_ & NSKeyValueObservingOptionOld) change.oldValue = std::move(old);
            if (options_ & NSKeyValueObservingOptionNew) change.newValue = currentValue();
        }
        deliver(change);
    }

    KeyValueChange makeChange() const {
        KeyValueChange change;
        change.keyPath = keyPath_;
        change.object = root_.lock();
        return change;
    }

    void deliver(const KeyValueChange& change) {
        {
            std::lock_guard lock(observationLock());
            if (removed_ || root_.expired()) return;
        }
        // Keep this observation (and its callback) alive even if the observer removes it meanwhile.
        auto keepAlive = shared_from_this();
        observer_(change);
    }

    Variant currentValue() const {
        // Reads the whole path from the root, whichever level changed: replacing "a" in "a.b"
        // reports the old and new "b".
        auto root = root_.lock();
        return root ? root->valueForKeyPath(keyPath_) : Variant();
    }

    // Binds levels after `level`, following the values from the object bound at `level`.
    void bindFrom(std::size_t level) {
        auto object = bound_[level].lock();
        for (std::size_t next = level + 1; object && next < keys_.size(); ++next) {
            ObjectPtr child = object->valueForKey(keys_[next - 1]).object();
            // Deeper levels stay unbound when a step yields no object. A later announced change at
            // a bound level tries again from there.
            if (!child) break;
            bound_[next] = child;
            attach(next);
            object = std::move(child);
        }
    }

    void attach(std::size_t level) {
        if (auto object = bound_[level].lock())
            object->keyObservers_[keys_[level]].push_back(KeyObserver{weak_from_this(), level});
    }

    void detach(std::size_t level) {
        auto object = bound_[level].lock();
        // The binding is cleared even if the object is already gone, in which case its table went
        // with it.
        bound_[level].reset();
        if (!object) return;
        auto it = object->keyObservers_.find(keys_[level]);
        if (it == object->keyObservers_.end()) return;
        std::erase_if(it->second, [&](const KeyObserver& o) {
            // The level is compared too, because one object can stand at two levels with the same
            // key, as "next.next" on an object that is its own next.
            return o.level == level && (o.observation.expired() || o.observation.lock().get() == this);
        });
        if (it->second.empty()) object->keyObservers_.erase(it);
    }

    std::weak_ptr<Object> root_;
    std::string keyPath_;
    std::vector<std::string> keys_;
    unsigned options_;
    KeyValueObserver observer_;
    std::vector<std::weak_ptr<Object>> bound_;  // bound_[i]: the object watched for keys_[i]
    std::vector<Variant> pendingOld_;            // values before changes announced but not yet done
    bool removed_ = false;
};

}  // namespace detail

// Needs a matching didChangeValueForKey afterwards, since each observation found keeps a saved
// value until then.
void Object::willChangeValueForKey(const std::string& key) { detail::KeyPathObservation::willChange(*this, key); }

void Object::didChangeValueForKey(const std::string& key) { detail::KeyPathObservation::didChange(*this, key); }

ObserverToken observeKeyPath(const ObjectPtr& root, const std::string& keyPath, unsigned options,
                             KeyValueObserver observer) {
    if (!root || keyPath.empty()) return {};
    auto observation = std::make_shared<detail::KeyPathObservation>(root, keyPath, options, std::move(observer));
    observation->start();
    // The token's closure is the lasting strong reference to the observation; the tables hold it
    // weakly. An Initial call has already been made by the time the token is returned.
    return ObserverToken([observation] { observation->remove(); });
}

}  // namespace ns
