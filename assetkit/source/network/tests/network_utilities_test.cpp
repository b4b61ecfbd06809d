/*
 * Checks the helpers around network requests against tables of inputs and expected values: result
 * codes from a status or an error, typed reads from a JSON dictionary, percent encoding, text
 * conversion and download paths. The scalar readers return whether a value was found and write it
 * through an argument, so the tests fill that argument beforehand to prove that a miss leaves it
 * alone. The download location test depends on the installed session, so it asks once without one
 * before installing its own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "assetkit/source/network/json_readers.h"
#include "assetkit/source/network/result_code.h"
#include "assetkit/source/network/tests/picker_test_session.h"
#include "assetkit/source/network/utilities.h"
#include "platform/foundation/json.h"
#include "platform/net/url_error.h"

namespace picker_utilities_tests {

using namespace assetra::mui;
using assetra::mui::cloud::NetworkTask;

// The address is fixed and the headers are empty, so the status code is the only thing that
// differs between responses.
net::HTTPURLResponsePtr status(int code) {
    return std::make_shared<net::HTTPURLResponse>(*net::URL::URLWithString("https://example.com/x"), code,
                                                  net::HTTPURLResponse::HeaderFields{});
}

ns::ErrorPtr urlError(long code) { return net::makeURLError(code, nullptr); }

// Each status is tried with and without error -1009, which alone would give 1. A 404 gives 9 both
// times, so the response wins. Among the 2xx codes listed only 200 and 201 count as success; 202
// and 204 give 12, like 500.
TEST(PickerResultCodeTest, StatusDecidesWhenThereIsAResponse) {
    const std::vector<std::pair<int, int>> table = {{200, 0}, {201, 0}, {202, 12}, {204, 12}, {304, 5}, {400, 6},
                                                    {401, 7}, {403, 8}, {404, 9},  {406, 10}, {500, 12}, {503, 12}};
    for (auto [code, expected] : table) {
        EXPECT_EQ(RequestResultCode(status(code), nullptr), expected) << code;
        EXPECT_EQ(RequestResultCode(status(code), urlError(-1009)), expected) << code << " with an error";
    }
}

// Codes outside the known groups, such as -999 and -1, fall back to 12, and so does having neither
// a response nor an error. Neighbouring codes can differ: -1202 gives 1 while -1201 and -1203 give
// 2.
TEST(PickerResultCodeTest, ErrorCodeDecidesWithoutAResponse) {
    const std::vector<std::pair<long, int>> table = {
        {-1009, 1}, {-1202, 1}, {-1005, 2}, {-1200, 2}, {-1201, 2}, {-1203, 2}, {-1204, 2}, {-1205, 2},
        {-1206, 2}, {-1001, 3}, {-1003, 3}, {-1004, 3}, {-1018, 4}, {-1012, 7}, {-999, 12}, {-1, 12}};
    for (auto [code, expected] : table) EXPECT_EQ(RequestResultCode(nullptr, urlError(code)), expected) << code;
    EXPECT_EQ(RequestResultCode(nullptr, nullptr), 12);
}

// Unlike RequestResultCode, which gives 0 for a 200 even with an error, this one lets the error
// decide after a good status, since the body may have broken off. A lost connection after a 200
// gives 2.
TEST(PickerResultCodeTest, ATransferThatFailedAfterASuccessfulStatusIsAFailure) {
    EXPECT_EQ(TransferResultCode(status(200), nullptr), 0);
    EXPECT_EQ(TransferResultCode(status(200), urlError(net::NSURLErrorNetworkConnectionLost)), 2);
    EXPECT_EQ(TransferResultCode(status(200), urlError(net::NSURLErrorDataLengthExceedsMaximum)), 11);
    EXPECT_EQ(TransferResultCode(status(200), urlError(net::NSURLErrorCannotWriteToFile)), 12);
    // A failing status still comes before the error: 9 for the 404, not 2 for the lost connection.
    EXPECT_EQ(TransferResultCode(status(404), urlError(net::NSURLErrorNetworkConnectionLost)), 9);
    EXPECT_EQ(TransferResultCode(nullptr, urlError(-1001)), 3);
    EXPECT_EQ(TransferResultCode(nullptr, urlError(net::NSURLErrorDataLengthExceedsMaximum)), 11);
}

// Holds one value of each shape the readers must tell apart, including numbers written as text,
// text with trailing letters, a number too large for an int, and a null.
ns::Dictionary sample() {
    return ns::jsonFromData(R"({"zero":"0","one":"1","true":"true","empty":"","n":42,"real":2.5,"big":1e30,
        "flag":true,"off":false,"list":[1],"dict":{"a":1},"numtext":"17abc","null":null})")
        ->dictionaryValue();
}

// Numbers are turned into text and true becomes "1". Empty text counts as not found, just like a
// list, a null or a missing key.
TEST(PickerJsonReadersTest, StringValues) {
    const auto dictionary = sample();
    struct Case {
        const char* key;
        bool found;
        const char* value;
    };
    for (const Case& c : std::vector<Case>{{"n", true, "42"},
                                           {"real", true, "2.5"},
                                           {"one", true, "1"},
                                           {"flag", true, "1"},
                                           {"empty", false, "kept"},
                                           {"list", false, "kept"},
                                           {"null", false, "kept"},
                                           {"missing", false, "kept"}}) {
        // A marker that no found row produces, so an untouched value can be told from a written
        // one.
        std::string value = "kept";
        EXPECT_EQ(cloud::GetStringValue(dictionary, c.key, value), c.found) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
}

TEST(PickerJsonReadersTest, BoolIntArrayAndDictionaryValues) {
    const auto dictionary = sample();
    struct BoolCase {
        const char* key;
        bool found;
        bool value;
    };
    // The text "0" reads as false and "1" as true, but the text "true" is not accepted. The rows
    // that are not found expect true because that is the starting value.
    for (const BoolCase& c : std::vector<BoolCase>{{"zero", true, false},
                                                   {"one", true, true},
                                                   {"true", false, true},
                                                   {"flag", true, true},
                                                   {"off", true, false},
                                                   {"n", true, true},
                                                   {"empty", false, true},
                                                   {"dict", false, true}}) {
        bool value = true;
        EXPECT_EQ(cloud::GetBoolValue(dictionary, c.key, value), c.found) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    struct IntCase {
        const char* key;
        bool found;
        int value;
    };
    // A real loses its fraction (2.5 gives 2), text is read up to the first character that is not
    // a digit ("17abc" gives 17), and text without digits is found as 0. 1e30 is held at the
    // largest int instead of overflowing.
    for (const IntCase& c : std::vector<IntCase>{{"n", true, 42},
                                                 {"real", true, 2},
                                                 {"numtext", true, 17},
                                                 {"true", true, 0},
                                                 {"big", true, std::numeric_limits<int>::max()},
                                                 {"empty", false, -5},
                                                 {"list", false, -5}}) {
        // Negative, so a miss cannot be confused with the 0 that "true" gives.
        int value = -5;
        EXPECT_EQ(cloud::GetIntValue(dictionary, c.key, value), c.found) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    ns::Array list;
    EXPECT_TRUE(cloud::GetArrayValue(dictionary, "list", list));
    EXPECT_EQ(list.size(), 1u);
    // A value of the wrong container type is reported as not found.
    EXPECT_FALSE(cloud::GetArrayValue(dictionary, "dict", list));
    ns::Dictionary inner;
    EXPECT_TRUE(cloud::GetDictionaryValue(dictionary, "dict", inner));
    EXPECT_EQ(inner.count("a"), 1u);
    EXPECT_FALSE(cloud::GetDictionaryValue(dictionary, "list", inner));
}

TEST(PickerUtilitiesTest, UrlEncodeEscapesEverythingButUnreservedCharacters) {
    EXPECT_EQ(cloud::UrlEncode("a b&c"), "a%20b%26c");
    EXPECT_EQ(cloud::UrlEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(cloud::UrlEncode("!*'();:@&=+$,/?%#[]"), "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
    // Encoding works on bytes, so one accented letter of two UTF-8 bytes becomes two escapes.
    EXPECT_EQ(cloud::UrlEncode("\xC3\xA9"), "%C3%A9");
}

TEST(PickerUtilitiesTest, ConvertsTextAndValues) {
    EXPECT_EQ(Convert(std::string()).stringValue(), "");
    EXPECT_TRUE(Convert(std::string("x")).isString());
    EXPECT_EQ(Convert(ns::Value("caf\xC3\xA9")), "caf\xC3\xA9");
    EXPECT_EQ(Convert(ns::Value()), "");
    // A number gives empty text here, whereas GetStringValue would turn it into digits.
    EXPECT_EQ(Convert(ns::Value(3)), "");
}

// Names made of plain letters, digits, dots, dashes and underscores are kept, except "." and "..",
// which would name a folder. The others, the empty name included, are replaced by 64 lowercase hex
// digits.
TEST(PickerUtilitiesTest, SafePathComponents) {
    for (const char* kept : {"abc", "A-b_c.9", "..a", "x.jpg"}) EXPECT_EQ(SafePathComponent(kept), kept);
    for (const char* unsafe : {"", ".", "..", "../x", "a/b", "a b", "x\\y", "\xC3\xA9"}) {
        const std::string safe = SafePathComponent(unsafe);
        EXPECT_EQ(safe.size(), 64u) << unsafe;
        EXPECT_EQ(safe.find_first_not_of("0123456789abcdef"), std::string::npos) << unsafe;
    }
    // The replacement depends on the name, so two different rejected names do not end up as the
    // same file.
    EXPECT_NE(SafePathComponent("../x"), SafePathComponent("../y"));
}

TEST(PickerUtilitiesTest, DownloadLocationIsBelowTheSessionsFolder) {
    // Has to come before the session is installed below, and relies on earlier tests having
    // emptied the session slot.
    EXPECT_EQ(GetDownloadLocationURL("Flickr", "1.jpg"), "") << "no session folder, no location";
    InstalledPickerSession installed;
    const std::string root = installed.session->downloadFolder;
    EXPECT_EQ(GetDownloadLocationURL("", ""), root);
    EXPECT_EQ(GetDownloadLocationURL("Flickr", ""), root + "/Flickr");
    // Asking for a location also creates the source's folder.
    EXPECT_TRUE(std::filesystem::is_directory(root + "/Flickr"));
    EXPECT_EQ(GetDownloadLocationURL("Google", "img-1.png"), root + "/Google/img-1.png");
    EXPECT_EQ(GetDownloadLocationURL("", "x"), root + "/x");
    // The whole name is treated as one component, so its "../" parts cannot climb: the result
    // stays directly in the Flickr folder.
    const std::string escaped = GetDownloadLocationURL("Flickr", "../../etc");
    EXPECT_EQ(std::filesystem::path(escaped).parent_path(), root + "/Flickr");
    EXPECT_EQ(std::filesystem::path(escaped).filename(), SafePathComponent("../../etc"));
}

}  // namespace picker_utilities_tests
