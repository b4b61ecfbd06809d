/*
 * Exercises the private and shared keychain stores: writing, reading, resetting, choosing the
 * shared access group and coping with a damaged file. The shared group depends on the host's
 * answer and on team prefixes in the main bundle's Info.plist, and it is settled when the shared
 * store is first used. Tests therefore set the bundle and host strings first, then ask for the
 * store. Fresh KPXKeychain objects over the same group serve to look past the store object at what
 * was really kept.
 */
#include "framework/Classes/services/kpx_keychain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"

namespace {

namespace fs = std::filesystem;
using Text = std::optional<std::string>;

// Host strings whose access group answer is chosen by the test; the other answers are inherited.
class HostNamingGroup : public kpx::testing::TestHostStrings {
public:
    explicit HostNamingGroup(Text answer) : answer_(std::move(answer)) {}
    Text modelSharedKeychainAccessGroup() const override { return answer_; }

private:
    Text answer_;
};

class KPXKeychainTest : public ::testing::Test {
protected:
    void SetUp() override { KPXKeychain::resetStoresForTesting(); }
    void TearDown() override {
        // The stores, the host strings and the main bundle are global, so a group or prefix chosen
        // by one test would otherwise carry into the next.
        KPXKeychain::resetStoresForTesting();
        kpx::RegisterHostStrings(nullptr);
        ns::Bundle::setMain(nullptr);
    }

    // A main bundle whose Info.plist holds `info`.
    static void useInfo(const ns::Dictionary& info) {
        const std::string root = ns::paths::makeUniqueDirectory("bundle-");
        // The plist is written before the bundle object is made over the directory, so it is there
        // whenever the bundle reads it.
        ASSERT_TRUE(ns::writeFileAtomically(root + "/Info.plist",
                                            *ns::dataFromPropertyList(info, ns::PropertyListFormat::Xml)));
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(root));
    }
};

// Each step runs on a store that went through the steps before it.
struct Step {
    const char* what;
    // Set passes the value on even when it is missing; Reset ignores the value.
    enum { Set, Reset } action;
    Text value;
    // What reading the key must give after this step, not what the call returns.
    Text expected;
};

// A missing value and an empty string differ when written. After token-1, storing nothing leaves
// token-1 in place, while storing the empty string makes the key read as nothing.
TEST_F(KPXKeychainTest, StoresReadAndResetStringsInBothStores) {
    const Step steps[] = {
        {"never stored", Step::Set, std::nullopt, std::nullopt},
        {"the empty string reads as nothing", Step::Set, "", std::nullopt},
        {"a value", Step::Set, "token-1", "token-1"},
        {"nothing over a value keeps it", Step::Set, std::nullopt, "token-1"},
        {"a new value replaces it", Step::Set, "t\u00f6ken \u20ac 2", "t\u00f6ken \u20ac 2"},
        {"the same value again", Step::Set, "t\u00f6ken \u20ac 2", "t\u00f6ken \u20ac 2"},
        {"the empty string over a value", Step::Set, "", std::nullopt},
        {"a value after the empty one", Step::Set, "token-3", "token-3"},
        {"reset removes it", Step::Reset, std::nullopt, std::nullopt},
        {"reset of a missing key", Step::Reset, std::nullopt, std::nullopt},
        {"stored again after a reset", Step::Set, "token-4", "token-4"},
    };
    // The private pass ends with token-4 stored under the same key with which the shared pass
    // starts, expecting nothing. The table thus also depends on the two stores being apart.
    for (auto store : {KPXKeychain::privateKeychain(), KPXKeychain::sharedKeychain()}) {
        for (const Step& step : steps) {
            if (step.action == Step::Set) {
                // The value comes first and the key second.
                store->setStringForKey(step.value, "Last Device Token");
            } else {
                store->resetValueForKey("Last Device Token");
            }
            EXPECT_EQ(store->stringForKey("Last Device Token"), step.expected) << step.what;
            // A fresh object over the same group reads what the keychain holds, not a cached value.
            EXPECT_EQ(KPXKeychain(store->accessGroup()).stringForKey("Last Device Token"), step.expected) << step.what;
        }
    }
}

TEST_F(KPXKeychainTest, StoresAndKeysAreApart) {
    auto privateStore = KPXKeychain::privateKeychain();
    auto sharedStore = KPXKeychain::sharedKeychain();
    // The private store names no access group, while the shared one must always have one.
    EXPECT_EQ(privateStore->accessGroup(), std::nullopt);
    ASSERT_TRUE(sharedStore->accessGroup().has_value());

    privateStore->setStringForKey("private", "Private Last Device Token");
    sharedStore->setStringForKey("shared", "User ID");
    sharedStore->setStringForKey("mail@example.com", "Profile Email");

    EXPECT_EQ(sharedStore->stringForKey("Private Last Device Token"), std::nullopt);
    EXPECT_EQ(privateStore->stringForKey("User ID"), std::nullopt);
    // The group is part of what identifies an entry, so another group does not see the key.
    EXPECT_EQ(KPXKeychain("another.group").stringForKey("User ID"), std::nullopt);
    EXPECT_EQ(privateStore->stringForKey("Private Last Device Token"), "private");
    EXPECT_EQ(sharedStore->stringForKey("User ID"), "shared");

    // The same key in both stores holds two values, and resetting one leaves the other.
    privateStore->setStringForKey("mine", "Profile Email");
    // Resetting removes the entry from this store alone; the shared store still holds its address
    // under the same key.
    privateStore->resetValueForKey("Profile Email");
    EXPECT_EQ(sharedStore->stringForKey("Profile Email"), "mail@example.com");
    EXPECT_EQ(sharedStore->stringForKey("User ID"), "shared");
}

// Production and Enterprise select a prefix from Info.plist, and no answer counts as Production.
// Other answers are taken as the complete group name. The match is case-sensitive, so production
// in lower case is itself the group.
TEST_F(KPXKeychainTest, HostAnswerSelectsTheSharedGroup) {
    useInfo({{kKPXKeychainProductionTeamPrefixInfoKey, "PROD123456"},
             {kKPXKeychainEnterpriseTeamPrefixInfoKey, "ENTR654321"}});
    const struct {
        Text answer;
        std::string group;
    } cases[] = {
        {"Production", "PROD123456.com.tavex.skyvault"},
        {std::nullopt, "PROD123456.com.tavex.skyvault"},
        {"Enterprise", "ENTR654321.com.tavex.skyvault"},
        {"TEAM000001.com.example.shared", "TEAM000001.com.example.shared"},
        {"production", "production"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KPXKeychain::accessGroupForHostAnswer(c.answer), c.group) << c.answer.value_or("(none)");
        kpx::RegisterHostStrings(std::make_shared<HostNamingGroup>(c.answer));
        // Forgets the shared store made in the previous round; otherwise it would keep that
        // round's group.
        KPXKeychain::resetStoresForTesting();
        EXPECT_EQ(KPXKeychain::sharedKeychain()->accessGroup(), c.group) << c.answer.value_or("(none)");
    }
}

// A later host answer must not move the store, or values written earlier would no longer be found
// under the new group.
TEST_F(KPXKeychainTest, SharedGroupIsFixedAfterFirstUse) {
    kpx::RegisterHostStrings(std::make_shared<HostNamingGroup>("TEAM.first"));
    auto first = KPXKeychain::sharedKeychain();
    first->setStringForKey("guid", "Non-user Identifiable Device GUID");
    kpx::RegisterHostStrings(std::make_shared<HostNamingGroup>("TEAM.second"));
    // The same object comes back although the host now names TEAM.second.
    EXPECT_EQ(KPXKeychain::sharedKeychain(), first);
    EXPECT_EQ(KPXKeychain::sharedKeychain()->accessGroup(), "TEAM.first");
    EXPECT_EQ(KPXKeychain("TEAM.first").stringForKey("Non-user Identifiable Device GUID"), "guid");
}

TEST_F(KPXKeychainTest, WithoutConfiguredPrefixesTheBareGroupIsUsed) {
    // With no prefix configured, the group is used without a prefix and without a leading dot, for
    // both answers.
    useInfo({});
    EXPECT_EQ(KPXKeychain::accessGroupForHostAnswer("Production"), "com.tavex.skyvault");
    EXPECT_EQ(KPXKeychain::accessGroupForHostAnswer("Enterprise"), "com.tavex.skyvault");
}

// A keychain file that cannot be parsed reads as empty, but writes must not treat it as empty:
// replacing it would destroy whatever it held.
TEST_F(KPXKeychainTest, UnreadableKeychainAnswersNothingAndIsNotOverwritten) {
    auto store = KPXKeychain::privateKeychain();
    store->setStringForKey("before", "User ID");
    const std::string file = ns::paths::libraryDirectory() + "/Keychains/application.keychain";
    // The first write must have created this very file; otherwise the garbage below would land
    // where the store does not look.
    ASSERT_TRUE(fs::exists(file));
    const ns::Data garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'l', 'i', 's', 't'};
    ASSERT_TRUE(ns::writeFileAtomically(file, garbage));

    EXPECT_EQ(store->stringForKey("User ID"), std::nullopt);
    // Storing and resetting both return without an error to check, so the file itself has to show
    // that nothing was written.
    store->setStringForKey("after", "User ID");
    store->resetValueForKey("User ID");
    EXPECT_EQ(store->stringForKey("User ID"), std::nullopt);
    // Compares the bytes, so even a rewrite as an empty keychain would be noticed.
    EXPECT_EQ(ns::readFile(file), garbage);
}

}  // namespace
