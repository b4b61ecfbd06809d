#include "platform/synckit/inet_time.h"

#include <cmath>
#include <cstdio>

#include "platform/net/http_date.h"

namespace synckit {

std::int64_t GsDaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

namespace {

bool readDigits(const std::string& text, std::size_t at, std::size_t count, int* value) {
    if (at + count > text.size()) return false;
    int result = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        result = result * 10 + (text[i] - '0');
    }
    *value = result;
    return true;
}

bool readIso8601(const std::string& text, std::int64_t* unixTime) {
    int year, month, day, hour, minute, second;
    if (!readDigits(text, 0, 4, &year) || text.size() < 19 || text[4] != '-' || !readDigits(text, 5, 2, &month) ||
        text[7] != '-' || !readDigits(text, 8, 2, &day) || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') ||
        !readDigits(text, 11, 2, &hour) || text[13] != ':' || !readDigits(text, 14, 2, &minute) || text[16] != ':' ||
        !readDigits(text, 17, 2, &second)) {
        return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
    *unixTime = GsDaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                hour * 3600 + minute * 60 + second;
    return true;
}

}  // namespace

bool GsInetTimeToUnixTime(const std::string& text, std::int64_t* unixTime, std::string* error) {
    std::int64_t result = 0;
    if (readIso8601(text, &result)) {
        if (unixTime) *unixTime = result;
        return true;
    }
    if (auto date = net::dateFromHTTPDateString(text)) {
        if (unixTime) *unixTime = static_cast<std::int64_t>(std::floor(date->unixTime()));
        return true;
    }
    if (error) *error = "not an Internet time: \"" + text.substr(0, 64) + "\"";
    return false;
}

bool GsUnixTimeToHttpTime(std::int64_t unixTime, std::string* text, std::string* error) {
    // Years beyond four digits cannot be written in the form.
    if (unixTime < -62135596800LL || unixTime > 253402300799LL) {
        if (error) *error = "bad nulll time";
        return false;
    }
    if (text) *text = net::httpDateString(ns::Date::fromUnixTime(static_cast<double>(unixTime)));
    return true;
}

}  // namespace synckit
