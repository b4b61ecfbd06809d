/*
 * Pins the HTTP date formatter and parser to the one form "Sun, 06 Nov 1994 08:49:37 GMT", in both
 * directions. Fixed examples cover fractions and the ends of the range, a list of near misses must
 * be refused, and random dates are compared with the C library and parsed back. The last test
 * repeats one example under a foreign process locale, which it has to restore before it ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "platform/net/http_date.h"

namespace {

ns::Date unix(double seconds) { return ns::Date::fromUnixTime(seconds); }

// The C library in the "C" locale is the independent oracle.
std::string oracle(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    // %a and %b follow the process locale, so this text is a valid reference only while the "C"
    // locale is set.
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return text;
}

TEST(HTTPDate, FormatsAndParsesTheRFC1123Form) {
    EXPECT_EQ(net::httpDateString(unix(784111777)), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(net::httpDateString(unix(784111777.9)), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(net::httpDateString(unix(0)), "Thu, 01 Jan 1970 00:00:00 GMT");
    // Fractions are rounded down, not towards zero: -0.5 belongs to the second before the epoch,
    // where cutting off the fraction would give 00:00:00 in 1970.
    EXPECT_EQ(net::httpDateString(unix(-0.5)), "Wed, 31 Dec 1969 23:59:59 GMT");
    EXPECT_EQ(net::httpDateString(unix(951782400)), "Tue, 29 Feb 2000 00:00:00 GMT");
    // Times out of range are clamped to years 1 to 9999, which keeps the year at four digits.
    EXPECT_EQ(net::httpDateString(unix(-1e15)), "Mon, 01 Jan 0001 00:00:00 GMT");
    EXPECT_EQ(net::httpDateString(unix(1e15)), "Fri, 31 Dec 9999 23:59:59 GMT");
    // NaN cannot be clamped by comparison, so it has its own result, the epoch.
    EXPECT_EQ(net::httpDateString(unix(std::nan(""))), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(net::dateFromHTTPDateString("Sun, 06 Nov 1994 08:49:37 GMT"), unix(784111777));
    EXPECT_EQ(net::dateFromHTTPDateString("Mon, 01 Jan 0001 00:00:00 GMT"), unix(-62135596800.0));
    EXPECT_EQ(net::dateFromHTTPDateString("Tue, 29 Feb 2000 00:00:00 GMT"), unix(951782400));
}

TEST(HTTPDate, RefusesAnythingElse) {
    // Near misses: other zones, the two obsolete HTTP forms, a one-digit day, a lower-case month,
    // an unknown weekday, impossible dates and times, and stray spaces or letters. 1900 has no 29
    // February because it divides by 100 but not by 400.
    for (const char* text : {"", "Sun, 06 Nov 1994 08:49:37 UTC", "Sun, 06 Nov 1994 08:49:37 +0000",
                             "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", "Sun, 6 Nov 1994 08:49:37 GMT",
                             "Sun, 06 nov 1994 08:49:37 GMT", "Xyz, 06 Nov 1994 08:49:37 GMT",
                             "Sun, 31 Feb 1994 08:49:37 GMT", "Sun, 29 Feb 1900 08:49:37 GMT",
                             "Sun, 00 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
                             "Sun, 06 Nov 1994 08:60:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT ",
                             "Sun, 06 Nov 19a4 08:49:37 GMT", "Sun,  06 Nov 1994 08:49:37 GMT"}) {
        EXPECT_FALSE(net::dateFromHTTPDateString(text)) << text;
    }
}

TEST(HTTPDate, AgreesWithTheCLibraryOnRandomDates) {
    // The fixed seed repeats the same dates on each run, so a failure can be reproduced.
    std::mt19937_64 random(11);
    // 1901 to 2099, plus fractions.
    std::uniform_int_distribution<std::int64_t> seconds(-2'177'452'800, 4'102'444'799);
    for (int round = 0; round < 2000; ++round) {
        std::int64_t t = seconds(random);
        double fraction = static_cast<double>(random() % 1000) / 1000.0;
        // The fraction must vanish for dates before 1970 too: t = -10 with 0.25 gives -9.75, which
        // has to print as -10.
        std::string text = net::httpDateString(unix(static_cast<double>(t) + fraction));
        ASSERT_EQ(text, oracle(static_cast<std::time_t>(t))) << t;
        EXPECT_EQ(net::dateFromHTTPDateString(text), unix(static_cast<double>(t))) << text;
    }
}

TEST(HTTPDate, IgnoresTheProcessLocale) {
    // Copied into a string because later setlocale calls may overwrite the returned text.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* used = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8", "ja_JP.UTF-8", "ru_RU.UTF-8", "de_DE", "fr_FR"}) {
        // setlocale returns null and changes nothing when a locale is not installed, so the first
        // installed one stays in force.
        if (std::setlocale(LC_ALL, name)) {
            used = name;
            break;
        }
    }
    if (!used) GTEST_SKIP() << "no non-English locale is installed";
    // Both results are taken under the foreign locale, which is put back before anything is
    // checked.
    std::string text = net::httpDateString(unix(784111777));
    auto parsed = net::dateFromHTTPDateString("Sun, 06 Nov 1994 08:49:37 GMT");
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(text, "Sun, 06 Nov 1994 08:49:37 GMT") << used;
    EXPECT_EQ(parsed, unix(784111777)) << used;
}

}  // namespace
