/*
 * Runs HTML snippets through htmlText and checks the plain text and the link list that come back.
 * The whole test is one table: a row gives the markup, the text expected from it and the expected
 * pairs of link title and target.
 */
#include <gtest/gtest.h>

#include "platform/uikit/html_text.h"

namespace {

TEST(HTMLText, KeepsTextAndLinksAndDropsWhatWouldRun) {
    struct Case {
        const char* name;
        std::string html;
        std::string text;
        std::vector<std::pair<std::string, std::string>> links;
    };
    // Line breaks appear between blocks but not at the end, and runs of spaces and newlines in the
    // source shrink to one space. Malformed input is covered too: "&bogus;" stays as written, and
    // "text <b" gives "text".
    const std::vector<Case> cases = {
        {"paragraphs", "<html><body><p>First   line\n here.</p><p>Second</p></body></html>", "First line here.\nSecond", {}},
        {"scripts and styles never show", "<p>A<script>document.write('<p>x</p>')</script>B</p><style>p{}</style>",
         "AB", {}},
        {"comments", "a<!-- <a href=\"https://x\">hidden</a> -->b", "ab", {}},
        {"entities are text", "1 &lt; 2 &amp;&amp; &quot;q&quot; &#233;&#x41;&nbsp;end &bogus;", "1 < 2 && \"q\" \xC3\xA9" "A end &bogus;", {}},
        {"an escaped tag stays text", "&lt;script&gt;alert(1)&lt;/script&gt;", "<script>alert(1)</script>", {}},
        {"links", "By continuing you accept the <a href=\"terms.html\">Terms &amp; Conditions</a> and "
                  "<A HREF='https://example.com/privacy'>Privacy\n Policy</A>.<a>no target</a>",
         "By continuing you accept the Terms & Conditions and Privacy Policy.no target",
         {{"Terms & Conditions", "terms.html"}, {"Privacy Policy", "https://example.com/privacy"}}},
        {"breaks", "a<br>b<br/>c<h1>T</h1><ul><li>one</li><li>two</li></ul>", "a\nb\nc\nT\none\ntwo", {}},
        {"empty", "", "", {}},
        {"unclosed tag", "text <b", "text", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = ui::htmlText(c.html);
        EXPECT_EQ(shown.text, c.text);
        std::vector<std::pair<std::string, std::string>> links;
        // An anchor without a target adds its words to the text but no entry here.
        for (const auto& link : shown.links) links.emplace_back(link.title, link.href);
        EXPECT_EQ(links, c.links);
    }
}

}  // namespace
