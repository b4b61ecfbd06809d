#pragma once
// HTTP dates in the RFC 1123 form, always in GMT and always with English names, whatever the process locale:
// "Sun, 06 Nov 1994 08:49:37 GMT".

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace net {

// Fractions of a second are dropped (towards the past).
std::string httpDateString(ns::Date date);
// Nothing unless the text is exactly that form (English day and month names, a valid calendar date and time,
// "GMT"). The weekday name is not checked against the date, as lenient date parsers do not.
std::optional<ns::Date> dateFromHTTPDateString(std::string_view text);

}  // namespace net
