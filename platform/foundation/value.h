#pragma once
// The property-list value: what user defaults, property lists, JSON, archived forms and
// dictionaries throughout the system hold.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ns {

class Value;

using Array = std::vector<Value>;
// Dictionaries keep string keys, ordered so that serialised forms are stable.
using Dictionary = std::map<std::string, Value>;
using Data = std::vector<std::uint8_t>;

// A point in time as seconds since 1 January 2001 UTC, the platform's reference date.
struct Date {
    double secondsSinceReferenceDate = 0;

    static Date now();
    static Date fromUnixTime(double seconds);
    double unixTime() const;
    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(std::int64_t(i)) {}
    Value(long i) : storage_(std::int64_t(i)) {}
    Value(long long i) : storage_(std::int64_t(i)) {}
    Value(unsigned i) : storage_(std::int64_t(i)) {}
    Value(double d) : storage_(d) {}
    Value(float f) : storage_(double(f)) {}
    Value(const char* s) : storage_(std::string(s)) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(std::string_view s) : storage_(std::string(s)) {}
    Value(Data d) : storage_(std::move(d)) {}
    Value(Date d) : storage_(d) {}
    Value(Array a) : storage_(std::make_shared<Array>(std::move(a))) {}
    Value(Dictionary d) : storage_(std::make_shared<Dictionary>(std::move(d))) {}

    Type type() const { return static_cast<Type>(storage_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Typed access with defaults. Numbers convert among each other as the platform's number
    // objects do (a bool is 0 or 1, a real truncates toward zero); other types give the default.
    bool boolValue(bool fallback = false) const;
    std::int64_t integerValue(std::int64_t fallback = 0) const;
    double realValue(double fallback = 0) const;
    std::string stringValue(const std::string& fallback = {}) const;
    const Data& dataValue() const;
    Date dateValue(Date fallback = {}) const;

    // Containers: a const view that is empty for any other type.
    const Array& arrayValue() const;
    const Dictionary& dictionaryValue() const;

    // Mutable containers: the value becomes that container type first if it is not one.
    // Containers are copy-on-write, so copies of a value never see each other's changes.
    Array& mutableArray();
    Dictionary& mutableDictionary();

    // Dictionary lookup; a null value when absent or when this is no dictionary.
    const Value& operator[](const std::string& key) const;
    const Value* find(const std::string& key) const;
    bool contains(const std::string& key) const { return find(key) != nullptr; }

    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

    static const Value& null();

private:
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date,
                                 std::shared_ptr<Array>, std::shared_ptr<Dictionary>>;
    Storage storage_;
};

}  // namespace ns
