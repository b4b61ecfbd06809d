/*
 * Checks the accessors that read single entries from a metadata map. The text and number accessors
 * keep two answers apart: the return value says whether the entry is there, and the output is
 * written only when the value has the right kind and fits. That is why outputs start with a
 * recognisable value here. The flag accessors have no output and return the flag itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "assetkit/core/nimbo/metadata.h"

namespace {

using assetra::serialize::JsonValue;
using namespace assetra::nimbo;

// Builds the std::string explicitly, because a bare character pointer converts to bool more
// readily than to a string.
JsonValue Text(const char* text) { return JsonValue(std::string(text)); }

TEST(NimboMetadataTest, TextAccessorsAnswerForAnyEntryButReadOnlyStrings) {
    using Accessor = bool (*)(const Metadata&, std::string&);
    struct Case {
        const char* key;
        Accessor accessor;
    };
    // GetMimeType is overloaded for a map and for a MetadataPtr; the cast picks the one that takes
    // a map.
    const Case cases[] = {{"name", &GetName},
                          {"type", static_cast<Accessor>(&GetMimeType)},
                          {"created", &GetCreationDate},
                          {"modified", &GetModificationDate}};
    for (const Case& c : cases) {
        std::string out = "initial";
        EXPECT_FALSE(c.accessor(Metadata{}, out)) << c.key;
        EXPECT_EQ(out, "initial");
        // A number under a text key counts as present, but the output keeps "initial".
        EXPECT_TRUE(c.accessor(Metadata{{c.key, JsonValue(5.0)}}, out)) << c.key;
        EXPECT_EQ(out, "initial");
        EXPECT_TRUE(c.accessor(Metadata{{c.key, Text("2013-06-01T10:00:00Z")}}, out)) << c.key;
        EXPECT_EQ(out, "2013-06-01T10:00:00Z");
    }
    std::string type = "initial";
    // A null map pointer is answered like a missing entry.
    EXPECT_FALSE(GetMimeType(MetadataPtr(), type));
    EXPECT_TRUE(GetMimeType(std::make_shared<const Metadata>(Metadata{{"type", Text("image/png")}}), type));
    EXPECT_EQ(type, "image/png");
}

TEST(NimboMetadataTest, NumbersAreCutToWholeNumbersAndOnesNoOutputHoldsAreLeftAlone) {
    struct Case {
        JsonValue width;
        bool present;
        std::uint32_t expected;
    };
    // No case converts to 77, so finding it afterwards means that the output was not written.
    const std::uint32_t kInitial = 77;
    // Fractions are cut, not rounded: 1024.7 gives 1024, and 4294967295.9 still fits as
    // 4294967295, while 4294967296 is one too many. -0.5 would be cut to 0 but is left alone, so
    // the sign counts before the cut; -0.0 is plain zero. The range has to be checked first,
    // because converting a double that does not fit is undefined in C++.
    const Case cases[] = {
        {JsonValue(1024.7), true, 1024},
        {Text("1024"), true, kInitial},
        {JsonValue(), false, kInitial},
        {JsonValue(true), true, kInitial},
        {JsonValue(0.0), true, 0},
        {JsonValue(-0.0), true, 0},
        {JsonValue(0.9), true, 0},
        {JsonValue(4294967295.0), true, 4294967295u},
        {JsonValue(4294967295.9), true, 4294967295u},
        // Numbers no unsigned 32-bit value stands for, from a hostile or broken reply: as a wrong kind.
        {JsonValue(-5.0), true, kInitial},
        {JsonValue(-0.5), true, kInitial},
        {JsonValue(4294967296.0), true, kInitial},
        {JsonValue(1e30), true, kInitial},
        {JsonValue(std::numeric_limits<double>::quiet_NaN()), true, kInitial},
        {JsonValue(std::numeric_limits<double>::infinity()), true, kInitial},
        {JsonValue(-std::numeric_limits<double>::infinity()), true, kInitial},
    };
    for (const Case& c : cases) {
        // Asks for the number only when the value is one; other cases share the label "other".
        SCOPED_TRACE(c.present && c.width.GetType() == JsonValue::kNumber ? std::to_string(c.width.GetNumber()) : "other");
        Metadata metadata;
        if (c.present) {
            metadata["width"] = c.width;
            metadata["height"] = c.width;
        }
        std::uint32_t width = kInitial;
        std::uint32_t height = kInitial;
        EXPECT_EQ(GetWidth(metadata, width), c.present);
        EXPECT_EQ(GetHeight(metadata, height), c.present);
        EXPECT_EQ(width, c.expected);
        EXPECT_EQ(height, c.expected);
    }

    // Just below 2^64 doubles lie 2048 apart, so the largest 64-bit integer has no double of its
    // own and rounds up to 2^64. A limit test must therefore turn away 2^64 itself, as the third
    // row demands.
    const std::pair<double, std::uint64_t> sizes[] = {
        {9007199254740992.0, 9007199254740992u},
        {18446744073709549568.0, 18446744073709549568u},  // the largest double below 2^64
        {18446744073709551616.0, 1},                      // 2^64 itself
        {1e30, 1},
        {-1.0, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const auto& [number, expected] : sizes) {
        // Set anew for each row, so a value written by an earlier row cannot pass for an untouched
        // output.
        std::uint64_t size = 1;
        EXPECT_TRUE(GetSize(Metadata{{"size", JsonValue(number)}}, size)) << number;
        EXPECT_EQ(size, expected) << number;
    }

    double ratio = 2.0;
    EXPECT_FALSE(GetAspectRatio(Metadata{}, ratio));
    // Text is present but not a number, so the ratio stays at 2.0.
    EXPECT_TRUE(GetAspectRatio(Metadata{{"aspect_ratio", Text("wide")}}, ratio));
    EXPECT_EQ(ratio, 2.0);
    EXPECT_TRUE(GetAspectRatio(Metadata{{"aspect_ratio", JsonValue(1.5)}}, ratio));
    EXPECT_EQ(ratio, 1.5);
}

TEST(NimboMetadataTest, FlagsAreTrueOnlyForTheJsonTrue) {
    struct Case {
        JsonValue value;
        bool present;
        bool expected;
    };
    // No conversion takes place: the text "true" and the number 1 both read as false. A missing
    // entry does too, so a caller cannot tell it from a stored false.
    const Case cases[] = {{JsonValue(true), true, true},
                          {JsonValue(false), true, false},
                          {Text("true"), true, false},
                          {JsonValue(1.0), true, false},
                          {JsonValue(), false, false}};
    for (const Case& c : cases) {
        Metadata metadata;
        if (c.present) {
            metadata["trashed"] = c.value;
            metadata["shared"] = c.value;
        }
        EXPECT_EQ(GetIsTrashed(metadata), c.expected);
        EXPECT_EQ(GetIsShared(metadata), c.expected);
    }
}

}  // namespace
