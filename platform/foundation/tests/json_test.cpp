/*
 * Checks the JSON reader and writer against ns::Value, in both directions. Values are written to
 * text, read back and compared, and exact texts pin down key order and layout. The rest of the
 * tests feed in bad text or values that JSON cannot hold, and expect an empty result together with
 * an error that carries a property-list code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/foundation/json.h"
#include "platform/foundation/property_list.h"

namespace {

TEST(Json, ReadsEveryJsonType) {
    ns::ErrorPtr error;
    auto value = ns::jsonFromData(
        R"({"s":"caf\u00e9 \ud83d\ude00","i":-12,"big":18446744073709551615,"r":2.5,"t":true,"n":null,"a":[1,[2],{}]})",
        &error);
    ASSERT_TRUE(value) << error->localizedFailureReason();
    EXPECT_EQ((*value)["s"].stringValue(), "caf\u00e9 \U0001F600");
    EXPECT_TRUE((*value)["i"].isInteger());
    EXPECT_EQ((*value)["i"].integerValue(), -12);
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer, so it is read as a
    // real instead of failing or wrapping round.
    EXPECT_TRUE((*value)["big"].isReal());
    EXPECT_TRUE((*value)["r"].isReal());
    EXPECT_TRUE((*value)["t"].boolValue());
    EXPECT_TRUE((*value)["n"].isNull());
    // A null is a stored value: contains() tells it apart from a key that is absent.
    EXPECT_TRUE(value->contains("n"));
    EXPECT_EQ((*value)["a"], (ns::Value(ns::Array{1, ns::Array{2}, ns::Dictionary{}})));
}

TEST(Json, RoundTrips) {
    // These are the values that are easy to damage: the two ends of the 64-bit range must stay
    // integers, and 1.0 / 3 needs 17 significant digits to come back as the same double.
    const ns::Value cases[] = {
        ns::Dictionary{{"name", "x\"y\\z\n\u00e9"}, {"list", ns::Array{1, 2.25, false, ns::Value()}},
                       {"max", std::numeric_limits<long long>::max()}, {"min", std::numeric_limits<long long>::min()},
                       {"tiny", 1e-300}, {"third", 1.0 / 3}},
        ns::Array{},
        ns::Value("scalar root"),
        ns::Value(),
    };
    for (const auto writing : {ns::JSONWriting::Compact, ns::JSONWriting::PrettyPrinted}) {
        for (const auto& v : cases) {
            ns::ErrorPtr error;
            auto text = ns::dataFromJson(v, &error, writing);
            ASSERT_TRUE(text);
            auto back = ns::jsonFromData(*text, &error);
            ASSERT_TRUE(back) << *text;
            EXPECT_EQ(*back, v) << *text;
        }
    }
    // "b" is given first but "a" comes out first: keys appear in sorted order, so equal
    // dictionaries give equal text.
    EXPECT_EQ(*ns::dataFromJson(ns::Dictionary{{"b", 1}, {"a", ns::Array{true}}}), R"({"a":[true],"b":1})");
    EXPECT_EQ(*ns::dataFromJson(ns::Dictionary{{"b", 1}, {"a", ns::Array{true, "x"}}}, nullptr,
                                ns::JSONWriting::PrettyPrinted),
              "{\n  \"a\": [\n    true,\n    \"x\"\n  ],\n  \"b\": 1\n}");
    // Empty containers stay on one line, and brackets, commas or an escaped quote inside a string
    // must not trigger line breaks or indentation.
    EXPECT_EQ(*ns::dataFromJson(ns::Dictionary{{"a", ns::Array{}}, {"b", ns::Dictionary{}}, {"c", "[,:{\\\"}]"}}, nullptr,
                                ns::JSONWriting::PrettyPrinted),
              "{\n  \"a\": [],\n  \"b\": {},\n  \"c\": \"[,:{\\\\\\\"}]\"\n}");
    // Pretty text refuses what compact text refuses.
    ns::ErrorPtr error;
    EXPECT_FALSE(ns::dataFromJson(ns::Array{std::nan("")}, &error, ns::JSONWriting::PrettyPrinted));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 3851);
}

TEST(Json, BadInputIsAnError) {
    // The last entry passes its length, 5, because a string built from the literal alone would end
    // at the zero byte.
    const std::string bad[] = {
        "", "   ", "{", "[1,2", "{\"a\":}", "{\"a\" 1}", "[1,]", "tru", "nul", "\"unterminated",
        "01", "1.", "{\"a\":1}}", "[1] [2]", "NaN", "\"\\x\"", "\"\xff\xfe\"", "'single'", "{a:1}",
        std::string("[1,\0]", 5),
    };
    for (const auto& text : bad) {
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::jsonFromData(text, &error)) << text;
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), ns::NSPropertyListReadCorruptError);
        // The reason text has to tell where in the input reading stopped.
        EXPECT_NE(error->localizedFailureReason().find("offset"), std::string::npos);
    }
}

TEST(Json, EscapesThatAreNoCharacterAreRefused) {
    // Lone surrogates, high or low, in values and in keys: none of them is text.
    const std::string bad[] = {
        R"(["\udc00"])", R"(["a\udfffb"])", R"(["\ud800"])", R"(["\ud800x"])", R"({"\udc00":1})",
    };
    for (const auto& text : bad) {
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::jsonFromData(text, &error)) << text;
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->code(), ns::NSPropertyListReadCorruptError) << text;
    }
    // A proper pair is one character, and what is read can be written again.
    auto pair = ns::jsonFromData(R"(["\ud83d\ude00"])");
    ASSERT_TRUE(pair);
    EXPECT_EQ((*pair).arrayValue().at(0).stringValue(), "\U0001F600");
    // Writing refuses text that is not valid UTF-8, so success here shows that the pair was stored
    // as proper UTF-8.
    EXPECT_TRUE(ns::dataFromJson(*pair));
}

TEST(Json, DeepNestingIsAnErrorNotACrash) {
    std::string deep(100000, '[');
    ns::ErrorPtr error;
    // The brackets are balanced, so depth is the only ground for refusal. A reader that called
    // itself for each level without a limit could exhaust the stack.
    EXPECT_FALSE(ns::jsonFromData(deep + std::string(100000, ']'), &error));
    ASSERT_TRUE(error);
    // The limit must leave room for ordinary nesting; 100 levels still pass.
    std::string fine = std::string(100, '[') + std::string(100, ']');
    EXPECT_TRUE(ns::jsonFromData(fine));
}

TEST(Json, ValuesWithoutAJsonFormAreRefused) {
    // One bad value deep inside refuses the whole, as with the date beside "ok". Bytes that are
    // not valid UTF-8 are refused in keys as well as in values: \xff cannot occur in UTF-8, and
    // \xc0\xaf is an overlong form.
    const ns::Value bad[] = {
        ns::Data{1, 2},
        ns::Date{5},
        ns::Dictionary{{"ok", 1}, {"when", ns::Date{}}},
        std::nan(""),
        ns::Array{std::numeric_limits<double>::infinity()},
        ns::Value("broken \xff text"),
        ns::Dictionary{{"\xc0\xaf", 1}},
    };
    for (const auto& v : bad) {
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::dataFromJson(v, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), ns::NSPropertyListWriteInvalidError);
    }
}

}  // namespace
