/*
 * Checks form encoding and decoding, and the rule for which service addresses are acceptable.
 * Fixed tables cover the cases with a known answer. Random fields go through an encode and decode
 * round trip, where a second decoder from the test server checks the encoder independently, so
 * that matching mistakes in the encoder and its own decoder cannot hide each other.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/net/form_encoding.h"
#include "testing/http_server/key_value_service.h"

namespace {

TEST(FormEncoding, DecodesTheFragmentElseTheQuery) {
    struct Case {
        const char* url;
        std::optional<ns::Dictionary> expected;
    };
    // An empty fragment still counts as one and gives an empty dictionary, while no fragment and
    // no query give nothing. In "a=x+y%20z&&flag&=v&a=last" the empty piece is skipped, "flag"
    // gets an empty value, "=v" gets an empty name, and the later "a" replaces "x y z". "eq=a=b"
    // splits at its first "=" only.
    const std::vector<Case> cases = {
        {"http://h/p?a=1&b=2", ns::Dictionary{{"a", "1"}, {"b", "2"}}},
        {"http://h/p?a=1#b=2", ns::Dictionary{{"b", "2"}}},
        {"http://h/p#", ns::Dictionary{}},
        {"http://h/p", std::nullopt},
        {"http://h/p?a=x+y%20z&&flag&=v&a=last", ns::Dictionary{{"a", "last"}, {"flag", ""}, {"", "v"}}},
        {"http://h/p?k=a%3Db%26c&u=%C3%A9", ns::Dictionary{{"k", "a=b&c"}, {"u", "\xC3\xA9"}}},
        {"http://h/p?plus=%2B&eq=a=b", ns::Dictionary{{"plus", "+"}, {"eq", "a=b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = net::URL::URLWithString(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(net::parametersOfURL(*url), c.expected);
    }
    // A broken escape is kept as written rather than dropping the value.
    EXPECT_EQ(net::formDecode("a=%zz1"), (ns::Dictionary{{"a", "%zz1"}}));
}

TEST(FormEncoding, EncodesEveryByteSoAnyDecoderGetsItBack) {
    // The fixed seed gives the same fields on each run, so a failure can be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        ns::Dictionary parameters;
        for (int field = 0; field < 3; ++field) {
            std::string name, value;
            // Names have 1 to 6 bytes and values 0 to 9, each byte from 1 to 255, so zero bytes
            // are not covered but invalid UTF-8 is. Equal names simply leave fewer than three
            // fields.
            for (int i = 0, n = 1 + static_cast<int>(random() % 6); i < n; ++i) name += static_cast<char>(1 + random() % 255);
            for (int i = 0, n = static_cast<int>(random() % 10); i < n; ++i) value += static_cast<char>(1 + random() % 255);
            parameters[name] = value;
        }
        for (auto space : {net::FormSpace::Plus, net::FormSpace::Percent}) {
            const std::string encoded = net::formEncode(parameters, space);
            // Only unreserved characters, escapes, the separators and (in the plus form) "+" remain.
            for (char c : encoded) {
                ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-._~%&=").find(c) != std::string_view::npos ||
                            (c == '+' && space == net::FormSpace::Plus))
                    << encoded;
            }
            // The service double's decoder is the oracle; ours must agree.
            const auto decoded = test_http::KeyValueService::formFields(encoded);
            // Compared first, so that a lost or extra field stops the test before the lookups by
            // name.
            ASSERT_EQ(decoded.size(), parameters.size());
            for (const auto& [name, value] : parameters) ASSERT_EQ(decoded.at(name), value.stringValue());
            EXPECT_EQ(net::formDecode(encoded), parameters);
        }
    }
    EXPECT_EQ(net::formEscape("a b", net::FormSpace::Plus), "a+b");
    EXPECT_EQ(net::formEscape("a b"), "a%20b");
    // A number is written as its text, and a field with a null value is left out altogether.
    EXPECT_EQ(net::formEncode({{"n", 5}, {"skip", ns::Value()}, {"t", "x"}}), "n=5&t=x");
}

TEST(FormEncoding, ServiceAddressesAreHttpsOrThisMachine) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://ims.example.com/qis", true},   {"http://ims.example.com/qis", false},
        {"http://127.0.0.1:8080/qis", true},     {"http://127.9.9.9/x", true},
        {"http://localhost:1/x", true},          {"http://[::1]:5/x", true},
        {"http://128.0.0.1/x", false},           {"http://127.0.0.1.evil.example/x", false},
        {"file:///etc/passwd", false},           {"ftp://127.0.0.1/x", false},
        {"javascript:alert(1)", false},          {"data:text/html,hi", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = net::URL::URLWithString(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(net::isSecureOrLoopbackURL(*url), c.allowed);
    }
}

}  // namespace
