/*
 * Converts dates between the 1970 and 2001 epochs, and reads, changes and compares dynamically
 * typed values. Typed reads look at the stored alternative first and fall back instead of
 * throwing; container reads hand out references to the stored container or to a static empty one.
 * The mutable accessors detach a shared container before returning it, and equality is built on
 * the typed reads.
 */
#include "platform/foundation/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ns {

namespace {
// Seconds between 1 January 1970 and 1 January 2001.
constexpr double kReferenceDateUnixTime = 978307200.0;
}  // namespace

Date Date::now() {
    using namespace std::chrono;
    // Converting to floating-point seconds keeps the fraction below one second.
    auto since = duration_cast<duration<double>>(system_clock::now().time_since_epoch());
    return fromUnixTime(since.count());
}

Date Date::fromUnixTime(double seconds) { return Date{seconds - kReferenceDateUnixTime}; }

double Date::unixTime() const { return secondsSinceReferenceDate + kReferenceDateUnixTime; }

bool Value::boolValue(bool fallback) const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(storage_);
    case Type::Integer: return std::get<std::int64_t>(storage_) != 0;
    case Type::Real: return std::get<double>(storage_) != 0;
    case Type::String: {
        // As the platform reads "YES", "true" or a non-zero number from a string.
        const auto& s = std::get<std::string>(storage_);
        if (s.empty()) return false;
        char c = s[0];
        // The first letter alone decides, so "Yellow" is true as well. Otherwise the leading
        // decimal number counts: "12abc" gives 12 and true, "no" gives 0 and false.
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't') return true;
        return std::strtol(s.c_str(), nullptr, 10) != 0;
    }
    default: return fallback;
    }
}

std::int64_t Value::integerValue(std::int64_t fallback) const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(storage_) ? 1 : 0;
    case Type::Integer: return std::get<std::int64_t>(storage_);
    case Type::Real: {
        double d = std::get<double>(storage_);
        // NaN fails both range tests below and would reach the cast, which is undefined for it.
        if (std::isnan(d)) return 0;
        // Casting a double outside the 64-bit range is undefined, so it is clamped first. The
        // literal is 2^63, one more than the largest integer, hence >= and not >.
        if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
        if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(d);
    }
    case Type::String: return std::strtoll(std::get<std::string>(storage_).c_str(), nullptr, 10);
    default: return fallback;
    }
}

double Value::realValue(double fallback) const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(storage_) ? 1.0 : 0.0;
    case Type::Integer: return static_cast<double>(std::get<std::int64_t>(storage_));
    case Type::Real: return std::get<double>(storage_);
    case Type::String: {
        // Independent of the process locale: property-list text always uses a point.
        const auto& s = std::get<std::string>(storage_);
        double out = 0;
        auto* begin = s.data();
        auto* end = s.data() + s.size();
        while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
        // from_chars accepts neither leading blanks nor a plus sign, so both are skipped. Text
        // after the number is ignored, "1.5pt" giving 1.5; text without a number gives 0, not the
        // fallback.
        if (begin < end && *begin == '+') ++begin;
        auto result = std::from_chars(begin, end, out);
        return result.ec == std::errc() ? out : 0.0;
    }
    default: return fallback;
    }
}

std::string Value::stringValue(const std::string& fallback) const {
    if (type() == Type::String) return std::get<std::string>(storage_);
    return fallback;
}

const Data& Value::dataValue() const {
    static const Data empty;
    if (type() == Type::Data) return std::get<Data>(storage_);
    return empty;
}

Date Value::dateValue(Date fallback) const {
    if (type() == Type::Date) return std::get<Date>(storage_);
    return fallback;
}

const Array& Value::arrayValue() const {
    static const Array empty;
    if (type() == Type::Array) return *std::get<std::shared_ptr<Array>>(storage_);
    return empty;
}

const Dictionary& Value::dictionaryValue() const {
    static const Dictionary empty;
    if (type() == Type::Dictionary) return *std::get<std::shared_ptr<Dictionary>>(storage_);
    return empty;
}

Array& Value::mutableArray() {
    // A value of another type is dropped here and replaced by an empty array.
    if (type() != Type::Array) storage_ = std::make_shared<Array>();
    auto& ptr = std::get<std::shared_ptr<Array>>(storage_);
    // A count above 1 means another Value holds this array, so it is copied before the caller
    // writes. Ask for the reference again after copying the Value: writes through an older one
    // would reach both copies.
    if (ptr.use_count() > 1) ptr = std::make_shared<Array>(*ptr);
    return *ptr;
}

Dictionary& Value::mutableDictionary() {
    if (type() != Type::Dictionary) storage_ = std::make_shared<Dictionary>();
    auto& ptr = std::get<std::shared_ptr<Dictionary>>(storage_);
    if (ptr.use_count() > 1) ptr = std::make_shared<Dictionary>(*ptr);
    return *ptr;
}

const Value* Value::find(const std::string& key) const {
    if (type() != Type::Dictionary) return nullptr;
    const auto& dict = *std::get<std::shared_ptr<Dictionary>>(storage_);
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

const Value& Value::operator[](const std::string& key) const {
    const Value* found = find(key);
    return found ? *found : null();
}

const Value& Value::null() {
    // One static null lets lookups return a reference for a missing key, so chains such as
    // v["a"]["b"] work through absent levels.
    static const Value nullValue;
    return nullValue;
}

bool operator==(const Value& a, const Value& b) {
    using T = Value::Type;
    // Numbers compare by value across their representations, as number objects do.
    if (a.isNumber() && b.isNumber()) {
        // A real on either side takes both through double, so 1 equals 1.0; otherwise integers
        // compare exactly, even above 2^53 where double would round.
        if (a.isReal() || b.isReal()) return a.realValue() == b.realValue();
        return a.integerValue() == b.integerValue();
    }
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case T::Null: return true;
    case T::String: return a.stringValue() == b.stringValue();
    case T::Data: return a.dataValue() == b.dataValue();
    case T::Date: return a.dateValue() == b.dateValue();
    case T::Array: return a.arrayValue() == b.arrayValue();
    case T::Dictionary: return a.dictionaryValue() == b.dictionaryValue();
    // Bool, Integer and Real do not get here: equal number types were compared above.
    default: return false;
    }
}

}  // namespace ns
