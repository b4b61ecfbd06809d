/*
 * Checks how a grant's own state is combined with a random value into the state of one sign-in.
 * The result takes one of three forms: a JSON object gains a nonce member, other text gets a dot
 * and the value appended, and an empty state becomes the value alone. If no random bytes can be
 * had, there is no state at all.
 */
#include "identity/sign_in_state.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/json.h"
#include "platform/foundation/random_bytes.h"

namespace {

// Uppercase digits are rejected, as is any other length.
bool isNonce(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(SignInState, KeepsTheGrantsPayloadAndAddsAFreshValue) {
    struct Case {
        const char* name;
        std::string grantState;
    };
    // "[1,2]" parses as JSON but has no members to add to, so it is handled like plain text.
    const Case cases[] = {
        {"the application's JSON payload", R"({"ac":"Dorvo_app"})"},
        {"a JSON object of several members", R"({"b":[1,2],"a":"x y"})"},
        {"plain text", "st-42"},
        {"JSON that is no object", "[1,2]"},
        {"none", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = identity::makeSignInState(c.grantState);
        ASSERT_TRUE(state);
        const auto payload = ns::jsonFromData(c.grantState);
        if (payload && payload->isDictionary()) {
            // Every member the service expects is there as it was, with the fresh value beside them.
            auto sent = ns::jsonFromData(*state);
            ASSERT_TRUE(sent && sent->isDictionary());
            ns::Dictionary members = sent->dictionaryValue();
            ASSERT_TRUE(members.count("nonce"));
            EXPECT_TRUE(isNonce(members["nonce"].stringValue())) << *state;
            // With the added member removed, comparing the rest as a whole shows that nothing was
            // lost, changed or added.
            members.erase("nonce");
            EXPECT_EQ(ns::Value(members), *payload);
        } else if (c.grantState.empty()) {
            EXPECT_TRUE(isNonce(*state)) << *state;
        } else {
            // "st-42" gives "st-42." and 32 digits, 38 characters in all.
            ASSERT_EQ(state->rfind(c.grantState + ".", 0), 0u) << *state;
            EXPECT_TRUE(isNonce(state->substr(c.grantState.size() + 1))) << *state;
        }
    }
}

TEST(SignInState, NoTwoSignInsShareOne) {
    std::set<std::string> seen;
    // A set drops duplicates, so a single repeat would leave fewer than 1000 entries.
    for (int i = 0; i < 1000; ++i) seen.insert(*identity::makeSignInState(R"({"ac":"Dorvo_app"})"));
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(SignInState, WithoutRandomnessThereIsNone) {
    ns::setRandomSourceForTesting([](void*, std::size_t) { return false; });
    const auto state = identity::makeSignInState(R"({"ac":"Dorvo_app"})");
    // The source is global, so it is restored at once for the tests that follow.
    ns::setRandomSourceForTesting(nullptr);
    EXPECT_EQ(state, std::nullopt);
}

}  // namespace
