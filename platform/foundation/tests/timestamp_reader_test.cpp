/*
 * Checks the timestamp reader against a table of accepted and refused texts, then against times
 * formatted by the C library. Both tests call the same function and compare the seconds since
 * 1970.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "platform/foundation/timestamp_reader.h"

namespace {

TEST(TimestampReader, ReadsTheTextWithItsZoneAndRefusesEverythingElse) {
    const struct {
        const char* text;
        double unix;  // negative: refused
    } cases[] = {
        {"1970-01-01T00:00:00+0000", 0},
        {"2014-03-01T12:00:00+0000", 1393675200},
        {"2014-03-01T12:00:00+0130", 1393675200 - 5400},
        {"2014-03-01T12:00:00-0800", 1393675200 + 28800},
        {"2000-02-29T23:59:59+0000", 951868799},
        {"1900-02-29T00:00:00+0000", -1},
        {"2014-02-29T00:00:00+0000", -1},
        {"2014-13-01T00:00:00+0000", -1},
        {"2014-03-01T24:00:00+0000", -1},
        {"2014-03-01T12:00:00Z", -1},
        {"2014-03-01T12:00:00+00:00", -1},
        {"2014-03-01 12:00:00+0000", -1},
        {"2014-03-01T12:00:00+0000 ", -1},
        {"２014-03-01T12:00:00+0000", -1},
        {"", -1},
    };
    // A zone ahead of UTC means an earlier instant: 12:00 at +0130 is 10:30 UTC, hence 5400
    // seconds less. The full-width digit takes three bytes in UTF-8, so that text is 26 bytes long
    // and fails the length check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = ns::dateFromTimestampWithNumericZone(c.text);
        if (c.unix < 0) {
            EXPECT_FALSE(date);
        } else {
            ASSERT_TRUE(date);
            EXPECT_EQ(date->unixTime(), c.unix);
        }
    }
}

TEST(TimestampReader, AgreesWithTheCLibraryOnRandomTimes) {
    std::mt19937 random(11);
    // Reaches from 1906 to 2096, so it covers times before 1970 and beyond the 32-bit signed
    // range.
    std::uniform_int_distribution<long long> seconds(-2000000000LL, 4000000000LL);
    for (int i = 0; i < 500; ++i) {
        const auto t = static_cast<std::time_t>(seconds(random));
        std::tm utc{};
        gmtime_r(&t, &utc);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+0000", &utc);
        const auto date = ns::dateFromTimestampWithNumericZone(text);
        ASSERT_TRUE(date) << text;
        EXPECT_EQ(date->unixTime(), static_cast<double>(t)) << text;
    }
}

}  // namespace
