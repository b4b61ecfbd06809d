/*
 * Each value is a type tag plus a union, and the tag alone says which pointer is owned. Changes
 * are built in a separate value and then swapped in, so a throw on the way leaves the target as it
 * was and the old payload dies with the temporary. Copying and clearing both run on explicit work
 * lists, which keeps the C++ stack flat however deep the tree is.
 */
#include "assetkit/core/serialize/json_value.h"

#include <utility>

namespace assetra::serialize {

const char* MismatchedType::what() const noexcept {
    return "Require failure: The invoked JsonValue method assumes a value type does not match the object's "
           "actual type";
}

JsonValue::JsonValue(Type type) : mType(kNull) {
    mPayload.number = 0;
    switch (type) {
    case kMap:
        mPayload.map = new Map;
        break;
    case kList:
        mPayload.list = new List;
        break;
    case kString:
        mPayload.string = new std::string;
        break;
    case kNumber:
        mPayload.number = 0;
        break;
    case kBool:
        mPayload.boolean = false;
        break;
    default:
        return;
    }
    // Set last, so kNull and values outside the enum leave through the default branch still tagged
    // null.
    mType = type;
}

JsonValue::JsonValue(const std::string& value) : mType(kString) { mPayload.string = new std::string(value); }

JsonValue::JsonValue(const Map& value) : JsonValue() { SetMap(value); }

// Delegating to JsonValue() first makes the object complete, so if CopyFrom throws, the destructor
// still runs and frees the part already copied.
JsonValue::JsonValue(const JsonValue& other) : JsonValue() { CopyFrom(other); }

JsonValue& JsonValue::operator=(const JsonValue& other) {
    if (this != &other) {
        // The full copy comes before the old payload is dropped, so assigning a value from inside
        // its own tree works.
        JsonValue copy(other);
        swap(*this, copy);
    }
    return *this;
}

JsonValue::JsonValue(JsonValue&& other) noexcept : JsonValue() { swap(*this, other); }

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
    if (this != &other) {
        // The source is emptied to null before the old tree is released. With v =
        // std::move(v.GetList()[0]) the element is thus out of the list by the time that list is
        // destroyed.
        JsonValue taken(std::move(other));
        swap(*this, taken);
    }
    return *this;
}

JsonValue::~JsonValue() { Clear(); }

void swap(JsonValue& a, JsonValue& b) noexcept {
    std::swap(a.mPayload, b.mPayload);
    std::swap(a.mType, b.mType);
}

void JsonValue::Clear() {
    if (mType == kString) delete mPayload.string;
    if (mType == kMap || mType == kList) {
        // A value may be nested a million levels deep (nothing need limit a reply's nesting), so
        // containers are taken apart with a work list rather than by recursion: a container's child
        // containers are moved out of it before it is deleted, leaving it only flat children.
        std::vector<JsonValue> work;
        // The swap hands the payload to the work list and leaves this value null.
        work.emplace_back();
        swap(work.back(), *this);
        while (!work.empty()) {
            JsonValue value = std::move(work.back());
            work.pop_back();
            if (value.mType == kMap) {
                for (auto& member : *value.mPayload.map)
                    if (member.second.mType == kMap || member.second.mType == kList)
                        work.push_back(std::move(member.second));
                // The containers moved out have left nulls behind, so this delete runs member
                // destructors only one level deep.
                delete value.mPayload.map;
            } else if (value.mType == kList) {
                for (JsonValue& element : *value.mPayload.list)
                    if (element.mType == kMap || element.mType == kList) work.push_back(std::move(element));
                delete value.mPayload.list;
            }
            // The payload is already gone; without the null tag the destructor of the local value
            // would delete it a second time.
            value.mType = kNull;
        }
    }
    mType = kNull;
    mPayload.number = 0;
}

void JsonValue::CopyFrom(const JsonValue& other) {
    // Iterative for the same reason as Clear: each pending pair is a target slot and its source.
    std::vector<std::pair<JsonValue*, const JsonValue*>> work{{this, &other}};
    // The order of the pairs does not matter, as each fills a slot of its own. For [[1],[2]] the
    // root pair queues two slots, and the second is taken first.
    while (!work.empty()) {
        auto [target, source] = work.back();
        work.pop_back();
        switch (source->mType) {
        case kMap: {
            JsonValue map(kMap);
            swap(*target, map);
            Map& out = *target->mPayload.map;
            for (const auto& [name, member] : *source->mPayload.map) {
                // The source is walked in key order, so the end is the right hint for every
                // insertion. Map nodes don't move, so the queued slot pointers stay valid.
                auto slot = out.emplace_hint(out.end(), name, JsonValue());
                work.emplace_back(&slot->second, &member);
            }
            break;
        }
        case kList: {
            JsonValue list(kList);
            swap(*target, list);
            List& out = *target->mPayload.list;
            // Sized in full before any address is taken, since later growth would move the
            // elements and leave the queued pointers dangling.
            out.resize(source->mPayload.list->size());
            for (std::size_t i = 0; i < out.size(); ++i) work.emplace_back(&out[i], &(*source->mPayload.list)[i]);
            break;
        }
        case kString: {
            JsonValue string(*source->mPayload.string);
            swap(*target, string);
            break;
        }
        default:
            // Numbers, bools and null own nothing, so the union can be copied as it is. The clear
            // frees whatever the target held.
            target->Clear();
            target->mPayload = source->mPayload;
            target->mType = source->mType;
            break;
        }
    }
}

// Because the copy is finished before the swap, the argument may be a map held somewhere inside
// this value.
void JsonValue::SetMap(const Map& value) {
    JsonValue copy(kMap);
    *copy.mPayload.map = value;
    swap(*this, copy);
}

void JsonValue::SetList(const List& value) {
    JsonValue copy(kList);
    *copy.mPayload.list = value;
    swap(*this, copy);
}

void JsonValue::SetString(const std::string& value) {
    JsonValue copy(value);
    swap(*this, copy);
}

void JsonValue::Require(Type type) const {
    // The tag must be tested before the union is read: a number's bits taken as a map pointer
    // would be followed into arbitrary memory.
    if (mType != type) throw MismatchedType();
}

JsonValue::Map& JsonValue::GetMap() {
    Require(kMap);
    return *mPayload.map;
}

const JsonValue::Map& JsonValue::GetMap() const {
    Require(kMap);
    return *mPayload.map;
}

JsonValue::List& JsonValue::GetList() {
    Require(kList);
    return *mPayload.list;
}

const JsonValue::List& JsonValue::GetList() const {
    Require(kList);
    return *mPayload.list;
}

std::string& JsonValue::GetString() {
    Require(kString);
    return *mPayload.string;
}

const std::string& JsonValue::GetString() const {
    Require(kString);
    return *mPayload.string;
}

double JsonValue::GetNumber() const {
    Require(kNumber);
    return mPayload.number;
}

bool JsonValue::GetBool() const {
    Require(kBool);
    return mPayload.boolean;
}

JsonValue::Map::iterator Find(JsonValue& value, const std::string& name) {
    JsonValue::Map& map = value.GetMap();
    return map.find(name);
}

JsonValue::Map::const_iterator Find(const JsonValue& value, const std::string& name) {
    const JsonValue::Map& map = value.GetMap();
    return map.find(name);
}

}  // namespace assetra::serialize
