#pragma once
// The XML form of property lists, read strictly with libxml2: a malformed element fails the whole read
// instead of turning into a zero, an empty string or a missing entry.

#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/value.h"

namespace ns::detail {

// Nesting deeper than this is refused by every reader: destroying such a value would recurse as deep.
inline constexpr int kMaxPropertyListDepth = 512;

ErrorPtr corruptPropertyListError(const std::string& reason);
ErrorPtr invalidPropertyListError(const std::string& reason);

std::optional<Value> xmlPropertyListFromData(const Data& data, ErrorPtr* error);
std::optional<Data> xmlDataFromPropertyList(const Value& value, ErrorPtr* error);

// "2001-01-01T00:00:00Z", whole seconds (rounded down), as the XML form holds dates.
std::string iso8601FromDate(Date date);
std::optional<Date> dateFromIso8601(const std::string& text);

}  // namespace ns::detail
