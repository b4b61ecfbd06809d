#pragma once
// How attribute values live in SQLite columns, and SQLite's ordering of those column values. Internal to
// the store: the SQL fetch and the in-memory evaluation of the same predicate must agree, so both go
// through these functions.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"
#include "platform/foundation/variant.h"
#include "platform/store/entity_description.h"

namespace store::detail {

// NULL, INTEGER, REAL, TEXT, BLOB.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, ns::Data>;

// SQLite's order: NULL first, then numbers by value, then texts by bytes, then blobs by bytes.
int compareSqlValues(const SqlValue& a, const SqlValue& b);

// The declared column type of an attribute ("TEXT", "INTEGER", ...).
const char* columnType(AttributeType type);

// An attribute's value as a column value; transformable values are written as keyed archives. Nothing,
// with the error, for a value of the wrong kind or one that cannot be archived.
std::optional<SqlValue> columnValue(const AttributeDescription& attribute, const ns::Variant& value,
                                    ns::ErrorPtr* error);

// A column value read back as the attribute's value. Transformable columns give their archive as data;
// the object decodes it when the attribute is first read.
ns::Value attributeValue(AttributeType type, const SqlValue& column);

// The value stored for an attribute set to `value`: numbers take the attribute's kind (integers as
// 64-bit, booleans as bool), transformable attributes take any value. Throws std::invalid_argument for a
// value of another kind, as the platform refuses it.
ns::Variant canonicalAttributeValue(const AttributeDescription& attribute, const ns::Variant& value);

}  // namespace store::detail
