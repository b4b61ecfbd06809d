/*
 * Turns values and Coding objects into a keyed archive and back. Writing appends nodes to one flat
 * list and hands back their indices as references; current_ points at the dictionary that receives
 * keyed members and is swapped while an object writes itself. Reading goes the other way: a key
 * yields a reference, the class entry behind it selects a decode function, and that function calls
 * back into the unarchiver with current_ on its own entry. Both sides keep the first error and
 * carry on with nil, so callers look at the error at the end. Decode functions are looked up at
 * decoding time, so classes have to be registered before then.
 */
#include "platform/foundation/keyed_archive.h"

#include "platform/foundation/property_list_xml.h"

#include <limits>
#include <memory>
#include <mutex>

#include "platform/foundation/object.h"
#include "platform/foundation/property_list.h"

namespace ns {

namespace {

constexpr const char* kArchiveUidKey = "CF$UID";
constexpr const char* kArchiverName = "NSKeyedArchiver";
// Written under "$version"; the unarchiver's constructor does not compare it.
constexpr std::int64_t kArchiveVersion = 100000;
// Ends the walk when replacements form a loop: with A to B and B to A registered, the lookup stops
// after eight hops, back on the name it began with.
constexpr int kMaxReplacementHops = 8;

// A reference is a dictionary with a single entry, so uid(3) is {"CF$UID": 3}. uidOf reads the
// same shape back.
Value uid(std::int64_t n) { return Value(Dictionary{{kArchiveUidKey, Value(static_cast<long long>(n))}}); }

// Takes only a one-entry dictionary with an integer under the key. Anything else, including such a
// dictionary with a further member, is no reference. The range is not checked here but in
// decodeUid and decodeEntry, which know the size of the list.
std::optional<std::int64_t> uidOf(const Value& value) {
    if (!value.isDictionary()) return std::nullopt;
    const auto& d = value.dictionaryValue();
    if (d.size() != 1) return std::nullopt;
    const auto it = d.find(kArchiveUidKey);
    if (it == d.end() || !it->second.isInteger()) return std::nullopt;
    return it->second.integerValue();
}

// The code picks the general description (read for NSCoderReadCorruptError, write for any other
// code), while the reason names the particular failure.
ErrorPtr archiveError(long code, const std::string& reason) {
    return Error::make(NSCocoaErrorDomain, code,
                       {{NSLocalizedDescriptionKey, code == NSCoderReadCorruptError
                                                        ? "The data couldn't be read because it isn't in the correct format."
                                                        : "The data couldn't be written because it isn't in the correct format."},
                        {NSLocalizedFailureReasonErrorKey, reason}});
}

// The collection classes decode into property-list values; members that are no values make the
// collection undecodable here.
Variant decodeArray(KeyedUnarchiver& coder) {
    Array array;
    for (const auto& item : coder.decodeObjectsForKey("NS.objects")) {
        // A reference to number 0 decodes to nil, so one such member rejects the whole array. If
        // the member is nil because its own decoding failed, that earlier error is already
        // recorded and stays the reported one.
        if (!item.isValue() || item.isNil()) return Variant(archiveError(NSCoderReadCorruptError, "array member"));
        array.push_back(item.value());
    }
    return Variant(Value(std::move(array)));
}

Variant decodeDictionary(KeyedUnarchiver& coder) {
    const auto keys = coder.decodeObjectsForKey("NS.keys");
    const auto objects = coder.decodeObjectsForKey("NS.objects");
    // Keys and objects are parallel lists, paired by index, so unequal lengths leave no valid
    // pairing.
    if (keys.size() != objects.size()) return Variant(archiveError(NSCoderReadCorruptError, "dictionary sizes"));
    Dictionary dictionary;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].value().isString() || !objects[i].isValue() || objects[i].isNil()) {
            return Variant(archiveError(NSCoderReadCorruptError, "dictionary member"));
        }
        // When a key occurs twice the later pair wins.
        dictionary[keys[i].value().stringValue()] = objects[i].value();
    }
    return Variant(Value(std::move(dictionary)));
}

// One mutex guards all three maps. It is not recursive, so no decode function may run while it is
// held.
struct Registry {
    std::mutex mutex;
    std::map<std::string, KeyedUnarchiver::DecodeFunction> classes;
    std::map<std::string, std::string> replacements;
    std::map<std::string, std::string> classWideMapping;

    // The built-in decoders sit in the same map that registerClass writes to, so a later
    // registration under one of these names replaces them. Plain strings and data in "$objects"
    // never get here, because decodeUid returns them directly.
    Registry() {
        auto string = [](KeyedUnarchiver& coder) { return coder.decodeObjectForKey("NS.string"); };
        auto data = [](KeyedUnarchiver& coder) { return coder.decodeObjectForKey("NS.data"); };
        classes["NSString"] = string;
        classes["NSMutableString"] = string;
        classes["NSData"] = data;
        classes["NSMutableData"] = data;
        classes["NSArray"] = decodeArray;
        classes["NSMutableArray"] = decodeArray;
        classes["NSDictionary"] = decodeDictionary;
        classes["NSMutableDictionary"] = decodeDictionary;
        classes["NSDate"] = [](KeyedUnarchiver& coder) {
            return Variant(Value(Date{coder.decodeDoubleForKey("NS.time")}));
        };
    }
};

Registry& registry() {
    static Registry* shared = new Registry();  // lives for the process; decoders may run at exit
    return *shared;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Archiving

KeyedArchiver::KeyedArchiver() : current_(&top_) { objects_.push_back(Value("$null")); }

// The index of the new element is its reference number: the first value after "$null" gets 1.
std::int64_t KeyedArchiver::append(Value value) {
    objects_.push_back(std::move(value));
    return static_cast<std::int64_t>(objects_.size() - 1);
}

// Class entries are shared by their first name alone, so a second hierarchy that starts with the
// same name reuses the entry written first, whatever its superclasses. An empty hierarchy is
// written as NSObject.
Value KeyedArchiver::classReference(const std::vector<std::string>& hierarchy) {
    const std::string name = hierarchy.empty() ? std::string("NSObject") : hierarchy.front();
    if (auto it = classUids_.find(name); it != classUids_.end()) return uid(it->second);
    Array classes;
    for (const auto& n : hierarchy) classes.push_back(Value(n));
    if (classes.empty()) classes.push_back(Value(name));
    const auto n = append(Value(Dictionary{{"$classname", Value(name)}, {"$classes", Value(std::move(classes))}}));
    classUids_[name] = n;
    return uid(n);
}

// Members are appended before the container that lists them. For ["a", "a"] in a new archiver the
// text gets 1, both members refer to 1, the NSArray class entry gets 2 and the array itself 3.
Value KeyedArchiver::referenceToValue(const Value& value) {
    switch (value.type()) {
    case Value::Type::Null: return uid(0);
    case Value::Type::String: {
        const std::string& text = value.stringValue();
        // Equal texts share one entry, dictionary keys included, since those come through here
        // too.
        if (auto it = stringUids_.find(text); it != stringUids_.end()) return uid(it->second);
        const auto n = append(value);
        stringUids_[text] = n;
        return uid(n);
    }
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real:
    // No lookup for these kinds: each occurrence gets an entry of its own, even when the values
    // are equal.
    case Value::Type::Data: return uid(append(value));
    case Value::Type::Date:
        return uid(append(Value(Dictionary{{"$class", classReference({"NSDate", "NSObject"})},
                                           {"NS.time", Value(value.dateValue().secondsSinceReferenceDate)}})));
    case Value::Type::Array: {
        Array members;
        for (const auto& item : value.arrayValue()) members.push_back(referenceToValue(item));
        return uid(append(Value(Dictionary{{"$class", classReference({"NSArray", "NSObject"})},
                                           {"NS.objects", Value(std::move(members))}})));
    }
    case Value::Type::Dictionary: {
        Array keys;
        Array members;
        for (const auto& [key, item] : value.dictionaryValue()) {
            // Key and member are pushed in the same pass, which keeps the two lists aligned for
            // decodeDictionary.
            keys.push_back(referenceToValue(Value(key)));
            members.push_back(referenceToValue(item));
        }
        return uid(append(Value(Dictionary{{"$class", classReference({"NSDictionary", "NSObject"})},
                                           {"NS.keys", Value(std::move(keys))},
                                           {"NS.objects", Value(std::move(members))}})));
    }
    }
    return uid(0);
}

// A failure puts nil in the object's place and lets encoding run on; the recorded error then makes
// finishEncoding return no archive at all.
Value KeyedArchiver::reference(const Variant& object) {
    if (object.isValue()) return referenceToValue(object.value());
    if (object.isError()) {
        if (!error_) error_ = archiveError(NSCoderInvalidValueError, "an error cannot be archived");
        return uid(0);
    }
    const ObjectPtr target = object.object();
    const auto* coding = dynamic_cast<const Coding*>(target.get());
    if (!coding) {
        if (!error_) error_ = archiveError(NSCoderInvalidValueError, "the object does not support keyed archiving");
        return uid(0);
    }
    // Identity is the object's address, so two equal but separate objects are written twice.
    if (auto it = objectUids_.find(target.get()); it != objectUids_.end()) return uid(it->second);
    // The number is taken before the object's own members are written, so a member that refers back
    // to the object finds it.
    const auto n = append(Value(Dictionary{}));
    objectUids_[target.get()] = n;
    // Members are collected in a local entry because nested objects append to objects_ meanwhile.
    // The placeholder is then addressed again by its index and overwritten.
    Dictionary entry;
    // Saved for nesting: if object A encodes B, the members of A that follow B must land in A's
    // entry again.
    Dictionary* outer = current_;
    current_ = &entry;
    coding->encodeWithCoder(*this);
    current_ = outer;
    // Set after encodeWithCoder, so a member the object stored under "$class" cannot displace the
    // class reference.
    entry["$class"] = classReference(coding->classHierarchyForArchiver());
    objects_[static_cast<std::size_t>(n)] = Value(std::move(entry));
    return uid(n);
}

void KeyedArchiver::encodeObject(const Variant& object, const std::string& key) { (*current_)[key] = reference(object); }
void KeyedArchiver::encodeBool(bool value, const std::string& key) { (*current_)[key] = Value(value); }
void KeyedArchiver::encodeInt32(std::int32_t value, const std::string& key) { (*current_)[key] = Value(value); }
void KeyedArchiver::encodeInt64(std::int64_t value, const std::string& key) {
    (*current_)[key] = Value(static_cast<long long>(value));
}
void KeyedArchiver::encodeFloat(float value, const std::string& key) { (*current_)[key] = Value(value); }
void KeyedArchiver::encodeDouble(double value, const std::string& key) { (*current_)[key] = Value(value); }

// Builds the archive from copies of the top level and the object list. An error from any earlier
// encode call wins over writing.
std::optional<Data> KeyedArchiver::finishEncoding(ErrorPtr* error) {
    if (error_) {
        if (error) *error = error_;
        return std::nullopt;
    }
    const Value archive(Dictionary{
        {"$archiver", Value(kArchiverName)},
        {"$version", Value(static_cast<long long>(kArchiveVersion))},
        {"$top", Value(top_)},
        {"$objects", Value(objects_)},
    });
    return dataFromPropertyList(archive, PropertyListFormat::Binary, error);
}

std::optional<Data> KeyedArchiver::archivedDataWithRootObject(const Variant& root, ErrorPtr* error) {
    KeyedArchiver archiver;
    archiver.encodeObject(root, "root");
    return archiver.finishEncoding(error);
}

// ---------------------------------------------------------------------------------------------------
// Unarchiving

void KeyedUnarchiver::registerClass(const std::string& className, DecodeFunction decode) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // A second registration under the same name replaces the first.
    r.classes[className] = std::move(decode);
}

void KeyedUnarchiver::registerClassForKeyedUnarchiver(const std::string& className,
                                                      const std::string& replacementClassName) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Stores one hop only. resolveClass follows the chain, so a replacement may have a replacement
    // of its own.
    r.replacements[className] = replacementClassName;
}

// The mapping is keyed by the archived name, the second argument. Removing a name that has no
// mapping does nothing.
void KeyedUnarchiver::setClassWideClassName(const std::optional<std::string>& className, const std::string& codedName) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (className) {
        r.classWideMapping[codedName] = *className;
    } else {
        r.classWideMapping.erase(codedName);
    }
}

std::optional<std::string> KeyedUnarchiver::classWideClassName(const std::string& codedName) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.classWideMapping.find(codedName);
    if (it == r.classWideMapping.end()) return std::nullopt;
    return it->second;
}

KeyedUnarchiver::KeyedUnarchiver(const Data& data, ErrorPtr* error) {
    ErrorPtr readError;
    auto archive = propertyListFromData(data, &readError);
    // The order matters: the members are looked at only once the data has parsed and is a
    // dictionary.
    const bool shaped = archive && archive->isDictionary() &&
                        (*archive)["$archiver"].stringValue() == kArchiverName && (*archive)["$objects"].isArray() &&
                        (*archive)["$top"].isDictionary();
    if (!shaped) {
        error_ = archiveError(NSCoderReadCorruptError, archive ? "not a keyed archive" : "not a property list");
        if (error) *error = error_;
        // Returning here leaves current_ null, and the decode methods test for that: they give
        // nil, false, zero or an empty list instead of reading.
        return;
    }
    // objects_ is not changed after this point, so references into it and current_ stay valid
    // through nested decoding.
    objects_ = (*archive)["$objects"].arrayValue();
    top_ = (*archive)["$top"].dictionaryValue();
    current_ = &top_;
    valid_ = true;
}

void KeyedUnarchiver::setClassName(const std::string& className, const std::string& codedName) {
    ownMapping_[codedName] = className;
}

// An unreadable archive has already filled the caller's error in the constructor. Any error met
// while decoding discards the root, even if a partly decoded one came back. An archive without
// "root" gives nil and no error.
Variant KeyedUnarchiver::unarchiveObjectWithData(const Data& data, ErrorPtr* error) {
    KeyedUnarchiver unarchiver(data, error);
    if (!unarchiver.isValid()) return Variant();
    Variant root = unarchiver.decodeObjectForKey("root");
    if (unarchiver.error()) {
        if (error) *error = unarchiver.error();
        return Variant();
    }
    return root;
}

// Later failures are often consequences of the first, so only the first is kept. The nil result
// lets callers return it directly.
Variant KeyedUnarchiver::fail(const std::string& reason) {
    if (!error_) error_ = archiveError(NSCoderReadCorruptError, reason);
    return Variant();
}

// True also for a key that refers to number 0, which decodeObjectForKey returns as nil, so this
// tells a stored nil from an absent key.
bool KeyedUnarchiver::containsValueForKey(const std::string& key) const {
    return current_ && current_->count(key) != 0;
}

// A missing key, or a value that is no reference, gives nil without recording an error; only a
// reference that cannot be followed records one.
Variant KeyedUnarchiver::decodeObjectForKey(const std::string& key) {
    if (!current_) return Variant();
    auto it = current_->find(key);
    if (it == current_->end()) return Variant();
    auto n = uidOf(it->second);
    if (!n) return Variant();
    return decodeUid(*n);
}

std::vector<Variant> KeyedUnarchiver::decodeObjectsForKey(const std::string& key) {
    std::vector<Variant> objects;
    if (!current_) return objects;
    auto it = current_->find(key);
    if (it == current_->end()) return objects;
    for (const auto& item : it->second.arrayValue()) {
        auto n = uidOf(item);
        // A bad member still takes its place as nil, so positions keep matching those of a
        // parallel list.
        objects.push_back(n ? decodeUid(*n) : fail("a member is no reference"));
    }
    return objects;
}

// Resolves a number once and remembers the result, so two references to 5 run its decode function
// a single time and yield the same Variant. Failures are not remembered.
Variant KeyedUnarchiver::decodeUid(std::int64_t n) {
    if (n == 0) return Variant();
    if (n < 0 || n >= static_cast<std::int64_t>(objects_.size())) return fail("a reference outside the archive");
    if (auto it = decoded_.find(n); it != decoded_.end()) return it->second;
    // The number is still being decoded further up the call stack, so following it again would
    // recurse without end. The archiver can write such a cycle, but it is reported as an error
    // here.
    if (inProgress_.count(n)) return fail("an object that contains itself");
    const Value& item = objects_[static_cast<std::size_t>(n)];
    Variant result;
    switch (item.type()) {
    case Value::Type::String:
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Real:
    case Value::Type::Data: result = Variant(item); break;
    case Value::Type::Dictionary:
        if (!item.contains("$class")) return fail("an object without a class");
        // Each level of nesting is a level of recursion here; bound it as the property-list readers do.
        if (static_cast<int>(inProgress_.size()) >= detail::kMaxPropertyListDepth) return fail("nesting too deep");
        // Marks the number for the length of its decoding; the size of the set is therefore also
        // the current nesting depth.
        inProgress_.insert(n);
        result = decodeEntry(item.dictionaryValue());
        inProgress_.erase(n);
        break;
    default: return fail("an object of an unknown kind");
    }
    // A decode function reports failure by returning an error Variant. It is turned into the
    // recorded error and nil, so error Variants do not reach the callers.
    if (result.isError()) {
        if (!error_) error_ = result.error();
        return Variant();
    }
    decoded_[n] = result;
    return result;
}

// Tries the class's own name, then the names in "$classes" in order, so an unregistered subclass
// falls back to a registered superclass: with only NSArray known, ["Sub", "NSArray"] decodes as an
// array.
std::optional<KeyedUnarchiver::DecodeFunction> KeyedUnarchiver::resolveClass(const Dictionary& classEntry) {
    std::vector<std::string> names;
    if (auto it = classEntry.find("$classname"); it != classEntry.end() && it->second.isString()) {
        names.push_back(it->second.stringValue());
    }
    if (auto it = classEntry.find("$classes"); it != classEntry.end()) {
        for (const auto& name : it->second.arrayValue()) {
            if (name.isString()) names.push_back(name.stringValue());
        }
    }
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& coded : names) {
        std::string name = coded;
        // A name mapping is applied once, the unarchiver's own before the class-wide one; the
        // replacements are then followed from the mapped name.
        if (auto own = ownMapping_.find(coded); own != ownMapping_.end()) {
            name = own->second;
        } else if (auto wide = r.classWideMapping.find(coded); wide != r.classWideMapping.end()) {
            name = wide->second;
        }
        for (int hop = 0; hop < kMaxReplacementHops; ++hop) {
            auto replacement = r.replacements.find(name);
            if (replacement == r.replacements.end()) break;
            name = replacement->second;
        }
        // The function is copied out so that it runs after the lock is released. Decoding a nested
        // object takes the same lock again and would block on it otherwise.
        if (auto found = r.classes.find(name); found != r.classes.end()) return found->second;
    }
    return std::nullopt;
}

Variant KeyedUnarchiver::decodeEntry(const Dictionary& entry) {
    // decodeUid has checked that "$class" is there, which at() relies on.
    auto classUid = uidOf(entry.at("$class"));
    if (!classUid || *classUid <= 0 || *classUid >= static_cast<std::int64_t>(objects_.size())) {
        return fail("a broken class reference");
    }
    const Value& classEntry = objects_[static_cast<std::size_t>(*classUid)];
    if (!classEntry.isDictionary()) return fail("a broken class entry");
    auto decode = resolveClass(classEntry.dictionaryValue());
    if (!decode) return fail("cannot decode object of class " + classEntry["$classname"].stringValue());
    // Keyed reads inside the decode function must see this entry, and the enclosing object's reads
    // must see their own again afterwards.
    const Dictionary* outer = current_;
    current_ = &entry;
    Variant result = (*decode)(*this);
    current_ = outer;
    return result;
}

bool KeyedUnarchiver::decodeBoolForKey(const std::string& key) const {
    return current_ && current_->count(key) ? current_->at(key).boolValue() : false;
}

// Values outside the 32-bit range are clamped, not wrapped: 3000000000 reads as 2147483647.
std::int32_t KeyedUnarchiver::decodeInt32ForKey(const std::string& key) const {
    const std::int64_t v = decodeInt64ForKey(key);
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// An absent key reads as 0, the same as a stored 0; containsValueForKey tells them apart.
std::int64_t KeyedUnarchiver::decodeInt64ForKey(const std::string& key) const {
    return current_ && current_->count(key) ? current_->at(key).integerValue() : 0;
}

float KeyedUnarchiver::decodeFloatForKey(const std::string& key) const {
    return static_cast<float>(decodeDoubleForKey(key));
}

double KeyedUnarchiver::decodeDoubleForKey(const std::string& key) const {
    return current_ && current_->count(key) ? current_->at(key).realValue() : 0;
}

}  // namespace ns
