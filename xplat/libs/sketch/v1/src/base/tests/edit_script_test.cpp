/*
 * Checks the edit script between two strings, first against fixed examples and then for general
 * properties on random input. TextScript turns the generator's callbacks into a compact text and
 * rebuilds the second string on the way. The random test parses that text again and compares the
 * number of kept characters with a longest common subsequence computed independently.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/base/edit_script.h"

namespace base {
namespace {

using It = std::string::const_iterator;

// Writes the script as text: "=n" both, "-n" only in a, "+n" only in b.
class TextScript : public EditScriptGenerator<It> {
public:
    std::string text;
    std::string rebuilt;  // b rebuilt from a and the script
    It a0, b0;

protected:
    // Adds nothing to the rebuilt string, because these characters are missing from b.
    void onlya(It first, It last) override { text += "-" + std::to_string(last - first); }
    void onlyb(It first, It last) override {
        text += "+" + std::to_string(last - first);
        rebuilt.append(first, last);
    }
    void both(It first, It last) override {
        text += "=" + std::to_string(last - first);
        rebuilt.append(first, last);
    }
};

// Each cell t[i][j] is the answer for the first i characters of a and the first j of b; row and
// column 0 stay 0 for empty prefixes. For "abc" and "adc" the result is 2.
int lcsLength(const std::string& a, const std::string& b) {
    std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    return t[a.size()][b.size()];
}

// Where a stretch is replaced, the removal comes before the insertion: "abc" to "adc" keeps a,
// drops b, adds d and keeps c, written "=1-1+1=1".
TEST(EditScript, Table) {
    struct Case {
        std::string a, b, script;
    } cases[] = {
        {"", "", ""},
        {"abc", "abc", "=3"},
        {"abc", "", "-3"},
        {"", "ab", "+2"},
        {"abc", "adc", "=1-1+1=1"},
        {"ab", "c", "-2+1"},
        {"abcdef", "abxdef", "=2-1+1=3"},
        {"xabc", "abc", "-1=3"},
        {"abc", "abcx", "=3+1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " -> " + c.b);
        TextScript g;
        g.generate(c.a.begin(), c.a.end(), c.b.begin(), c.b.end());
        EXPECT_EQ(g.text, c.script);
        EXPECT_EQ(g.rebuilt, c.b);
    }
}

// The script rebuilds b, keeps a longest common subsequence, and never puts two `both` runs
// side by side.
TEST(EditScript, MinimalOnRandomInputs) {
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    unsigned seed = 7;
    auto rnd = [&](unsigned n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder is taken.
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 500; ++round) {
        std::string a, b;
        // Two to six letters: a small alphabet gives many competing matches. The lengths below run
        // from 0 to 29, so empty strings occur too.
        const unsigned alphabet = 2 + rnd(5);
        for (unsigned i = rnd(30); i > 0; --i) a += char('a' + rnd(alphabet));
        for (unsigned i = rnd(30); i > 0; --i) b += char('a' + rnd(alphabet));
        TextScript g;
        g.generate(a.begin(), a.end(), b.begin(), b.end());
        ASSERT_EQ(g.rebuilt, b) << a << " -> " << b;
        int common = 0;
        char previous = 0;
        for (std::size_t i = 0; i < g.text.size();) {
            const char op = g.text[i++];
            std::size_t used = 0;
            // The operator is already consumed, so stoi() reads the count and stops at the next
            // operator; `used` tells how far to advance. In "=1-1+1=1" the first count is 1 and
            // uses one character.
            const int n = std::stoi(g.text.substr(i), &used);
            i += used;
            ASSERT_GT(n, 0);
            if (op == '=') {
                ASSERT_NE(previous, '=') << g.text;
                common += n;
            }
            if (op == '+') {
                ASSERT_NE(previous, '+') << g.text;
            }
            previous = op;
        }
        // Rebuilding b alone would also accept a script that removes and re-adds everything;
        // keeping as many characters as the longest common subsequence proves it minimal.
        ASSERT_EQ(common, lcsLength(a, b)) << a << " -> " << b << ": " << g.text;
    }
}

}  // namespace
}  // namespace base
