#pragma once
// User defaults: the application's small settings, kept across launches in a property list under
// the data root ("Library/Preferences/Dorvo.plist" for the standard defaults).
//
// Reads look at the stored values, then at the registered defaults. Changes are held in memory and
// written, as one atomic replacement of the file, on a later pass of the main run loop, on
// synchronize(), when the defaults object is destroyed, or when the process exits. Every change
// posts NSUserDefaultsDidChangeNotification (object: the defaults) on the default notification
// centre, synchronously on the changing thread. Safe to use from any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

namespace ns {

inline constexpr const char* NSUserDefaultsDidChangeNotification = "NSUserDefaultsDidChangeNotification";

class UserDefaults : public Object {
public:
    // The application's defaults, read from the data root of the process at its first use.
    static std::shared_ptr<UserDefaults> standard();
    // Writes pending changes of the standard defaults and forgets them, so that the next standard()
    // reads its file afresh (from the data root as it is then).
    static void resetStandardUserDefaults();
    // The standard defaults' file: "<data root>/Library/Preferences/Dorvo.plist".
    static std::string standardPath();

    // Defaults kept in the property list at `path` (read now when it exists).
    static std::shared_ptr<UserDefaults> make(const std::string& path);
    explicit UserDefaults(std::string path);
    ~UserDefaults() override;

    // The stored value, else the registered one, else null.
    Value objectForKey(const std::string& key) const;
    // A text, or a number given as its text; none for anything else.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Numbers, and texts read as numbers; 0 (or false) for anything else.
    std::int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const { return static_cast<float>(doubleForKey(key)); }
    bool boolForKey(const std::string& key) const;
    std::optional<Array> arrayForKey(const std::string& key) const;
    std::optional<Dictionary> dictionaryForKey(const std::string& key) const;
    std::optional<Data> dataForKey(const std::string& key) const;

    // Stores a value; a null value removes the key. A value a property list cannot hold (a null
    // inside a container) is refused: false, and nothing changes.
    bool setObject(const Value& value, const std::string& key);
    void setInteger(std::int64_t value, const std::string& key) { setObject(Value(static_cast<long long>(value)), key); }
    void setDouble(double value, const std::string& key) { setObject(Value(value), key); }
    void setFloat(float value, const std::string& key) { setObject(Value(static_cast<double>(value)), key); }
    void setBool(bool value, const std::string& key) { setObject(Value(value), key); }
    void setString(const std::string& value, const std::string& key) { setObject(Value(value), key); }
    void removeObjectForKey(const std::string& key);

    // Values read when nothing is stored under their key. Never written to the file.
    void registerDefaults(const Dictionary& defaults);
    // Stored and registered values together, stored ones winning.
    Dictionary dictionaryRepresentation() const;

    // Writes pending changes now. False (with the error) when the file could not be written; the
    // changes stay pending and the old file stays intact.
    bool synchronize(ErrorPtr* error = nullptr);
    const std::string& path() const { return path_; }

private:
    const Value* find(const std::string& key) const;  // lock held
    void changed();
    void load();

    const std::string path_;
    mutable std::mutex mutex_;
    Dictionary values_;
    Dictionary registered_;
    bool dirty_ = false;
    bool saveScheduled_ = false;
};

}  // namespace ns
