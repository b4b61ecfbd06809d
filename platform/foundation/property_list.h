#pragma once
// Property lists in the platform's XML and binary forms, to and from ns::Value.

#include <optional>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"

namespace ns {

// The platform's codes for property-list failures (NSCocoaErrorDomain).
inline constexpr long NSPropertyListReadCorruptError = 3840;
inline constexpr long NSPropertyListWriteInvalidError = 3851;

enum class PropertyListFormat { Xml, Binary };

// XML or binary, detected from the bytes. Bad input gives an error, never a partial value. A keyed
// archive's object references (binary UIDs) read as {"CF$UID": n}, as the XML form writes them.
std::optional<Value> propertyListFromData(const Data& data, ErrorPtr* error = nullptr);
// Property lists have no null: a value holding one anywhere cannot be written.
std::optional<Data> dataFromPropertyList(const Value& value, PropertyListFormat format, ErrorPtr* error = nullptr);

}  // namespace ns
