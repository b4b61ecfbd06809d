#include <gtest/gtest.h>

#include "platform/net/service_base_url.h"

namespace {

TEST(ServiceBaseURLTest, OnlyHttpsOrLoopbackAddressesWithTheRequiredEndingAndNothingElseAreTaken) {
    struct Case {
        const char* text;
        bool taken;
    } cases[] = {
        {"https://themes.example/api/v2/", true},
        {"http://127.0.0.1:8080/api/v2/", true},
        {"http://localhost/api/v2/", true},
        {"http://themes.example/api/v2/", false},
        {"ftp://themes.example/api/v2/", false},
        {"https://user:secret@themes.example/api/v2/", false},
        {"https://themes.example/api/v2/?key=1", false},
        {"https://themes.example/api/v2/#top", false},
        {"https://themes.example/api/v1/", false},
        {"https://themes.example/api/v2", false},
        {"", false},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        const auto taken = net::acceptedServiceBaseURL(c.text, "/api/v2/");
        EXPECT_EQ(taken.has_value(), c.taken) << c.text;
        if (taken) { EXPECT_EQ(*taken, c.text); }
    }
}

}  // namespace
