/*
 * Runs the document name check over a table of names and compares each answer with the expected
 * one. The fixed rows cover length, control characters, other scripts and malformed UTF-8, and a
 * loop adds rows for the refused punctuation. Rows do not depend on one another, and a failing one
 * is reported by its label while the rest still run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Classes/model/kpx_valid_document_name.h"

namespace {

struct NameCase {
    std::string label;
    std::string name;
    bool valid;
};

// Appends whole pieces, so a multi-byte character is never cut.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(ValidDocumentNameTest, Table) {
    // The longest valid name has 200 units. A four-byte character takes two units, so 100 of them
    // fit in 400 bytes, while a three-byte one takes a single unit, so 200 fit in 600 bytes. The
    // literal after \xFF is split because the b would otherwise be read as part of the hex escape.
    std::vector<NameCase> cases = {
        {"empty", "", false},
        {"one letter", "a", true},
        {"200 units", repeated("a", 200), true},
        {"201 units", repeated("a", 201), false},
        // Length is counted in UTF-16 units, not bytes or characters.
        {"100 characters outside the basic plane are 200 units", repeated("\xF0\x9F\x8E\xA8", 100), true},
        {"one more is 202 units", repeated("\xF0\x9F\x8E\xA8", 101), false},
        {"200 three-byte characters", repeated("\xE6\xBC\xA2", 200), true},
        {"201 three-byte characters", repeated("\xE6\xBC\xA2", 201), false},
        {"tab", "a\tb", false},
        {"newline", "a\nb", false},
        {"code unit 31", std::string("a") + char(31), false},
        {"code unit 1", std::string("a") + char(1), false},
        {"delete (127)", std::string("a") + char(127), false},
        {"vertical bar", "a|b", true},
        {"leading spaces", "  Sketch", true},
        {"trailing spaces", "Sketch  ", true},
        {"only a space", " ", true},
        {"Cyrillic", "\xD0\xA0\xD0\xB8\xD1\x81\xD1\x83\xD0\xBD\xD0\xBE\xD0\xBA", true},
        {"Japanese", "\xE3\x82\xB9\xE3\x82\xB1\xE3\x83\x83\xE3\x83\x81", true},
        {"Arabic", "\xD8\xB1\xD8\xB3\xD9\x85", true},
        {"character 128 and up", "\xC2\x80\xC2\xA0", true},
        {"other punctuation", "a!#$%&'()+,;=@[]^_`{}~-b", true},
        {"not UTF-8", "a\xFF" "b", false},
        {"cut UTF-8 sequence", "a\xE6\xBC", false},
    };
    // Nine characters in three positions give 27 more rows.
    for (char refused : std::string("\"*./:<>?\\")) {
        cases.push_back({std::string("refused ") + refused + " in the middle", std::string("a") + refused + "b", false});
        cases.push_back({std::string("refused ") + refused + " at the start", std::string(1, refused) + "ab", false});
        cases.push_back({std::string("refused ") + refused + " at the end", std::string("ab") + refused, false});
    }
    for (const auto& c : cases) EXPECT_EQ(kpx::isValidDocumentName(c.name), c.valid) << c.label;
}

}  // namespace
