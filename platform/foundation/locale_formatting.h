#pragma once
// Dates and numbers the way the user's locale writes them (ICU), and the two ISO 8601 forms the cloud
// services write their dates in.
#include <optional>
#include <string>
#include <string_view>
#include "platform/foundation/value.h"

namespace ns {

// "2014-03-01T12:00:00.250Z" (milliseconds and a Z) or "2014-03-01T12:00:00+02:00" (a zone as "Z" or a
// numeric offset with a colon); any other text, or a date that does not exist, gives none.
std::optional<Date> dateFromIso8601(std::string_view text);

// The date alone in the locale's short style ("3/1/14" in en_US), in the process's time zone, or in
// `timeZone` (an Olson name such as "UTC") when one is given.
std::string shortDateString(Date date, const std::string& localeIdentifier,
                            const std::optional<std::string>& timeZone = std::nullopt);

// A decimal number with the locale's grouping and decimal separator and at most `maxFractionDigits`
// fraction digits ("1,234.57" in en_US for 1234.567 and 2).
std::string decimalString(double value, int maxFractionDigits, const std::string& localeIdentifier);

}  // namespace ns
