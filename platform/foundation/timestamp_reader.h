#pragma once
// A strict, locale-free reader of the web services' timestamps "yyyy-MM-dd'T'HH:mm:ssZ", the zone written
// as a numeric offset ("+hhmm" or "-hhmm"): exactly that text, with real calendar dates and times, or nothing.

#include <optional>
#include <string_view>

#include "platform/foundation/value.h"

namespace ns {

std::optional<Date> dateFromTimestampWithNumericZone(std::string_view text);

}  // namespace ns
