/*
 * Tests typed reads and their fallbacks, equality across number forms, copy-on-write containers
 * and the fields of error objects.
 */
#include <gtest/gtest.h>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"

namespace {

TEST(Value, TypedAccessWithDefaults) {
    struct Case { ns::Value value; bool b; std::int64_t i; double d; std::string s; };
    const Case cases[] = {
        {ns::Value(), false, 7, 7.5, "fallback"},
        {ns::Value(true), true, 1, 1.0, "fallback"},
        {ns::Value(42), true, 42, 42.0, "fallback"},
        {ns::Value(-2.75), true, -2, -2.75, "fallback"},
        {ns::Value("3.5"), true, 3, 3.5, "3.5"},
        {ns::Value("YES"), true, 0, 0.0, "YES"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.boolValue(), c.b);
        // Among these cases the fallback 7 comes back for the null value alone; "YES" is present
        // but has no number, so it gives 0. Reals are cut toward zero, -2.75 to -2.
        EXPECT_EQ(c.value.integerValue(7), c.i);
        EXPECT_DOUBLE_EQ(c.value.realValue(7.5), c.d);
        // Numbers do not turn into text here, unlike in UserDefaults::stringForKey().
        EXPECT_EQ(c.value.stringValue("fallback"), c.s);
    }
}

TEST(Value, NumbersCompareAcrossRepresentations) {
    EXPECT_EQ(ns::Value(1), ns::Value(1.0));
    EXPECT_EQ(ns::Value(true), ns::Value(1));
    EXPECT_NE(ns::Value(1), ns::Value("1"));
    EXPECT_NE(ns::Value(), ns::Value(0));
}

TEST(Value, ContainersAreCopyOnWrite) {
    ns::Value a(ns::Dictionary{{"k", 1}});
    ns::Value b = a;
    // The write must first give b its own dictionary, or a would change too.
    b.mutableDictionary()["k"] = 2;
    EXPECT_EQ(a["k"].integerValue(), 1);
    EXPECT_EQ(b["k"].integerValue(), 2);
    EXPECT_TRUE(a["missing"].isNull());
    // A key looked up in a value that is not a dictionary gives null.
    EXPECT_TRUE(ns::Value(5)["k"].isNull());
}

TEST(Error, DescriptionFallsBackToDomainAndCode) {
    auto plain = ns::Error::make("SketchError", 3);
    EXPECT_NE(plain->localizedDescription().find("SketchError"), std::string::npos);
    auto posix = ns::Error::posix(ENOENT, "/x");
    EXPECT_EQ(posix->domain(), ns::NSPOSIXErrorDomain);
    EXPECT_EQ(posix->code(), ENOENT);
    EXPECT_EQ(posix->userInfo().at(ns::NSFilePathErrorKey).stringValue(), "/x");
}

}  // namespace
