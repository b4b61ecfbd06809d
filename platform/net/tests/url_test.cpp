#include <gtest/gtest.h>

#include <random>

#include "platform/net/url.h"

namespace {

using net::URL;

TEST(URL, ParsesComponents) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        std::optional<int> port;
        const char* path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/a/b?x=1&y=2#frag", "http", "127.0.0.1", 8080, "/a/b", "x=1&y=2", "frag"},
        {"HTTPS://Example.com", "https", "Example.com", std::nullopt, "", std::nullopt, std::nullopt},
        {"http://[::1]:80/", "http", "[::1]", 80, "/", std::nullopt, std::nullopt},
        {"http://host/a%20b/%C3%A9?q=%2F", "http", "host", std::nullopt, "/a b/\xC3\xA9", "q=%2F", std::nullopt},
        {"http://host:/x", "http", "host", std::nullopt, "/x", std::nullopt, std::nullopt},
        {"ftp://files.example/pub", "ftp", "files.example", std::nullopt, "/pub", std::nullopt, std::nullopt},
        {"file:///tmp/x", "file", "", std::nullopt, "/tmp/x", std::nullopt, std::nullopt},
        {"mailto:someone@example.com", "mailto", "", std::nullopt, "someone@example.com", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = URL::URLWithString(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
    }
}

TEST(URL, RefusesWhatIsNotAURL) {
    for (const char* text : {"", "no scheme here", "/relative/path", "1http://x", "http://a b/", "http://host:99999/",
                             "http://host:8o/", "http://host/%zz", "http://host/%4", "http://host/\x01",
                             "http://[::1/", "http://host/\xC3\xA9", "http://host/a b", "http://host/a\nb",
                             "http://ho<st/", "http://host/\"x\""}) {
        EXPECT_FALSE(URL::URLWithString(text)) << text;
    }
}

TEST(URL, EffectivePortAndRedaction) {
    auto url = URL::URLWithString("https://user:secret@host.example/p/q?access_token=secret#f");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->hasUserInfo());
    EXPECT_EQ(url->host(), "host.example");
    EXPECT_EQ(url->effectivePort(), 443);
    EXPECT_EQ(url->redactedString(), "https://host.example/p/q");
    EXPECT_EQ(url->stringWithoutFragment(), "https://user:secret@host.example/p/q?access_token=secret");
    EXPECT_EQ(URL::URLWithString("http://h:81/")->effectivePort(), 81);
    EXPECT_EQ(URL::URLWithString("http://h/")->effectivePort(), 80);
    EXPECT_EQ(URL::URLWithString("ftp://h/")->effectivePort(), std::nullopt);
}

// The reference resolution examples of RFC 3986, section 5.4, are the oracle.
TEST(URL, ResolvesReferencesAsTheRFCExamplesDo) {
    auto base = URL::URLWithString("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
    };
    for (const auto& [reference, expected] : cases) {
        auto url = URL::URLWithString(reference, *base);
        ASSERT_TRUE(url) << reference;
        EXPECT_EQ(url->absoluteString(), expected) << reference;
    }
    // A host without a path, as a service's base address usually is.
    auto service = URL::URLWithString("https://storage.example");
    EXPECT_EQ(URL::URLWithString("/temp/ABC", *service)->absoluteString(), "https://storage.example/temp/ABC");
    EXPECT_EQ(URL::URLWithString("temp/ABC", *service)->absoluteString(), "https://storage.example/temp/ABC");
    EXPECT_FALSE(URL::URLWithString("a b", *service));
}

TEST(URL, PercentEncodingKeepsOnlyWhatItMay) {
    EXPECT_EQ(net::percentEncode("a b/\xC3\xA9?&", net::kURLPathAllowedCharacters), "a%20b/%C3%A9%3F&");
    EXPECT_EQ(net::percentEncode("!*'();:@&=+$,/?%#[]"), "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
    EXPECT_EQ(net::percentEncode("100%", "%"), "100%25");  // "%" always starts an escape
    EXPECT_EQ(net::percentDecode("a%20b%2f"), "a b/");
    EXPECT_FALSE(net::percentDecode("a%2"));
    EXPECT_FALSE(net::percentDecode("a%g0"));

    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        std::string text(random() % 40, '\0');
        for (auto& c : text) c = static_cast<char>(random() % 256);
        std::string keep = round % 2 ? std::string(net::kURLQueryAllowedCharacters) : std::string();
        std::string encoded = net::percentEncode(text, keep);
        EXPECT_EQ(net::percentDecode(encoded), text);
        // An encoded text is always a valid path and query.
        EXPECT_TRUE(URL::URLWithString("http://h/" + encoded + "?" + encoded)) << encoded;
    }
}

}  // namespace
