/*
 * Checks the parser of string tables on a text that mixes quoted, bare and lone keys with comments
 * and escapes, on UTF-16 input, and on malformed tables. Success yields a table, even an empty
 * one; failure yields a false result and fills in the error.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/property_list.h"
#include "platform/foundation/strings_file.h"
#include "platform/foundation/tests/bytes_of.h"

namespace {

TEST(StringsFile, ReadsEntriesCommentsAndEscapes) {
    // The raw literal leaves the backslashes for the parser to decode: \UD83D\UDE00 is a surrogate
    // pair for one character, and octal \101 is 65, "A". A key without a value stands for itself.
    std::string text = R"(/* A block comment
   over two lines */
// a line comment
"$$$/Model/DocumentTitleFormat" = "Sans titre %d";
"quote" = "say \"hi\"\\now";
"lines"="one\ntwo\ttab";
"unicode" = "caf\U00e9 \UD83D\UDE00";
"octal" = "\101";
bare_key = bare.value;
"self";
"$$$/CloudPanel/SyncHeader " = "Sync";   // trailing comment
)";
    ns::ErrorPtr error;
    auto table = ns::parseStringsFile(bytesOf(text), &error);
    ASSERT_TRUE(table) << error->localizedFailureReason();
    const std::pair<std::string, std::string> expected[] = {
        {"$$$/Model/DocumentTitleFormat", "Sans titre %d"},
        {"quote", "say \"hi\"\\now"},
        {"lines", "one\ntwo\ttab"},
        {"unicode", "caf\u00e9 \U0001F600"},
        {"octal", "A"},
        {"bare_key", "bare.value"},
        {"self", "self"},
        {"$$$/CloudPanel/SyncHeader ", "Sync"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(table->at(key), value) << key;
    // The size shows that comments left no entries behind.
    EXPECT_EQ(table->size(), std::size(expected));
}

TEST(StringsFile, ReadsUtf16WithByteOrderMark) {
    std::u16string text = u"\"k\" = \"\u00e9t\u00e9\";";
    ns::Data bytes{0xFF, 0xFE};
    // After the mark FF FE, each unit is written low byte first, so U+00E9 becomes E9 00.
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    auto table = ns::parseStringsFile(bytes);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->at("k"), "\u00e9t\u00e9");
}

TEST(StringsFile, MalformedTablesGiveAnErrorAndNoEntries) {
    const std::string bad[] = {
        "\"a\" = \"b\"",              // missing semicolon
        "\"a\" = \"b",                // unterminated string
        "\"a\" = ;",
        "/* never closed",
        "\"a\" = \"b\"; \"c\" \"d\";",
        "= \"b\";",
        "\"a\" = \"\\U\";",
    };
    for (const auto& text : bad) {
        // A fresh pointer for each row keeps an earlier error from hiding a missing one.
        ns::ErrorPtr error;
        EXPECT_FALSE(ns::parseStringsFile(bytesOf(text), &error)) << text;
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), ns::NSPropertyListReadCorruptError);
    }
    EXPECT_TRUE(ns::parseStringsFile(bytesOf("  // nothing but a comment\n")));
}

}  // namespace
