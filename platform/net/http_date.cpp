/*
 * Writes and reads HTTP dates with plain integer arithmetic on days and seconds. httpDateString
 * splits a Unix time into a day number and a second of the day, and civilFromDays turns the day
 * number into a calendar date. dateFromHTTPDateString checks the fixed positions, reads the
 * numbers with digits and goes back through daysFromCivil. The order of the two name tables
 * matters, as positions in them serve as weekday and month numbers.
 */
#include "platform/net/http_date.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace net {

namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil-day algorithms), so no
// C library time function (and no locale or time zone) is involved.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the end; January and February
    // belong to the year before.
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, 0 for 1 March. For 1 April the month term is (153 * 1 + 2) / 5
    // = 31, the length of March.
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The subtraction makes 1970-01-01 day 0: era 4 gives 584388 and doe is 135080, together
    // 719468.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so that dividing by 365 gives 0 to 399. Without the last term, day
    // 146096, the era's final one, would give 400.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // mp counts months from March, so January and February fall in the next calendar year.
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; the parser rejects an unknown month before it calls this.
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        // Rejects signs and blanks too. Callers ask for at most four digits, so the value cannot
        // overflow.
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string httpDateString(ns::Date date) {
    // The form has four-digit years: a date outside them is written as the nearest one inside.
    constexpr double kFirst = -62135596800.0;  // 0001-01-01 00:00:00
    constexpr double kLast = 253402300799.0;   // 9999-12-31 23:59:59
    double unix = date.unixTime();
    // NaN or infinity is written as 1970-01-01, since clamp does not remove NaN and converting it
    // to an integer is undefined.
    if (!std::isfinite(unix)) unix = 0;
    auto seconds = static_cast<std::int64_t>(std::floor(std::clamp(unix, kFirst, kLast)));
    // Rounds down for times before 1970: -1 gives day -1 and second 86399, that is 23:59:59, where
    // plain division would give day 0.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    std::int64_t secondOfDay = seconds - days * 86400;
    std::int64_t year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    // The added 7 keeps the index from going negative: day 0 gives 4 (Thu), day -1 gives 3 (Wed).
    auto weekday = static_cast<std::size_t>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02u %s %04lld %02lld:%02lld:%02lld GMT", kWeekdays[weekday].data(), day,
                  kMonths[month - 1].data(), static_cast<long long>(year), static_cast<long long>(secondOfDay / 3600),
                  static_cast<long long>(secondOfDay / 60 % 60), static_cast<long long>(secondOfDay % 60));
    return text;
}

std::optional<ns::Date> dateFromHTTPDateString(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT": fixed positions, 29 characters.
    if (text.size() != 29) return std::nullopt;
    bool weekdayKnown = false;
    for (auto name : kWeekdays) weekdayKnown = weekdayKnown || text.substr(0, 3) == name;
    if (!weekdayKnown || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
        text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
        return std::nullopt;
    }
    // Zero stands for no match; names are compared with case, so "NOV" is refused.
    unsigned month = 0;
    for (unsigned i = 0; i < kMonths.size(); ++i) {
        if (text.substr(8, 3) == kMonths[i]) month = i + 1;
    }
    auto day = digits(text, 5, 2);
    auto year = digits(text, 12, 4);
    auto hour = digits(text, 17, 2);
    auto minute = digits(text, 20, 2);
    auto second = digits(text, 23, 2);
    if (!month || !day || !year || !hour || !minute || !second) return std::nullopt;
    if (*day < 1 || static_cast<unsigned>(*day) > daysInMonth(*year, month) || *hour > 23 || *minute > 59 ||
        *second > 60) {
        return std::nullopt;
    }
    // Days are 64-bit, because the seconds of late years do not fit in 32 bits.
    std::int64_t days = daysFromCivil(*year, month, static_cast<unsigned>(*day));
    // A leap second reads as the first second of the next minute.
    double unix = static_cast<double>(days * 86400 + *hour * 3600 + *minute * 60 + *second);
    return ns::Date::fromUnixTime(unix);
}

}  // namespace net
