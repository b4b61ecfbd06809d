/*
 * Converts attribute values to SQLite column values and back, and orders column values as SQLite
 * does. A value being set passes through canonicalAttributeValue, which throws on a wrong kind;
 * columnValue then gives the form that is bound, and attributeValue reads a column back. Predicate
 * constants go straight to columnValue, which reports a wrong kind through the error instead and
 * is more lenient about reals. The storage classes chosen by columnType and columnValue have to
 * stay in step.
 */
#include "platform/store/sql_value.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/foundation/keyed_archive.h"
#include "platform/store/store_errors.h"

namespace store::detail {

namespace {

// Integers and reals share rank 1, so 1 and 1.0 are compared by value and come out equal; every
// other pair of different alternatives is decided by rank alone. The numbers are the positions in
// SqlValue, so reordering that variant changes this function.
int typeRank(const SqlValue& v) {
    switch (v.index()) {
        case 0: return 0;
        case 1:
        case 2: return 1;
        case 3: return 2;
        default: return 3;
    }
}

template <class Bytes>
int compareBytes(const Bytes& a, const Bytes& b) {
    // The common prefix decides first and the length breaks a tie, so "ab" comes before "abc".
    // memcmp compares bytes as unsigned, and it is skipped for n == 0 because an empty container
    // may give a null pointer.
    std::size_t n = std::min(a.size(), b.size());
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c) return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Accepts only the two numeric alternatives; std::get throws for the others. Where long double is
// wider than double, 9007199254740993 stays distinct from the real 9007199254740992, while a
// conversion to double would make them equal.
long double asNumber(const SqlValue& v) {
    if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<long double>(*i);
    return static_cast<long double>(std::get<double>(v));
}

// Built in place: GCC 12 warns (wrongly) about the moved-from alternatives of a converted temporary.
template <class T>
std::optional<SqlValue> some(T value) {
    // T names the alternative exactly, with no conversion choosing one, so callers must pass a
    // type that SqlValue lists.
    return std::optional<SqlValue>(std::in_place, std::in_place_type<T>, std::move(value));
}

ns::ErrorPtr wrongKind(const AttributeDescription& attribute) {
    return storeError(NSPersistentStoreOperationError,
                      "The value given for the attribute " + attribute.name + " is of the wrong kind.");
}

}  // namespace

int compareSqlValues(const SqlValue& a, const SqlValue& b) {
    int ra = typeRank(a), rb = typeRank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
        case 0: return 0;
        case 1: {
            // Two integers are compared as integers, which is exact over the whole 64-bit range
            // whatever the width of long double.
            if (a.index() == 1 && b.index() == 1) {
                auto x = std::get<std::int64_t>(a), y = std::get<std::int64_t>(b);
                return x < y ? -1 : x > y ? 1 : 0;
            }
            long double x = asNumber(a), y = asNumber(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        case 2: return compareBytes(std::get<std::string>(a), std::get<std::string>(b));
        default: return compareBytes(std::get<ns::Data>(a), std::get<ns::Data>(b));
    }
}

// The type matches what columnValue produces: booleans are integers, dates are seconds in a real,
// and transformable values are archive bytes.
const char* columnType(AttributeType type) {
    switch (type) {
        case AttributeType::String: return "TEXT";
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64:
        case AttributeType::Boolean: return "INTEGER";
        case AttributeType::Double:
        case AttributeType::Date: return "REAL";
        case AttributeType::Binary:
        case AttributeType::Transformable: return "BLOB";
    }
    return "BLOB";
}

std::optional<SqlValue> columnValue(const AttributeDescription& attribute, const ns::Variant& value,
                                    ns::ErrorPtr* error) {
    // This comes before the transformable case, so nil is stored as NULL for every attribute type
    // and not as an archive of nil.
    if (value.isNil()) return some(std::monostate{});
    const auto& v = value.value();
    if (attribute.type == AttributeType::Transformable) {
        auto archive = ns::KeyedArchiver::archivedDataWithRootObject(value, error);
        if (!archive) return std::nullopt;
        return some(std::move(*archive));
    }
    if (!value.isValue()) {
        fail(error, wrongKind(attribute));
        return std::nullopt;
    }
    switch (attribute.type) {
        case AttributeType::String:
            if (v.isString()) return some(v.stringValue());
            break;
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64:
        case AttributeType::Boolean:
            if (v.isNumber()) {
                // Constants in predicates may be reals; 0.5 against an integer column must stay 0.5.
                if (v.isReal() && attribute.type != AttributeType::Boolean) return some(v.realValue());
                return some(v.integerValue());
            }
            break;
        case AttributeType::Double:
            if (v.isNumber()) return some(v.realValue());
            break;
        case AttributeType::Date:
            if (v.isDate()) return some(v.dateValue().secondsSinceReferenceDate);
            break;
        case AttributeType::Binary:
            if (v.isData()) return some(v.dataValue());
            break;
        case AttributeType::Transformable: break;
    }
    fail(error, wrongKind(attribute));
    return std::nullopt;
}

ns::Value attributeValue(AttributeType type, const SqlValue& column) {
    if (column.index() == 0) return {};
    // SQLite attaches the type to each value and not strictly to the column, so either numeric
    // form is accepted. A real loses its fraction (2.9 reads as 2), and text or a blob reads as 0.
    auto integer = [&]() -> std::int64_t {
        if (auto i = std::get_if<std::int64_t>(&column)) return *i;
        if (auto d = std::get_if<double>(&column)) return static_cast<std::int64_t>(*d);
        return 0;
    };
    auto real = [&]() -> double {
        if (auto d = std::get_if<double>(&column)) return *d;
        if (auto i = std::get_if<std::int64_t>(&column)) return static_cast<double>(*i);
        return 0;
    };
    switch (type) {
        // Unlike the numeric types, which fall back to 0, a text or blob attribute reads a value
        // of another storage class as nil.
        case AttributeType::String:
            if (auto s = std::get_if<std::string>(&column)) return *s;
            return {};
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64: return integer();
        case AttributeType::Boolean: return integer() != 0;
        case AttributeType::Double: return real();
        case AttributeType::Date: return ns::Date{real()};
        case AttributeType::Binary:
        case AttributeType::Transformable:
            if (auto d = std::get_if<ns::Data>(&column)) return *d;
            return {};
    }
    return {};
}

ns::Variant canonicalAttributeValue(const AttributeDescription& attribute, const ns::Variant& value) {
    if (value.isNil() || attribute.type == AttributeType::Transformable) return value;
    const auto& v = value.value();
    bool fits = value.isValue();
    if (fits) {
        switch (attribute.type) {
            case AttributeType::String: fits = v.isString(); break;
            case AttributeType::Integer16:
            case AttributeType::Integer32:
            case AttributeType::Integer64:
                // All three integer widths share one 64-bit form; nothing is narrowed here.
                if (v.isNumber()) return ns::Value(v.integerValue());
                fits = false;
                break;
            case AttributeType::Boolean:
                if (v.isNumber()) return ns::Value(v.boolValue());
                fits = false;
                break;
            case AttributeType::Double:
                if (v.isNumber()) return ns::Value(v.realValue());
                fits = false;
                break;
            case AttributeType::Date: fits = v.isDate(); break;
            case AttributeType::Binary: fits = v.isData(); break;
            case AttributeType::Transformable: break;
        }
    }
    if (!fits)
        throw std::invalid_argument("unacceptable type of value for attribute " + attribute.name + " (" +
                                    attributeTypeName(attribute.type) + ")");
    return value;
}

}  // namespace store::detail
