#pragma once
// A JSON value that owns its payload: a map, list, string, number, bool or null. Copies are deep.
// Every JSON number is held as a double.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "assetkit/core/common/exception.h"

namespace assetra::serialize {

// A typed accessor was used on a value of another type.
class MismatchedType : public Exception {
public:
    const char* what() const noexcept override;
};

class JsonValue {
public:
    enum Type : std::int32_t {
        kMap = 0,
        kList = 1,
        kString = 2,
        kNumber = 3,
        kBool = 4,
        kNull = 5,
    };

    using Map = std::map<std::string, JsonValue>;
    using List = std::vector<JsonValue>;

    JsonValue() noexcept : mType(kNull) { mPayload.number = 0; }
    // An empty value of the type: empty map, list or string, 0, false or null.
    explicit JsonValue(Type type);
    explicit JsonValue(bool value) noexcept : mType(kBool) { mPayload.boolean = value; }
    explicit JsonValue(double value) noexcept : mType(kNumber) { mPayload.number = value; }
    explicit JsonValue(const std::string& value);
    explicit JsonValue(const Map& value);
    // A text literal would otherwise become a bool.
    JsonValue(const char*) = delete;

    JsonValue(const JsonValue& other);
    JsonValue& operator=(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue();

    Type GetType() const { return mType; }

    void Clear();
    void SetNull() { Clear(); }
    void SetMap(const Map& value);
    void SetList(const List& value);
    void SetString(const std::string& value);

    // The payload; MismatchedType when the value holds another type.
    Map& GetMap();
    const Map& GetMap() const;
    List& GetList();
    const List& GetList() const;
    std::string& GetString();
    const std::string& GetString() const;
    double GetNumber() const;
    bool GetBool() const;

    friend void swap(JsonValue& a, JsonValue& b) noexcept;

private:
    union Payload {
        Map* map;
        List* list;
        std::string* string;
        double number;
        bool boolean;
    };

    void CopyFrom(const JsonValue& other);
    void Require(Type type) const;

    Payload mPayload;
    Type mType;
};

// The member of that name in the value's map, or the map's end; MismatchedType when the value is
// not a map.
JsonValue::Map::iterator Find(JsonValue& value, const std::string& name);
JsonValue::Map::const_iterator Find(const JsonValue& value, const std::string& name);

}  // namespace assetra::serialize
