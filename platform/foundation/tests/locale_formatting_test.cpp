/*
 * Checks three conversions: ISO 8601 text to a date, a date to a short string, and a number to a
 * decimal string. The last two take the locale as an argument, and the short date takes a time
 * zone as well, so the expected strings do not depend on the machine's settings.
 */
#include "platform/foundation/locale_formatting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LocaleFormatting, ReadsBothIsoFormsAndNothingElse) {
    // 2014-03-01T12:00:00Z is 1393675200 seconds after 1970.
    struct Case {
        const char* text;
        std::optional<double> unixTime;
    };
    // An offset is taken off to reach UTC: noon at +02:00 is 7200 seconds earlier than noon UTC,
    // and at -05:30 it is 19800 later. Text without a zone, an impossible day or trailing words
    // gives no date at all.
    const Case cases[] = {
        {"2014-03-01T12:00:00.250Z", 1393675200.25},
        {"2014-03-01T12:00:00+02:00", 1393675200.0 - 7200},
        {"2014-03-01T12:00:00-05:30", 1393675200.0 + 19800},
        {"2014-03-01T12:00:00Z", 1393675200.0},
        {"2014-03-01T12:00:00.250", std::nullopt},
        {"2014-02-30T12:00:00Z", std::nullopt},
        {"2014-03-01", std::nullopt},
        {"2014-03-01T12:00:00+02:00 and more", std::nullopt},
        {"garbage", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = ns::dateFromIso8601(c.text);
        // This must stop the test on a mismatch, because the next line dereferences the expected
        // value whenever a date was read.
        ASSERT_EQ(date.has_value(), c.unixTime.has_value());
        if (date) { EXPECT_DOUBLE_EQ(date->unixTime(), *c.unixTime); }
    }
}

TEST(LocaleFormatting, ShortDateFollowsTheLocale) {
    const ns::Date date = ns::Date::fromUnixTime(1393675200.0);
    EXPECT_EQ(ns::shortDateString(date, "en_US", std::string("UTC")), "3/1/14");
    EXPECT_EQ(ns::shortDateString(date, "de_DE", std::string("UTC")), "01.03.14");
    // Late in the evening in UTC is the next day further east.
    const ns::Date evening = ns::Date::fromUnixTime(1393675200.0 + 11 * 3600);
    // Noon plus 11 hours is 23:00 UTC, which is 08:00 on 2 March in Tokyo.
    EXPECT_EQ(ns::shortDateString(evening, "en_US", std::string("Asia/Tokyo")), "3/2/14");
}

TEST(LocaleFormatting, DecimalsGroupAndRound) {
    struct Case {
        double value;
        int digits;
        const char* locale;
        const char* expected;
    };
    // The digit count is a maximum, not a fixed width: 1.5 is not padded to 1.50, and 1.0009765625
    // rounds to 1 and loses its separator.
    const Case cases[] = {
        {0, 2, "en_US", "0"},
        {1024, 2, "en_US", "1,024"},
        {1.5, 2, "en_US", "1.5"},
        {1.0009765625, 2, "en_US", "1"},
        {1234567.891, 2, "en_US", "1,234,567.89"},
        {1234.5, 2, "de_DE", "1.234,5"},
        {2.0 / 3.0, 2, "en_US", "0.67"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ns::decimalString(c.value, c.digits, c.locale), c.expected);
    }
}

}  // namespace
