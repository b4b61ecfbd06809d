/*
 * Checks the conversion of values to XML or binary property list bytes and back, and the refusal
 * of input that either direction cannot represent. Most tests write a value, read the bytes again
 * and compare. Tests of damaged or unusual binary input instead assemble the bytes by hand, mainly
 * with binaryPlist, or patch a list that was just written without changing its length. A refusal
 * shows as an empty result together with an error, so the tests assert that the error exists
 * before they look into it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/property_list.h"
#include "platform/foundation/tests/bytes_of.h"

namespace {

// One dictionary with the edge cases of each type: empty text, data and containers, the integer
// limits, markup characters, text outside ASCII and dates before the reference date. The fractions
// .25 and .75 are exact in a double, so the dates can be compared for equality. With false the
// dates are whole seconds, as the XML form needs.
ns::Value sample(bool fractionalDates) {
    ns::Dictionary nested{{"empty array", ns::Array{}}, {"empty dict", ns::Dictionary{}}};
    return ns::Dictionary{
        {"bool", true},
        {"false", false},
        {"int", 42},
        {"negative", -7},
        {"min", std::numeric_limits<long long>::min()},
        {"max", std::numeric_limits<long long>::max()},
        {"real", 0.1},
        {"tiny", -1.5e-300},
        {"string", "a<b>&\"c\" \u00e9\u4e2d\U0001F600"},
        {"empty string", ""},
        {"data", ns::Data{0, 1, 2, 0xFF, 0x80}},
        {"empty data", ns::Data{}},
        {"date", ns::Date{fractionalDates ? 123456.25 : 123456.0}},
        {"old date", ns::Date{fractionalDates ? -86400.75 : -86400.0}},
        {"array", ns::Array{1, "two", ns::Array{3.5}, ns::Dictionary{{"k", "v"}}}},
        {"nested", nested},
    };
}

TEST(PropertyList, RoundTripsEveryValueType) {
    const struct { ns::PropertyListFormat format; bool fractionalDates; } cases[] = {
        {ns::PropertyListFormat::Xml, false},  // the XML form holds whole seconds
        {ns::PropertyListFormat::Binary, true},
    };
    // Both formats go through the same reader call, which is not told the format and has to
    // recognise it from the bytes.
    for (const auto& c : cases) {
        ns::Value original = sample(c.fractionalDates);
        ns::ErrorPtr error;
        auto data = ns::dataFromPropertyList(original, c.format, &error);
        ASSERT_TRUE(data) << (error ? error->localizedDescription() : "");
        auto back = ns::propertyListFromData(*data, &error);
        ASSERT_TRUE(back) << error->localizedFailureReason();
        EXPECT_EQ(*back, original) << int(c.format);
        // Types survive, not only values: 1.0 stays a real, 1 an integer.
        EXPECT_TRUE((*back)["real"].isReal());
        EXPECT_TRUE((*back)["int"].isInteger());
        EXPECT_TRUE((*back)["date"].isDate());
        EXPECT_TRUE((*back)["data"].isData());
    }
}

TEST(PropertyList, RoundTripsScalarRoots) {
    for (auto format : {ns::PropertyListFormat::Xml, ns::PropertyListFormat::Binary}) {
        for (const ns::Value& v : {ns::Value("just text"), ns::Value(3), ns::Value(false), ns::Value(ns::Array{})}) {
            auto data = ns::dataFromPropertyList(v, format);
            ASSERT_TRUE(data);
            // This compares an optional with a value. A failed read gives an empty optional, which
            // equals no value, so the check fails without dereferencing anything.
            EXPECT_EQ(ns::propertyListFromData(*data), v);
        }
    }
}

TEST(PropertyList, XmlHasThePlatformShape) {
    // Dates count seconds from the start of 2001 in UTC, so zero must be written as exactly that
    // midnight.
    auto data = ns::dataFromPropertyList(ns::Dictionary{{"when", ns::Date{0}}, {"n", 1}}, ns::PropertyListFormat::Xml);
    std::string text(data->begin(), data->end());
    EXPECT_NE(text.find("<!DOCTYPE plist PUBLIC"), std::string::npos);
    EXPECT_NE(text.find("<key>when</key>"), std::string::npos);
    EXPECT_NE(text.find("<date>2001-01-01T00:00:00Z</date>"), std::string::npos);
    EXPECT_NE(text.find("<integer>1</integer>"), std::string::npos);
}

TEST(PropertyList, ReadsHandWrittenXml) {
    // Covers spellings a person or another tool may use: a comment between entries, blanks around
    // a number, a hexadecimal integer and base64 split over indented lines. AAEC decodes to 0, 1,
    // 2 and /w== to 0xFF, so the line break must not end the data.
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <!-- comment -->
  <key>name</key><string>Sketch &amp; more</string>
  <key>count</key><integer> 12 </integer>
  <key>hex</key><integer>0x1F</integer>
  <key>scale</key><real>2</real>
  <key>blob</key><data>
    AAEC
    /w==
  </data>
  <key>on</key><true/>
  <key>when</key><date>2013-05-01T12:30:00Z</date>
</dict></plist>)";
    ns::ErrorPtr error;
    auto value = ns::propertyListFromData(bytesOf(xml), &error);
    ASSERT_TRUE(value) << error->localizedFailureReason();
    EXPECT_EQ((*value)["name"].stringValue(), "Sketch & more");
    EXPECT_EQ((*value)["count"].integerValue(), 12);
    EXPECT_EQ((*value)["hex"].integerValue(), 31);
    // The text is "2" without a decimal point, so the type has to come from the tag and not from
    // the look of the number.
    EXPECT_TRUE((*value)["scale"].isReal());
    EXPECT_EQ((*value)["blob"].dataValue(), (ns::Data{0, 1, 2, 0xFF}));
    EXPECT_TRUE((*value)["on"].boolValue());
    // unixTime() counts from 1970, not from 2001 as the stored date does. Noon and thirty minutes
    // are 45000 seconds after that day's midnight at 1367366400.
    EXPECT_DOUBLE_EQ((*value)["when"].dateValue().unixTime(), 1367411400.0);
}

TEST(PropertyList, BadInputIsAnErrorNeverAPartialValue) {
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // The entries made with head start out as a proper list, so what follows head is the reason
    // for refusal. Some are near misses: a key without a value, an integer beyond 64 bits, month
    // 13, and five base64 characters where groups of four are needed.
    const std::string bad[] = {
        "",
        "not a property list",
        "bplist00",
        "bplist00garbage-garbage-garbage-garbage-garbage-garbage",
        head + "<dict><key>a</key></dict></plist>",
        head + "<dict><string>a</string><integer>1</integer></dict></plist>",
        head + "<integer>abc</integer></plist>",
        head + "<integer>99999999999999999999999</integer></plist>",
        head + "<integer></integer></plist>",
        head + "<real>1.5x</real></plist>",
        head + "<date>garbage</date></plist>",
        head + "<date>2013-13-01T00:00:00Z</date></plist>",
        head + "<data>!!!!</data></plist>",
        head + "<data>AAAAA</data></plist>",
        head + "<array><string>x</array></plist>",
        head + "<string>a</string><string>b</string></plist>",
        head + "</plist>",
        head + "<array>stray text</array></plist>",
        head + "<widget/></plist>",
        head + "<true>x</true></plist>",
        head + "<string>a<b/></string></plist>",
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY e \"boom\">]><plist><string>&e;</string></plist>",
        head + std::string(2000, '\0'),
    };
    for (const auto& text : bad) {
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::propertyListFromData(bytesOf(text), &error)) << text;
        // Asserted, not expected, because the next two checks dereference the error.
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), ns::NSPropertyListReadCorruptError);
    }
}

TEST(PropertyList, TruncatedBinaryNeverReadsPartially) {
    auto data = *ns::dataFromPropertyList(sample(true), ns::PropertyListFormat::Binary);
    // Starting at 8 keeps the "bplist00" header whole, so the bytes still look like a binary list.
    // The trailer occupies the last 32 bytes, so every cut loses part of it or all of it.
    for (std::size_t length = 8; length < data.size(); length += 3) {
        ns::Data cut(data.begin(), data.begin() + static_cast<long>(length));
        EXPECT_FALSE(ns::propertyListFromData(cut)) << length;
    }
    // Flipped bytes either fail cleanly or give some whole value; they never crash.
    for (std::size_t i = 8; i < data.size(); ++i) {
        ns::Data broken = data;
        // The mask is not zero, so the byte is sure to change; 0x00 becomes 0x5A, for example. The
        // header is left alone for the binary reader's sake, while markers, lengths, offsets and
        // the trailer all get their turn.
        broken[i] ^= 0x5A;
        (void)ns::propertyListFromData(broken);
    }
}

TEST(PropertyList, DeepNestingIsRefused) {
    std::string xml = "<plist>";
    // Every array is closed again below, so the document is well formed and its depth is the only
    // ground for refusing it.
    for (int i = 0; i < 5000; ++i) xml += "<array>";
    for (int i = 0; i < 5000; ++i) xml += "</array>";
    xml += "</plist>";
    EXPECT_FALSE(ns::propertyListFromData(bytesOf(xml)));
}

// A binary property list of the given objects (raw bytes each), 4-byte offsets and references.
ns::Data binaryPlist(const std::vector<ns::Data>& objects, std::uint64_t top = 0) {
    // Layout: an 8-byte header, the objects, a table with the offset of each object, then a
    // 32-byte trailer that tells a reader how to use the table. Nothing is checked, so callers can
    // build broken lists by passing a bad reference or top index.
    ns::Data out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint32_t> offsets;
    for (const auto& object : objects) {
        // Offsets count from the start of the list, header included, so the first object is at 8.
        // The offset must be taken before the object is appended.
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), object.begin(), object.end());
    }
    // Numbers are stored with the highest byte first: put(8, 4) appends 0, 0, 0, 8.
    auto put = [&out](std::uint64_t v, int bytes) {
        for (int k = bytes - 1; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    // Taken before the table is written, since the last trailer field must point at the table's
    // first byte.
    std::uint64_t table = out.size();
    for (auto offset : offsets) put(offset, 4);
    // The trailer begins with six bytes left at zero, then the size of a table entry and the size
    // of a reference. Three 8-byte numbers follow: object count, index of the top object and table
    // offset. That makes 6 + 2 + 24 = 32 bytes.
    out.insert(out.end(), 6, 0);
    out.push_back(4);
    out.push_back(4);
    put(objects.size(), 8);
    put(top, 8);
    put(table, 8);
    return out;
}

// An array holding references to the given objects.
ns::Data arrayOf(std::initializer_list<std::uint32_t> refs) {
    // The high half of the marker, 0xA, means array and the low half is the item count. This works
    // up to 14 items, because 15 announces a separate count. arrayOf({1, 1, 1}) gives 0xA3
    // followed by three 4-byte references.
    ns::Data out{static_cast<std::uint8_t>(0xA0 | refs.size())};
    for (auto r : refs) {
        for (int k = 3; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(r >> (8 * k)));
    }
    return out;
}

TEST(PropertyList, HostileBinaryStructuresAreRefused) {
    std::vector<ns::Data> deep;
    // Object i holds only object i + 1, and the last one is an empty array. The chain has no cycle
    // and every reference is valid, so a check for repeated objects alone would not stop it.
    for (std::uint32_t i = 0; i < 100000; ++i) deep.push_back(arrayOf({i + 1}));
    deep.push_back(arrayOf({}));

    std::vector<ns::Data> doubling;  // each level holds the next one twice: 2^60 values when expanded
    for (std::uint32_t i = 0; i < 60; ++i) doubling.push_back(arrayOf({i + 1, i + 1}));
    // The marker 0x09 is the value true. Only 61 objects are stored, so neither the size of the
    // input nor its object count gives the expansion away.
    doubling.push_back(ns::Data{0x09});

    // The small cases each break one link: two arrays holding each other, an array holding itself,
    // a reference to object 7 in a list of one, and a top index of 3 where only object 0 exists.
    const struct { const char* name; ns::Data data; } cases[] = {
        {"deep", binaryPlist(deep)},
        {"expanding", binaryPlist(doubling)},
        {"cycle", binaryPlist({arrayOf({1}), arrayOf({0})})},
        {"self", binaryPlist({arrayOf({0})})},
        {"out of range", binaryPlist({arrayOf({7})})},
        {"bad top", binaryPlist({arrayOf({})}, 3)},
    };
    for (const auto& c : cases) {
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::propertyListFromData(c.data, &error)) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code(), ns::NSPropertyListReadCorruptError) << c.name;
    }
    // Shared objects within reason are fine.
    auto shared = ns::propertyListFromData(binaryPlist({arrayOf({1, 1, 1}), ns::Data{0x09}}));
    ASSERT_TRUE(shared);
    // One stored true is used three times. Sharing an object is legal, so a reader may not refuse
    // a list merely because it meets the same object again.
    EXPECT_EQ(*shared, (ns::Value(ns::Array{true, true, true})));
}

// A 16-byte integer (marker 0x14) as the binary form keeps values beyond the signed 64-bit range.
ns::Data integer128(std::uint64_t high, std::uint64_t low) {
    // The low half of an integer marker is a power of two: 4 means 2^4 = 16 bytes. The high 64
    // bits come first, and together the halves are one signed number, so (1, 0) is 2^64 and
    // (UINT64_MAX, 0) is -2^64.
    ns::Data out{0x14};
    for (std::uint64_t half : {high, low}) {
        for (int k = 7; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(half >> (8 * k)));
    }
    return out;
}

TEST(PropertyList, BinaryValuesAValueCannotHoldAreRefused) {
    // The integers lie just past what a signed 64-bit value holds, or further out. For text, 0x5
    // marks ASCII with a length in bytes, and 0x6 marks UTF-16 with a length in 2-byte units, so
    // 0x62 is followed by four bytes. A surrogate without its partner has no UTF-8 form.
    const struct { const char* name; ns::Data object; } refused[] = {
        {"2^64 - 1", integer128(0, UINT64_MAX)},
        {"2^63", integer128(0, 1ull << 63)},
        {"2^64", integer128(1, 0)},
        {"below -2^63", integer128(UINT64_MAX, 0)},
        {"ASCII string with 0xFF", ns::Data{0x53, 'a', 0xFF, 'b'}},
        {"ASCII string with 0x80", ns::Data{0x51, 0x80}},
        {"UTF-16 lone low surrogate", ns::Data{0x61, 0xDC, 0x00}},
        {"UTF-16 lone high surrogate", ns::Data{0x62, 0xD8, 0x00, 0x00, 0x41}},
    };
    for (const auto& c : refused) {
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::propertyListFromData(binaryPlist({c.object}), &error)) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code(), ns::NSPropertyListReadCorruptError) << c.name;
        // Also as a member, which is where such values hide.
        EXPECT_FALSE(ns::propertyListFromData(binaryPlist({arrayOf({1}), c.object}))) << c.name;
    }
    // The counterparts that must still be read. What counts is the number and not its width, so 16
    // bytes are fine when the value fits. The units D83D and DE00 join to 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    const struct { const char* name; ns::Data object; ns::Value expected; } accepted[] = {
        {"2^63 - 1 in 16 bytes", integer128(0, INT64_MAX), ns::Value(std::numeric_limits<long long>::max())},
        {"-1 in 16 bytes", integer128(UINT64_MAX, UINT64_MAX), ns::Value(-1)},
        {"UTF-16 pair", ns::Data{0x62, 0xD8, 0x3D, 0xDE, 0x00}, ns::Value("\U0001F600")},
        {"plain ASCII", ns::Data{0x52, 'o', 'k'}, ns::Value("ok")},
    };
    for (const auto& c : accepted) {
        auto value = ns::propertyListFromData(binaryPlist({c.object}));
        ASSERT_TRUE(value) << c.name;
        EXPECT_EQ(*value, c.expected) << c.name;
    }
}

TEST(PropertyList, DictionaryKeysHoldingNulAreRefused) {
    // Dictionary of one entry: object 0 the dictionary, 1 the key, 2 the value.
    auto dictionary = [](const ns::Data& key) {
        // 0xD1 is a dictionary with one entry. All key references come before all value
        // references, here object 1 and then object 2, with 4 bytes each.
        ns::Data dict{0xD1, 0, 0, 0, 1, 0, 0, 0, 2};
        return binaryPlist({dict, key, ns::Data{0x09}});
    };
    // A NUL in the middle, a NUL alone, and a UTF-16 key made of "a" and a NUL, so both text
    // encodings are covered.
    for (const ns::Data& key : {ns::Data{0x53, 'a', 0, 'b'}, ns::Data{0x51, 0}, ns::Data{0x62, 0, 'a', 0, 0}}) {
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::propertyListFromData(dictionary(key), &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), ns::NSPropertyListReadCorruptError);
    }
    // The same layout with a harmless key has to be read, which shows that the refusals above come
    // from the NUL and not from the hand-made dictionary.
    auto fine = ns::propertyListFromData(dictionary(ns::Data{0x52, 'o', 'k'}));
    ASSERT_TRUE(fine);
    EXPECT_EQ((*fine)["ok"], ns::Value(true));
}

TEST(PropertyList, LargeBinaryArraysKeepTheirOrder) {
    // Long enough that reading items by index from the start each time would take seconds. Built by
    // hand: object 0 is the array, objects 1 .. n the integers 0 .. n - 1 (4 bytes each).
    constexpr std::uint32_t n = 100000;
    // A low half of 15 in the array marker means that the count follows as an integer object of
    // its own. Its marker 0x12 announces 2^2 = 4 bytes, which the next call supplies.
    ns::Data array{0xAF, 0x12};
    auto put32 = [](ns::Data& out, std::uint32_t v) {
        for (int k = 3; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    put32(array, n);
    // References start at 1 because object 0 is the array itself.
    for (std::uint32_t i = 1; i <= n; ++i) put32(array, i);
    std::vector<ns::Data> objects{array};
    for (std::uint32_t i = 0; i < n; ++i) {
        ns::Data integer{0x12};
        // Multiples of seven keep a value apart from its position from the second item on: index 2
        // holds 14. A reader that returned indexes or references in place of the values would
        // fail.
        put32(integer, i * 7);
        objects.push_back(integer);
    }
    auto value = ns::propertyListFromData(binaryPlist(objects));
    ASSERT_TRUE(value);
    const ns::Array& items = value->arrayValue();
    // Must hold before the loop below, which indexes up to n.
    ASSERT_EQ(items.size(), n);
    for (std::uint32_t i = 0; i < n; ++i) ASSERT_EQ(items[i].integerValue(), static_cast<long long>(i) * 7) << i;
}

TEST(PropertyList, ValuesWithoutAPropertyListFormAreRefused) {
    // A null value at the root, inside a dictionary next to a good entry, and two arrays deep, so
    // the writer has to look at the whole tree before it reports success.
    const ns::Value bad[] = {
        ns::Value(),
        ns::Dictionary{{"ok", 1}, {"missing", ns::Value()}},
        ns::Array{1, ns::Array{ns::Value()}},
    };
    for (auto format : {ns::PropertyListFormat::Xml, ns::PropertyListFormat::Binary}) {
        for (const auto& v : bad) {
            ns::ErrorPtr error;
            EXPECT_FALSE(ns::dataFromPropertyList(v, format, &error));
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), ns::NSPropertyListWriteInvalidError);
        }
    }
}

TEST(PropertyList, TextTheXmlFormCannotHoldIsRefusedNotMangled) {
    // A carriage return survives as a reference; a control character or broken UTF-8 cannot be written
    // as XML at all, but the binary form holds them.
    ns::Value crlf = ns::Dictionary{{"text", "a\r\nb"}};
    // XML parsers turn a raw carriage return and line feed into a single line feed, so equality
    // here depends on the carriage return being escaped.
    EXPECT_EQ(ns::propertyListFromData(*ns::dataFromPropertyList(crlf, ns::PropertyListFormat::Xml)), crlf);
    // The last two texts are valid UTF-8 for U+FFFF and U+FFFE, which XML 1.0 does not allow even
    // as references. A check for control characters and broken UTF-8 alone would let them through.
    // Keys are tried as well as values.
    for (const ns::Value& v : {ns::Value("bell\x07"), ns::Value(ns::Dictionary{{"key\x01", 1}}), ns::Value("\xff"),
                               ns::Value("\xEF\xBF\xBF"), ns::Value(ns::Dictionary{{"a\xEF\xBF\xBE", 1}})}) {
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::dataFromPropertyList(v, ns::PropertyListFormat::Xml, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), ns::NSPropertyListWriteInvalidError);
    }
    ns::Value bell("bell\x07");
    EXPECT_EQ(ns::propertyListFromData(*ns::dataFromPropertyList(bell, ns::PropertyListFormat::Binary)), bell);
    ns::Value noncharacter("\xEF\xBF\xBF");
    EXPECT_EQ(ns::propertyListFromData(*ns::dataFromPropertyList(noncharacter, ns::PropertyListFormat::Binary)),
              noncharacter);
}

TEST(PropertyList, ArchiveReferencesSurviveTheBinaryForm) {
    // Keyed archives refer to their objects with a dictionary whose single key is CF$UID, and the
    // binary form has an object type of its own for such references. Whatever is stored, reading
    // has to give the same dictionary back.
    ns::Value archive = ns::Dictionary{{"$top", ns::Dictionary{{"root", ns::Dictionary{{"CF$UID", 1}}}}}};
    auto data = ns::dataFromPropertyList(archive, ns::PropertyListFormat::Binary);
    ASSERT_TRUE(data);
    EXPECT_EQ(ns::propertyListFromData(*data), archive);
}

// Writes and reads a value once. The checks here are EXPECT because the ASSERT macros return
// without a value, which this function cannot do. After a failure it returns a null value, so
// callers test the type before using the result.
ns::Value binaryRoundTrip(const ns::Value& value) {
    auto data = ns::dataFromPropertyList(value, ns::PropertyListFormat::Binary);
    EXPECT_TRUE(data);
    auto back = data ? ns::propertyListFromData(*data) : std::nullopt;
    EXPECT_TRUE(back);
    return back ? *back : ns::Value();
}

// Binary dates keep microseconds, give or take the few the library cannot hold. A date that was read
// writes and reads back exactly, so saving a list again and again never moves its dates.
TEST(PropertyList, BinaryDatesReadBackExactlyAfterTheFirstRead) {
    // The fixed seed makes a failure repeatable: the same build draws the same dates on each run.
    std::mt19937 random(20261216);
    // Both sides of the reference date: before it libplist splits the other way.
    std::uniform_int_distribution<std::int64_t> seconds(-2000000000, 2000000000);
    std::uniform_int_distribution<int> micro(0, 999999);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 3000; ++i) {
        // Whole microseconds, sub-microsecond noise, and dates near the ends of a microsecond.
        const double whole = double(seconds(random));
        if (whole < 0 && whole > -2) continue;  // the second before the reference date reads without its sign
        double date = whole + micro(random) / 1e6;
        if (i % 3 == 1) date = whole + unit(random);
        // Moves the date by the smallest step a double can make, down for even i and up for odd i:
        // i = 2 lands just below a microsecond and i = 5 just above. Rounding or cutting mistakes
        // show up there.
        if (i % 3 == 2) date = std::nextafter(whole + micro(random) / 1e6, i % 2 ? 1e12 : -1e12);
        const ns::Value once = binaryRoundTrip(ns::Value(ns::Date{date}));
        ASSERT_TRUE(once.isDate()) << date;
        // The first trip may shift a date slightly, hence the tolerance. The second trip starts
        // from a date that was read and is compared exactly below.
        EXPECT_NEAR(once.dateValue().secondsSinceReferenceDate, date, 1e-5) << date;
        const ns::Value twice = binaryRoundTrip(once);
        ASSERT_TRUE(twice.isDate()) << date;
        EXPECT_EQ(twice.dateValue().secondsSinceReferenceDate, once.dateValue().secondsSinceReferenceDate)
            << std::hexfloat << date;
    }
}

// The binary form keeps a date's whole seconds in 32 bits (1933 to 2069). Beyond that a stored date is
// refused rather than read as some other date, and a date from an XML list is refused by the binary
// writer with a reason while the XML form keeps it.
TEST(PropertyList, DatesBeyondTheBinaryFormAreRefusedNotChanged) {
    // Builds a list whose only object is a date, from any double at all, including infinity and
    // NaN. It bypasses the writer, which refuses dates out of range.
    auto binaryDate = [](double seconds) {
        ns::Data bytes = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0x33};
        std::uint64_t bits = 0;
        // The date is stored as the raw bits of the double, highest byte first, so the bits are
        // copied rather than the number converted.
        std::memcpy(&bits, &seconds, sizeof bits);
        for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        // The header, the marker and the eight date bytes make 17, so the table offset fits in one
        // byte. The table is the single entry 8, where the date begins.
        const auto table = static_cast<std::uint8_t>(bytes.size());
        bytes.push_back(8);
        ns::Data trailer(32, 0);
        // Sets the table entry size and the reference size to one byte and the low byte of the
        // object count to one. The top index stays 0, and byte 31 is the low end of the table
        // offset.
        trailer[6] = 1;
        trailer[7] = 1;
        trailer[15] = 1;
        trailer[31] = table;
        bytes.insert(bytes.end(), trailer.begin(), trailer.end());
        return bytes;
    };
    // The limit applies to the whole seconds after the fraction is cut off toward zero.
    // 2147483647.5 still counts as 2147483647 and is read, while 2147483648.0 needs one more than
    // 32 signed bits can hold. The same holds below zero with -2147483648.5 and -2147483649.0.
    const struct { double seconds; bool reads; } cases[] = {
        {12.5, true},           {-86400.25, true},          {2147483647.5, true}, {-2147483648.5, true},
        {2147483648.0, false},  {-2147483649.0, false},     {1e12, false},        {-1e12, false},
        {std::numeric_limits<double>::infinity(), false},   {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) {
        ns::ErrorPtr error;
        auto value = ns::propertyListFromData(binaryDate(c.seconds), &error);
        ASSERT_EQ(value.has_value(), c.reads) << c.seconds;
        if (!c.reads) {
            EXPECT_TRUE(error) << c.seconds;
            continue;
        }
        ASSERT_TRUE(value->isDate());
        EXPECT_NEAR(value->dateValue().secondsSinceReferenceDate, c.seconds, 1e-6);
        EXPECT_EQ(binaryRoundTrip(*value), *value) << c.seconds;
    }

    // About 2004 years after the reference date, far beyond 32 bits of seconds. It is a whole
    // second, so the XML form returns it unchanged.
    const ns::Value farFuture = ns::Dictionary{{"when", ns::Date{63240000000.0}}};
    auto xml = ns::dataFromPropertyList(farFuture, ns::PropertyListFormat::Xml);
    ASSERT_TRUE(xml);
    EXPECT_EQ(ns::propertyListFromData(*xml), farFuture);
    ns::ErrorPtr error;
    EXPECT_FALSE(ns::dataFromPropertyList(farFuture, ns::PropertyListFormat::Binary, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedFailureReason(), "date out of range");
}

TEST(PropertyList, BinaryKeysThatAreNotUtf8AreRefused) {
    // The key is plain ASCII, so it is stored one byte per character and can be found in the
    // output and patched in place. The length stays the same, which keeps the offsets and the
    // trailer valid.
    auto data = ns::dataFromPropertyList(ns::Dictionary{{"rXal", 1}, {"ok", 2}}, ns::PropertyListFormat::Binary);
    ASSERT_TRUE(data);
    std::string bytes(data->begin(), data->end());
    const auto at = bytes.find("rXal");
    ASSERT_NE(at, std::string::npos);
    // 0x89 and 0xA3 may only continue a UTF-8 sequence, and here they follow a plain "r"; 0xFF
    // occurs nowhere in UTF-8.
    for (const unsigned char high : {0x89, 0xA3, 0xFF}) {
        bytes[at + 1] = static_cast<char>(high);
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::propertyListFromData(ns::Data(bytes.begin(), bytes.end()), &error)) << int(high);
        EXPECT_TRUE(error) << int(high);
    }
}

// A binary list can carry a NUL inside a UTF-16 text; writing it again must not cut the text there.
TEST(PropertyList, TextWithANulCharacterIsRefusedNotCut) {
    // The accented letter is not ASCII and so forces the UTF-16 form. The literal is split because
    // "a" would otherwise be read as another digit of the hexadecimal escape.
    auto data = ns::dataFromPropertyList(ns::Dictionary{{"name", "\xC3\xA9" "aXb"}}, ns::PropertyListFormat::Binary);
    ASSERT_TRUE(data);
    std::string bytes(data->begin(), data->end());
    // Each letter is a zero byte followed by its code. The length 6 is given because a plain C
    // string would end at the first zero.
    const auto at = bytes.find(std::string("\0a\0X\0b", 6));
    ASSERT_NE(at, std::string::npos) << "the text is written as UTF-16";
    // Byte 3 of the match is the low half of "X". Clearing it turns that unit into a NUL and
    // leaves the text length as it was.
    bytes[at + 3] = '\0';
    auto value = ns::propertyListFromData(ns::Data(bytes.begin(), bytes.end()));
    ASSERT_TRUE(value);
    // Five bytes: two for the accented letter, then "a", the NUL and "b". A NUL is accepted when
    // reading a value, though not when reading a key.
    EXPECT_EQ((*value)["name"].stringValue(), std::string("\xC3\xA9" "a\0b", 5));

    const ns::Value inKey = ns::Dictionary{{std::string("a\0b", 3), 1}};
    const ns::Value inArray = ns::Array{ns::Value("ok"), ns::Value(std::string("x\0", 2))};
    // The NUL sits in a dictionary value, in a key and in an array item, so the writer has to
    // check all three places.
    for (const ns::Value& holder : {*value, inKey, inArray}) {
        for (auto format : {ns::PropertyListFormat::Binary, ns::PropertyListFormat::Xml}) {
            ns::ErrorPtr error;
            EXPECT_FALSE(ns::dataFromPropertyList(holder, format, &error));
            EXPECT_TRUE(error);
        }
        ns::ErrorPtr error;
        ns::dataFromPropertyList(holder, ns::PropertyListFormat::Binary, &error);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->localizedFailureReason(), "text holding a NUL character");
    }
}

TEST(PropertyList, SpecialRealsRoundTrip) {
    for (auto format : {ns::PropertyListFormat::Xml, ns::PropertyListFormat::Binary}) {
        ns::Value v = ns::Array{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::nan("")};
        auto back = ns::propertyListFromData(*ns::dataFromPropertyList(v, format));
        ASSERT_TRUE(back);
        // The items are checked one by one because NaN is not equal even to itself, so comparing
        // the whole arrays would fail after a perfect round trip.
        EXPECT_TRUE(std::isinf(back->arrayValue()[0].realValue()));
        EXPECT_LT(back->arrayValue()[1].realValue(), 0);
        EXPECT_TRUE(std::isnan(back->arrayValue()[2].realValue()));
    }
}

}  // namespace
