// The kit's small text rules: URL escaping, Internet times, URL parsing, JSON paths, masks and filter lines.

#include <gtest/gtest.h>

#include "platform/synckit/connect_info.h"
#include "platform/synckit/inet_time.h"
#include "platform/synckit/job_options.h"
#include "platform/synckit/json_reader.h"
#include "platform/synckit/url_escape.h"

namespace synckit {
namespace {

// Pins down the kit's text helpers, mostly with tables of inputs and expected results; no server,
// thread or file is involved. Parsers and time conversions return a bool and put the value and the
// reason for a failure in out-parameters, so refusals are checked along with answers. The JSON
// reader and the file mask build up state, but each is local to one test, so the tests can run in
// any order.
TEST(KitTextRules, ComponentEscapingLeavesOnlyTheSafeCharacters) {
    // Independent oracle: every byte, escaped exactly when it is outside the set that stays.
    const std::string stays = "!'()*-./:_~";
    for (int b = 0; b < 256; ++b) {
        char c = static_cast<char>(b);
        // Letters and digits stay only below 0x80, whatever a locale's isalnum says of higher
        // bytes. What is not kept is expected as a percent sign and two upper-case hex digits:
        // byte 0x2B, the plus, becomes %2B.
        bool keep = std::isalnum(b) && b < 0x80 ? true : stays.find(c) != std::string::npos && b != 0;
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", b);
        EXPECT_EQ(GsEscapeUrlComponent(std::string(1, c)), keep ? std::string(1, c) : std::string(hex)) << b;
    }
    EXPECT_EQ(GsEscapeUrlComponent("2013-05-01T10:20:30+00:00"), "2013-05-01T10:20:30%2B00:00");
    EXPECT_EQ(GsEscapeUrlComponent("été"), "%C3%A9t%C3%A9");
}

TEST(KitTextRules, PathEscapingKeepsPercentAndTheQuery) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A percent sign stays, so %20 does not turn into %2520. Escaping ends at the first ? or #: a
    // space before it becomes %20, one behind it is left alone.
    for (const Case& c : std::vector<Case>{{"/api/sync/files/a b", "/api/sync/files/a%20b"},
                                           {"/api/x%20y", "/api/x%20y"},
                                           {"/api/sync/directories?name=a b&x=\"", "/api/sync/directories?name=a b&x=\""},
                                           {"/api/a#b c", "/api/a#b c"},
                                           {"/api/[x]", "/api/%5Bx%5D"}}) {
        EXPECT_EQ(GsEscapeUrlPath(c.in), c.out) << c.in;
    }
}

TEST(KitTextRules, InternetTimesReadBothFormsAndWriteHttpDates) {
    struct Case {
        const char* text;
        std::int64_t unix;
    };
    // The clock fields count as written: 08:49:37.123+02:00 expects 784111777 just like 08:49:37Z,
    // so neither the fraction nor the offset changes the result. The last row is the final second
    // of a leap day, one short of 951868800.
    for (const Case& c : std::vector<Case>{{"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
                                           {"1994-11-06T08:49:37Z", 784111777},
                                           {"1994-11-06T08:49:37.123+02:00", 784111777},
                                           {"2013-05-01T10:20:30+00:00", 1367403630},
                                           {"1970-01-01T00:00:00", 0},
                                           {"2000-02-29T23:59:59", 951868799}}) {
        std::int64_t value = -1;
        std::string error;
        EXPECT_TRUE(GsInetTimeToUnixTime(c.text, &value, &error)) << c.text << ": " << error;
        EXPECT_EQ(value, c.unix) << c.text;
    }
    for (const char* bad : {"", "yesterday", "1994-13-06T08:49:37", "1994-11-06", "Sun, 06 Nov 1994 08:49 GMT"}) {
        std::string error;
        EXPECT_FALSE(GsInetTimeToUnixTime(bad, nullptr, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    std::string text;
    ASSERT_TRUE(GsUnixTimeToHttpTime(784111777 + 1, &text, nullptr));
    EXPECT_EQ(text, "Sun, 06 Nov 1994 08:49:38 GMT");
    // Lies beyond the year 9999, which ends at 253402300799, while an HTTP date has four digits
    // for the year.
    EXPECT_FALSE(GsUnixTimeToHttpTime(400000000000LL, &text, &text));
}

TEST(KitTextRules, UrlsBreakIntoSchemeHostPortAndRoot) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        int port;
        const char* root;
    };
    // The scheme comes back in lower case, an IPv6 host without its brackets, and a user part is
    // dropped. Where the URL names no port, the 443 passed in is reported, even for file, which
    // may lack a host.
    for (const Case& c : std::vector<Case>{{"tsvf://storage.example.com", "tsvf", "storage.example.com", 443, ""},
                                           {"TSVF://h:8443/root/x", "tsvf", "h", 8443, "/root/x"},
                                           {"https://[::1]:9000", "https", "::1", 9000, ""},
                                           {"https://user@h/p", "https", "h", 443, "/p"},
                                           {"file:///home/u/Docs", "file", "", 443, "/home/u/Docs"}}) {
        GsUrlParts parts;
        SibTermErr error;
        ASSERT_TRUE(GsBreakURL(c.url, "", 443, &parts, &error)) << c.url << ": " << error.text;
        EXPECT_EQ(parts.scheme, c.scheme);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(parts.rootPath, c.root);
    }
    for (const char* bad : {"no scheme", "tsvf://", "tsvf://h:70000", "tsvf://h:-1", "tsvf://h:x", "://h"}) {
        SibTermErr error;
        EXPECT_FALSE(GsBreakURL(bad, "", 443, nullptr, &error)) << bad;
        EXPECT_EQ(error.code, kSibErrLocal);
    }
    SibTermErr error;
    // A scheme passed as the second argument becomes a requirement, so a well-formed https URL
    // fails against tsvf.
    EXPECT_FALSE(GsBreakURL("https://h", "tsvf", 443, nullptr, &error));
}

TEST(KitTextRules, JsonIsReadByDottedPathWithinItsSizeCap) {
    GsJsonReader reader;
    std::string error;
    ASSERT_TRUE(reader.Parse(R"({"uid":"u1","events":[{"data":{"uri":"/api/v1/assets/7","n":3}}],"size":12})", &error));
    std::string text;
    std::int64_t number = 0;
    EXPECT_TRUE(reader.GetStr("uid", &text));
    EXPECT_EQ(text, "u1");
    EXPECT_TRUE(reader.GetInt("size", &number));
    EXPECT_EQ(number, 12);
    // Nothing is converted: size holds the number 12 and is not handed out as text.
    EXPECT_FALSE(reader.GetStr("size", &text));
    EXPECT_FALSE(reader.GetInt("missing.deeper", &number));
    const ns::Array* events = reader.GetArray("events");
    ASSERT_TRUE(events);
    EXPECT_TRUE(GsJsonReader::GetStr(events->at(0), "data.uri", &text));
    EXPECT_EQ(text, "/api/v1/assets/7");
    // The value at data.uri is a string, so a path that tries to go deeper fails.
    EXPECT_FALSE(GsJsonReader::GetStr(events->at(0), "data.uri.more", &text));

    EXPECT_FALSE(reader.Parse("{\"a\":", &error));
    EXPECT_FALSE(error.empty());
    // A hundred spaces and {} make 102 bytes of valid JSON, so only the cap of 64 can be the
    // reason for the refusal.
    EXPECT_FALSE(reader.Parse(std::string(100, ' ') + "{}", &error, 64));
    EXPECT_NE(error.find("too large"), std::string::npos);
}

TEST(KitTextRules, MasksMatchNamesAndFoldersAndFilterLinesAreAddedOnce) {
    CFileMask mask;
    int added = 0;
    // The carriage return, the blanks and the empty line drop out, and the repeated *.dorvo adds
    // 0, which leaves 2.
    for (const auto& line : GsSplitLines("*.dorvo\r\n  isfolder \n*.dorvo\n\n")) added += mask.AddTailIfNotFound(line);
    EXPECT_EQ(added, 2);
    struct Case {
        const char* name;
        bool folder;
        bool matches;
    };
    // Matching minds case, and *.dorvo does not take a bare .dorvo. The name notes.txt matches
    // only as a folder, through the isfolder line.
    for (const Case& c : std::vector<Case>{{"page.dorvo", false, true},
                                           {"page.DORVO", false, false},
                                           {"notes.txt", false, false},
                                           {"notes.txt", true, true},
                                           {".dorvo", false, false}}) {
        EXPECT_EQ(mask.Matches(c.name, c.folder), c.matches) << c.name;
    }
    EXPECT_FALSE(CFileMask().Matches("x", true));
}

}  // namespace
}  // namespace synckit
