#pragma once
// Keyed archives in the platform's format: a binary property list {"$archiver": "NSKeyedArchiver",
// "$version": 100000, "$top": {...}, "$objects": ["$null", ...]} whose objects refer to each other by
// UID and name their class through a class entry {"$classname", "$classes"}. Strings, numbers and data
// are stored inline in "$objects"; arrays, dictionaries and dates as the platform's collection classes.
//
// Objects take part by implementing ns::Coding; decoding finds a class by the archived class name in
// a process-wide registry, after the unarchiver's own and the class-wide name mappings, and follows a
// registered class's replacement (the platform's classForKeyedUnarchiver), so archives written under
// older class names decode into today's classes.
//
// An archiver or unarchiver belongs to one thread; the registry and the class-wide mapping may be used
// from any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/foundation/variant.h"

namespace ns {

// NSCocoaErrorDomain: an archive that cannot be read, or an object that cannot be decoded.
inline constexpr long NSCoderReadCorruptError = 4864;
// NSCocoaErrorDomain: an object that cannot be archived.
inline constexpr long NSCoderInvalidValueError = 4866;

class KeyedArchiver;
class KeyedUnarchiver;

// An object that writes itself into a keyed archive.
class Coding {
public:
    virtual ~Coding() = default;
    // Its class name first, then the names of its superclasses ("KPXColorValue", "NSObject").
    virtual std::vector<std::string> classHierarchyForArchiver() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

class KeyedArchiver {
public:
    KeyedArchiver();

    // Nil, a property-list value (texts, numbers, data, dates, arrays and dictionaries of them) or an
    // object implementing Coding. An object is written once however often it is encoded.
    void encodeObject(const Variant& object, const std::string& key);
    void encodeBool(bool value, const std::string& key);
    void encodeInt32(std::int32_t value, const std::string& key);
    void encodeInt64(std::int64_t value, const std::string& key);
    void encodeFloat(float value, const std::string& key);
    void encodeDouble(double value, const std::string& key);

    // The archive; none, with the error, when an object could not be archived.
    std::optional<Data> finishEncoding(ErrorPtr* error = nullptr);

    // The archive of one object under the key "root".
    static std::optional<Data> archivedDataWithRootObject(const Variant& root, ErrorPtr* error = nullptr);

private:
    Value reference(const Variant& object);
    Value referenceToValue(const Value& value);
    Value classReference(const std::vector<std::string>& hierarchy);
    std::int64_t append(Value value);

    Array objects_;
    Dictionary top_;
    Dictionary* current_;
    std::map<const void*, std::int64_t> objectUids_;
    std::map<std::string, std::int64_t> stringUids_;
    std::map<std::string, std::int64_t> classUids_;
    ErrorPtr error_;
    bool finished_ = false;
};

class KeyedUnarchiver {
public:
    // Makes the object of a class from the unarchiver positioned on its entry (the platform's
    // initWithCoder: and awakeAfterUsingCoder: in one: whatever it returns is the decoded object).
    using DecodeFunction = std::function<Variant(KeyedUnarchiver& coder)>;

    // Registers a class that can be decoded under `className`.
    static void registerClass(const std::string& className, DecodeFunction decode);
    // Entries of `className` decode as `replacementClassName` does (the class answers
    // classForKeyedUnarchiver with the replacement).
    static void registerClassForKeyedUnarchiver(const std::string& className, const std::string& replacementClassName);
    // The class-wide mapping from an archived name to the class to decode it with; none removes it.
    static void setClassWideClassName(const std::optional<std::string>& className, const std::string& codedName);
    static std::optional<std::string> classWideClassName(const std::string& codedName);

    // Reads the archive; an unarchiver whose archive is not a keyed archive decodes nothing.
    explicit KeyedUnarchiver(const Data& data, ErrorPtr* error = nullptr);
    bool isValid() const { return valid_; }

    // This unarchiver's own mapping, consulted before the class-wide one.
    void setClassName(const std::string& className, const std::string& codedName);

    // The object under "root"; nil with the error when the archive or one of its objects cannot be read.
    static Variant unarchiveObjectWithData(const Data& data, ErrorPtr* error = nullptr);

    // Reads from the object being decoded (the archive's top level outside of a decode function).
    bool containsValueForKey(const std::string& key) const;
    Variant decodeObjectForKey(const std::string& key);
    // The objects of an array of references (how the collection classes keep their members).
    std::vector<Variant> decodeObjectsForKey(const std::string& key);
    bool decodeBoolForKey(const std::string& key) const;
    std::int32_t decodeInt32ForKey(const std::string& key) const;
    std::int64_t decodeInt64ForKey(const std::string& key) const;
    float decodeFloatForKey(const std::string& key) const;
    double decodeDoubleForKey(const std::string& key) const;

    // The first failure met while decoding (an unknown class, a broken reference), or null.
    const ErrorPtr& error() const { return error_; }

private:
    Variant decodeUid(std::int64_t uid);
    Variant decodeEntry(const Dictionary& entry);
    std::optional<DecodeFunction> resolveClass(const Dictionary& classEntry);
    Variant fail(const std::string& reason);

    bool valid_ = false;
    Array objects_;
    Dictionary top_;
    const Dictionary* current_ = nullptr;
    std::map<std::string, std::string> ownMapping_;
    std::map<std::int64_t, Variant> decoded_;
    std::set<std::int64_t> inProgress_;
    ErrorPtr error_;
};

}  // namespace ns
