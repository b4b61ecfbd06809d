#include "shared/dld/src/dld_unescape.h"

#include <gtest/gtest.h>

namespace {

TEST(DldUnescape, ReplacesInOrderWithoutRegardToCase) {
    const struct {
        const char* escaped;
        const char* expected;
    } cases[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"two\\nlines", "two\nlines"},
        {"two\\Nlines", "two\nlines"},
        {"\\b\\B\\f\\F\\t\\T\\v\\V", "\b\b\f\f\t\t\v\v"},
        {"a\\\\\\\\z", "a\\\\z"},            // four backslashes become two
        {"a\\\\z", "a\\z"},                  // two become one
        {"a\\\\b", "a\\\b"},                // "\b" goes first, so a backslash before it stays
        {"it\\'s", "it's"},
        {"say \\\"hi\\\"", "say \"hi\""},
        {"why\\?", "why?"},
        {"\\\\'", "'"},                      // the backslash made by step 6 escapes the quote in step 7
        {"\\\\n", "\\\n"},                   // "\n" goes first, so the backslash before it stays
        {"caf\xc3\xa9\\n", "caf\xc3\xa9\n"},
        {"ends with \\", "ends with \\"},
        {"\\x stays", "\\x stays"},
    };
    for (const auto& c : cases) EXPECT_EQ(dld::unescapePackValue(c.escaped), c.expected) << c.escaped;
}

}  // namespace
