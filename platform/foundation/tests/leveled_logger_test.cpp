/*
 * Checks a logger whose level is a set of flag bits, and the masking of secret values in text. The
 * level test puts a recording sink in place of the system log, logs the same three messages at
 * every level in its table and compares the lines that arrived. The masking test calls static
 * functions and needs neither a sink nor a logger.
 */
#include <gtest/gtest.h>

#include "platform/foundation/leveled_logger.h"

namespace {

TEST(LeveledLogger, WritesOnlyTheFlagsOfItsLevel) {
    std::vector<std::string> lines;
    // The new sink writes into the local vector by reference, so the previous one has to go back
    // before this function returns.
    auto previous = ns::setSystemLogSinkForTesting([&](const std::string& line) { lines.push_back(line); });
    ns::LeveledLogger logger("Client: ");
    struct Case {
        int level;
        std::vector<std::string> expected;
    };
    // Levels combine by bit: 5 is 1 + 4, so the failure and the step come out and the detail does
    // not.
    const std::vector<Case> cases = {
        {0, {}},
        {1, {"Client: failure"}},
        {4, {"Client: step 2"}},
        {8, {"Client: detail"}},
        {5, {"Client: failure", "Client: step 2"}},
        {15, {"Client: failure", "Client: step 2", "Client: detail"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        lines.clear();
        logger.setLevel(c.level);
        logger.log(ns::LogFlagError, "failure");
        logger.log(ns::LogFlagStep, "step %d", 2);
        logger.log(ns::LogFlagDetail, "detail");
        EXPECT_EQ(lines, c.expected);
    }
    ns::setSystemLogSinkForTesting(previous);
}

TEST(LeveledLogger, ScrubsTheValuesOfSecretParameters) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // The count is of the raw text: abc%26d is 7 characters, not decoded first, and the backslash
    // in tok\"en counts too. The word code is masked as a key before an equals sign, but not as a
    // value or in prose.
    const std::vector<Case> cases = {
        {"GET /logout/v1?access_token=abc%26d&client_id=dorvo&client_secret=s3c#frag",
         "GET /logout/v1?access_token=<masked 7 chars>&client_id=dorvo&client_secret=<masked 3 chars>#frag"},
        {"{\"access_token\": \"tok\\\"en\", \"refresh_token\":\"rt\", \"email\": \"a@b\"}",
         "{\"access_token\": \"<masked 7 chars>\", \"refresh_token\":\"<masked 2 chars>\", \"email\": \"a@b\"}"},
        {"Authorization: Bearer eyJhbGciOi.x.y", "Authorization: Bearer <masked 14 chars>"},
        {"code=XYZ state=abc", "code=<masked 3 chars> state=abc"},
        {"device_token=dt, password: hunter2", "device_token=<masked 2 chars>, password: <masked 7 chars>"},
        {"HTTP response code 302 for the code grant", "HTTP response code 302 for the code grant"},
        {"response_type=code&scope=openid", "response_type=code&scope=openid"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ns::LeveledLogger::scrubSecrets(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(ns::LeveledLogger::describeParameters({{"grant_type", "refresh_token"}, {"refresh_token", "RT-9"}}),
              "grant_type=refresh_token&refresh_token=<masked 4 chars>");
    // An empty secret gets its own text instead of a count of 0.
    EXPECT_EQ(ns::LeveledLogger::maskSecret(""), "(none)");
}

}  // namespace
