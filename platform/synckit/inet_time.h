#pragma once
// Internet times: reading RFC 1123 dates and ISO 8601 date-times, and writing the HTTP date form.

#include <cstdint>
#include <string>

namespace synckit {

// "Sun, 06 Nov 1994 08:49:37 GMT", or "1994-11-06T08:49:37..." whose first six fields are read as UTC
// (whatever follows the seconds is ignored). False with a reason otherwise.
bool GsInetTimeToUnixTime(const std::string& text, std::int64_t* unixTime, std::string* error);

// The HTTP date form of a Unix time, "%s, %02d %s %04d %02d:%02d:%02d GMT".
bool GsUnixTimeToHttpTime(std::int64_t unixTime, std::string* text, std::string* error);

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
std::int64_t GsDaysFromCivil(std::int64_t year, unsigned month, unsigned day);

}  // namespace synckit
