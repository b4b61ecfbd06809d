/*
 * Turns a 24-character timestamp with a numeric zone into a date, or gives nothing. It checks
 * length and separators first, then digits, then ranges, and last computes seconds since 1970;
 * each step relies on the ones before it.
 */
#include "platform/foundation/timestamp_reader.h"

#include <cstdint>

#include "platform/foundation/civil_days.h"

namespace ns {

namespace {

// Digits at text[at, at + count) as a number; false when any is not a digit.
bool readDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    out = 0;
    // Does no bounds check: the caller has already fixed the length at 24, and its last read ends
    // there.
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// 1900 is no leap year, 2000 is.
bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Needs m in 1 to 12, which the caller tests first in the same condition.
    return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

}  // namespace

std::optional<Date> dateFromTimestampWithNumericZone(std::string_view text) {
    // 2014-03-01T12:00:00+0000
    if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || (text[19] != '+' && text[19] != '-'))
        return std::nullopt;
    int year, month, day, hour, minute, second, zoneHours, zoneMinutes;
    if (!readDigits(text, 0, 4, year) || !readDigits(text, 5, 2, month) || !readDigits(text, 8, 2, day) ||
        !readDigits(text, 11, 2, hour) || !readDigits(text, 14, 2, minute) || !readDigits(text, 17, 2, second) ||
        !readDigits(text, 20, 2, zoneHours) || !readDigits(text, 22, 2, zoneMinutes))
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59 || zoneHours > 23 || zoneMinutes > 59)
        return std::nullopt;
    // Seconds ahead of UTC, subtracted below: +0130 gives 5400, so 12:00 there becomes 10:30 UTC.
    const int offset = (text[19] == '-' ? -1 : 1) * (zoneHours * 3600 + zoneMinutes * 60);
    const std::int64_t unix = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                              hour * 3600 + minute * 60 + second - offset;
    return Date::fromUnixTime(static_cast<double>(unix));
}

}  // namespace ns
