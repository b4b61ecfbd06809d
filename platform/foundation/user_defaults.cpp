/*
 * Keeps settings in two dictionaries, stored values and registered fallbacks, and saves the stored
 * ones as a binary property list. Setters change the stored values under the object's lock, then
 * changed() marks them dirty, makes sure a save is posted to the main run loop and notifies
 * observers. The file is written in synchronize(), which copies the values under that lock and
 * does the file work without it. The shared standard instance is made on first use and guarded by
 * a lock of its own.
 */
#include "platform/foundation/user_defaults.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"

namespace ns {

namespace {

std::mutex& standardMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<UserDefaults>& standardInstance() {
    // Allocated and never deleted, so static destruction cannot take the object away before the
    // exit handlers have saved it.
    static auto* instance = new std::shared_ptr<UserDefaults>;
    return *instance;
}

void synchronizeStandardAtExit() {
    std::shared_ptr<UserDefaults> defaults;
    {
        std::lock_guard lock(standardMutex());
        defaults = standardInstance();
    }
    // Runs after the lock is released, on its own reference, so file work does not hold up
    // standard().
    if (defaults) defaults->synchronize();
}

// Property lists have no null: a value holding one anywhere could never be written.
bool fitsPropertyList(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null: return false;
    case Value::Type::Array:
        for (const auto& item : value.arrayValue())
            if (!fitsPropertyList(item)) return false;
        return true;
    case Value::Type::Dictionary:
        for (const auto& [key, item] : value.dictionaryValue())
            if (!fitsPropertyList(item)) return false;
        return true;
    default: return true;
    }
}

// A number as the platform's number object writes itself.
std::string numberText(const Value& value) {
    if (value.isBool()) return value.boolValue() ? "1" : "0";
    if (value.isInteger()) return std::to_string(value.integerValue());
    char buffer[64];
    // Writes the shortest text that reads back as the same number, 0.25 as "0.25", whatever the
    // locale. No terminator is added, so result.ptr marks the end.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value.realValue());
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string UserDefaults::standardPath() { return paths::libraryDirectory() + "/Preferences/Dorvo.plist"; }

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    std::lock_guard lock(standardMutex());
    auto& instance = standardInstance();
    if (!instance) {
        // Loads the file with the lock held, so two threads asking first get the same object.
        instance = make(standardPath());
        // A process that ends without its static destructors (quick_exit) still writes the last changes.
        static bool registered =
            (std::atexit(synchronizeStandardAtExit), std::at_quick_exit(synchronizeStandardAtExit), true);
        (void)registered;
    }
    return instance;
}

void UserDefaults::resetStandardUserDefaults() {
    std::shared_ptr<UserDefaults> old;
    {
        std::lock_guard lock(standardMutex());
        old.swap(standardInstance());
    }
    if (old) old->synchronize();
}

std::shared_ptr<UserDefaults> UserDefaults::make(const std::string& path) { return std::make_shared<UserDefaults>(path); }

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) { load(); }

UserDefaults::~UserDefaults() {
    bool dirty;
    {
        std::lock_guard lock(mutex_);
        dirty = dirty_;
    }
    // The lock is released by now, since synchronize() takes the same non-recursive mutex.
    if (dirty) synchronize();
}

void UserDefaults::load() {
    std::error_code ignored;
    // A missing file is normal on a first start and prints nothing.
    if (!std::filesystem::exists(path_, ignored)) return;
    ErrorPtr error;
    auto data = readFile(path_, &error);
    std::optional<Value> stored = data ? propertyListFromData(*data, &error) : std::nullopt;
    if (!stored || !stored->isDictionary()) {
        // Unreadable settings are not worth refusing to start over: begin empty, as the platform does.
        std::fprintf(stderr, "user defaults: cannot read %s: %s\n", path_.c_str(),
                     error ? error->localizedDescription().c_str() : "not a dictionary");
        return;
    }
    std::lock_guard lock(mutex_);
    values_ = stored->dictionaryValue();
}

const Value* UserDefaults::find(const std::string& key) const {
    auto it = values_.find(key);
    if (it != values_.end()) return &it->second;
    it = registered_.find(key);
    if (it != registered_.end()) return &it->second;
    return nullptr;
}

Value UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const Value* value = find(key);
    // Copied while the lock is held: find() returns a pointer into the dictionaries, which a later
    // change could leave dangling.
    return value ? *value : Value();
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    Value value = objectForKey(key);
    if (value.isString()) return value.stringValue();
    if (value.isNumber()) return numberText(value);
    return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    Value value = objectForKey(key);
    return value.isNumber() || value.isString() ? value.integerValue() : 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    Value value = objectForKey(key);
    return value.isNumber() || value.isString() ? value.realValue() : 0.0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    Value value = objectForKey(key);
    return value.isNumber() || value.isString() ? value.boolValue() : false;
}

std::optional<Array> UserDefaults::arrayForKey(const std::string& key) const {
    Value value = objectForKey(key);
    if (!value.isArray()) return std::nullopt;
    return value.arrayValue();
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(const std::string& key) const {
    Value value = objectForKey(key);
    if (!value.isDictionary()) return std::nullopt;
    return value.dictionaryValue();
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const {
    Value value = objectForKey(key);
    if (!value.isData()) return std::nullopt;
    return value.dataValue();
}

bool UserDefaults::setObject(const Value& value, const std::string& key) {
    if (value.isNull()) {
        removeObjectForKey(key);
        return true;
    }
    // Refused before anything is stored, because one such value would make later saves of the
    // whole dictionary fail.
    if (!fitsPropertyList(value)) return false;
    {
        std::lock_guard lock(mutex_);
        values_[key] = value;
    }
    changed();
    return true;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    {
        std::lock_guard lock(mutex_);
        // An absent key is no change: no save and no notification. A registered value under the
        // key stays readable.
        if (values_.erase(key) == 0) return;
    }
    changed();
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
    std::lock_guard lock(mutex_);
    // Adds to earlier registrations, replacing equal keys. The dirty flag stays as it is, since
    // these values are not saved.
    for (const auto& [key, value] : defaults) registered_[key] = value;
}

Dictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    Dictionary all = registered_;
    for (const auto& [key, value] : values_) all[key] = value;
    return all;
}

void UserDefaults::changed() {
    bool schedule = false;
    {
        std::lock_guard lock(mutex_);
        dirty_ = true;
        // Stays true until synchronize() clears it, so further changes before then post no second
        // save.
        if (!saveScheduled_) schedule = saveScheduled_ = true;
    }
    if (schedule) {
        // Many changes in one turn of the loop make one write.
        std::weak_ptr<Object> weakSelf = weak_from_this();
        // The weak pointer lets the object die before the task runs; the destructor then saves
        // instead and the task does nothing.
        RunLoop::main().post([weakSelf] {
            if (auto self = std::static_pointer_cast<UserDefaults>(weakSelf.lock())) self->synchronize();
        });
    }
    // Posted with the object's lock released, so an observer may read or change the defaults
    // without a deadlock on it.
    NotificationCenter::defaultCenter()->post(NSUserDefaultsDidChangeNotification, weak_from_this().lock());
}

bool UserDefaults::synchronize(ErrorPtr* error) {
    // Writers are serialised so that an older snapshot can never replace a newer one on disk.
    // Never destroyed: the last write may happen while the process exits.
    static auto* writeMutex = new std::mutex;
    std::lock_guard writeLock(*writeMutex);
    Dictionary snapshot;
    {
        std::lock_guard lock(mutex_);
        // Cleared even when there is nothing to write, so that the next change can post a save
        // again.
        saveScheduled_ = false;
        if (!dirty_) return true;
        // Copying and clearing the flag under one lock means a change made during the write sets
        // dirty_ again and is saved later.
        snapshot = values_;
        dirty_ = false;
    }
    // Puts a failed save back as pending. No new task is posted here; the next change,
    // synchronize() call or the destructor tries again.
    auto markDirty = [this] {
        std::lock_guard lock(mutex_);
        dirty_ = true;
    };
    auto data = dataFromPropertyList(Value(std::move(snapshot)), PropertyListFormat::Binary, error);
    if (!data) {
        markDirty();
        return false;
    }
    // The result is not checked: a folder that could not be made shows up as a failed write.
    std::error_code folderError;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), folderError);
    if (!writeFileAtomically(path_, *data, error)) {
        markDirty();
        return false;
    }
    return true;
}

}  // namespace ns
