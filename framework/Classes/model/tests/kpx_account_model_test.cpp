/*
 * Tests how the account model combines the stored keychain values, its creation options, the
 * reports of its account service and the network status. Each test puts values into the keychains
 * or the fake reachability source, creates a model, and then refreshes it or calls its service
 * callbacks directly. Results are read from the model's accessors and, where the model writes,
 * from the keychains. The stores and the default reachability source are shared by the whole
 * process, so the fixture resets them around each test.
 */
#include "framework/Classes/model/kpx_account_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "framework/Classes/services/kpx_keychain.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "platform/foundation/run_loop.h"
#include "testing/fake_reachability_source.h"

namespace {

using Text = std::optional<std::string>;

class KPXAccountModelTest : public ::testing::Test {
protected:
    // The fake source has to be the default before a test creates its model, which is why it is
    // installed here and not in the tests.
    void SetUp() override {
        KPXKeychain::resetStoresForTesting();
        net::Reachability::setDefaultSourceForTesting(network);
    }
    void TearDown() override {
        net::Reachability::setDefaultSourceForTesting(nullptr);
        KPXKeychain::resetStoresForTesting();
        // Runs whatever a test left queued on the main run loop, so that it cannot run in the
        // middle of the next test.
        ns::RunLoop::main().runUntilIdle();
    }

    // Sets all four account entries at once: a value left out is erased, not kept. A later call
    // without an e-mail therefore removes the one stored before, and no case inherits entries from
    // the case before it.
    static void store(const Text& privateToken, const Text& sharedToken, const Text& userId = std::nullopt,
                      const Text& email = std::nullopt) {
        const auto shared = KPXKeychain::sharedKeychain();
        for (const auto& [key, value] : {std::pair{kKPXAccountLastDeviceTokenKey, sharedToken},
                                         std::pair{kKPXAccountUserIdKey, userId},
                                         std::pair{kKPXAccountProfileEmailKey, email}}) {
            if (value) shared->setStringForKey(value, key); else shared->resetValueForKey(key);
        }
        if (privateToken)
            KPXKeychain::privateKeychain()->setStringForKey(privateToken, kKPXAccountPrivateLastDeviceTokenKey);
        else
            KPXKeychain::privateKeychain()->resetValueForKey(kKPXAccountPrivateLastDeviceTokenKey);
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with its own
    // source.
    std::shared_ptr<testing_support::FakeReachabilitySource> network =
        std::make_shared<testing_support::FakeReachabilitySource>();
};

// A sign-out elsewhere shows as a private token whose shared counterpart is gone. A different
// shared token does not count as one, and neither does a missing private token.
TEST_F(KPXAccountModelTest, SharedSignOutTable) {
    struct Case {
        Text privateToken, sharedToken;
        bool signedOutElsewhere;
    };
    const Case cases[] = {
        {"t", std::nullopt, true},
        {"t", "t", false},
        {"t", "other", false},
        {std::nullopt, "t", false},
        {std::nullopt, std::nullopt, false},
        {"", std::nullopt, false},  // an empty stored string is no token
    };
    // One model serves all rows, so the answer has to follow the keychains as they are at each
    // call and not as they were at creation.
    const auto account = KPXAccountModel::createWithOptions({});
    for (const auto& c : cases) {
        store(c.privateToken, c.sharedToken);
        EXPECT_EQ(account->checkForSharedSignOut(), c.signedOutElsewhere)
            << c.privateToken.value_or("<none>") << " / " << c.sharedToken.value_or("<none>");
    }
}

TEST_F(KPXAccountModelTest, RefreshRestoresTheAccountOnlyWithADeviceToken) {
    const auto account = KPXAccountModel::createWithOptions({});
    // A user id and an e-mail without a device token: the refresh must leave both unset in the
    // model although they are stored.
    store(std::nullopt, std::nullopt, "user-7", "user@example.com");
    EXPECT_TRUE(account->refreshFromStorage(false));  // the first refresh sets the account up
    EXPECT_EQ(account->userId(), std::nullopt);
    EXPECT_EQ(account->profileEmail(), std::nullopt);
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedOut);

    store(std::nullopt, "token", "user-7", "user@example.com");
    EXPECT_TRUE(account->refreshFromStorage(true));
    EXPECT_EQ(account->userId(), "user-7");
    EXPECT_EQ(account->profileEmail(), "user@example.com");
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedIn);

    // Moves the state away from signed in, so that the next refresh has something to restore. Its
    // false result speaks of the account data, not of the state, which does go back.
    account->setAuthenticationState(KPXAccountModel::kSigningIn);
    EXPECT_FALSE(account->refreshFromStorage(true));  // same token: no change, still signed in
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedIn);

    // The e-mail is left out here and so erased from the keychain; the refresh has to drop the
    // model's old address instead of keeping it.
    store(std::nullopt, "new token", "user-7");
    EXPECT_TRUE(account->refreshFromStorage(true));
    EXPECT_EQ(account->profileEmail(), std::nullopt);
    ASSERT_NE(account->getAccountToken(), nullptr);
    // Both results are alive while they are compared, so the second cannot simply have reused the
    // first one's address.
    EXPECT_NE(account->getAccountToken(), account->getAccountToken());  // a new one each time
    EXPECT_EQ(account->accountService()->lastDeviceToken(), "new token");
    EXPECT_EQ(account->serverEndpoint(), std::nullopt);  // no cloud-storage address configured
}

// The model is never refreshed here: the service, and with it the account token, is expected only
// after a refresh.
TEST_F(KPXAccountModelTest, NoServiceNoToken) {
    const auto account = KPXAccountModel::createWithOptions({});
    EXPECT_EQ(account->getAccountToken(), nullptr);
    EXPECT_EQ(account->accountService(), nullptr);
}

TEST_F(KPXAccountModelTest, TheExpiredTestAccountComesFromTheOptions) {
    // A complete stored account is present, so the expectations below show that the values from
    // the options win over the keychain.
    store(std::nullopt, "stored", "user-7", "user@example.com");
    const auto account = KPXAccountModel::createWithOptions({{kKPXModelDebugUseAccountExpiredTokens, true},
                                                             {kKPXModelDebugExpiredUserId, "expired-user"},
                                                             {kKPXModelDebugExpiredEmail, "old@example.com"},
                                                             {kKPXModelDebugExpiredDeviceToken, "a.b.c"}});
    EXPECT_TRUE(account->refreshFromStorage(false));
    EXPECT_EQ(account->userId(), "expired-user");
    EXPECT_EQ(account->profileEmail(), "old@example.com");
    EXPECT_EQ(account->accountService()->lastDeviceToken(), "a.b.c");
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedIn);

    // Without the values in the options there is no account at all: the program holds none of its own.
    const auto bare = KPXAccountModel::createWithOptions({{kKPXModelDebugUseAccountExpiredTokens, true}});
    // The stored account is still in the keychain at this point, so a signed-out result also shows
    // that the model does not fall back to it.
    bare->refreshFromStorage(false);
    EXPECT_EQ(bare->userId(), std::nullopt);
    EXPECT_EQ(bare->authenticationState(), KPXAccountModel::kSignedOut);
}

// Drives the model through the service's callbacks as a table. An expiry report leaves the state
// alone and sets the flag only while signed in; a failed authentication also ends a sign-in under
// way.
TEST_F(KPXAccountModelTest, ServiceReportsMoveTheStates) {
    const auto account = KPXAccountModel::createWithOptions({});
    // The private token is left out, so the one found in the private keychain further down must
    // have been written by the model.
    store(std::nullopt, "token", "user-7", "user@example.com");
    account->refreshFromStorage(false);
    auto& service = *account->accountService();
    // The state before is set for each step, but the expired flag carries over from the step
    // before, so the order of rows matters. For instance, "expired again" raises the flag only so
    // that "signed in" can be seen to clear it.
    struct Step {
        const char* name;
        std::int32_t stateBefore;
        std::function<void()> report;
        std::int32_t state;
        bool expired;
    };
    const Step steps[] = {
        {"expiry while signing in", KPXAccountModel::kSigningIn, [&] { account->deviceTokenDidExpire(service); },
         KPXAccountModel::kSigningIn, false},
        {"expiry while signed out", KPXAccountModel::kSignedOut, [&] { account->deviceTokenDidExpire(service); },
         KPXAccountModel::kSignedOut, false},
        {"expiry while signed in", KPXAccountModel::kSignedIn, [&] { account->deviceTokenDidExpire(service); },
         KPXAccountModel::kSignedIn, true},
        {"failure while signed in", KPXAccountModel::kSignedIn, [&] { account->accountDidFailToAuthenticate(service); },
         KPXAccountModel::kSignedIn, true},
        {"failure while signing in", KPXAccountModel::kSigningIn,
         [&] { account->accountDidFailToAuthenticate(service); }, KPXAccountModel::kSignedOut, true},
        {"a new device token", KPXAccountModel::kSignedIn, [&] { account->accountDidReceiveDeviceToken(service); },
         KPXAccountModel::kSignedIn, false},
        {"expired again", KPXAccountModel::kSignedIn, [&] { account->deviceTokenDidExpire(service); },
         KPXAccountModel::kSignedIn, true},
        {"signed in", KPXAccountModel::kSigningIn,
         [&] { account->accountDidAuthenticate(service, "user-8", std::nullopt, "Ada", "A", "L"); },
         KPXAccountModel::kSignedIn, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Setting the state by hand must not touch the flag: "failure while signed in" starts with
        // it already raised by the row above.
        account->setAuthenticationState(step.stateBefore);
        step.report();
        EXPECT_EQ(account->authenticationState(), step.state);
        EXPECT_EQ(account->authenticationExpired(), step.expired);
    }
    // A nil e-mail kept the old one, and the keychain holds the signed-in account.
    EXPECT_EQ(account->userId(), "user-8");
    EXPECT_EQ(account->profileEmail(), "user@example.com");
    EXPECT_EQ(account->profileName(), "Ada");
    EXPECT_EQ(KPXKeychain::sharedKeychain()->stringForKey(kKPXAccountUserIdKey), "user-8");
    EXPECT_EQ(KPXKeychain::sharedKeychain()->stringForKey(kKPXAccountLastDeviceTokenKey), "token");
    EXPECT_EQ(KPXKeychain::privateKeychain()->stringForKey(kKPXAccountPrivateLastDeviceTokenKey), "token");

    // Gives the flag and the quota values other than their cleared ones, so that the checks after
    // deauthentication can tell a reset from a value never set.
    account->setAuthenticationExpired(true);
    account->setStorageQuota(5);
    account->accountDidDeauthenticate(service);
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedOut);
    EXPECT_FALSE(account->authenticationExpired());
    EXPECT_EQ(account->userId(), std::nullopt);
    EXPECT_EQ(account->profileName(), std::nullopt);
    EXPECT_EQ(account->storageQuota(), 0);
    for (const char* key : {kKPXAccountLastDeviceTokenKey, kKPXAccountUserIdKey, kKPXAccountProfileEmailKey}) {
        EXPECT_EQ(KPXKeychain::sharedKeychain()->stringForKey(key), std::nullopt) << key;
    }
    EXPECT_EQ(KPXKeychain::privateKeychain()->stringForKey(kKPXAccountPrivateLastDeviceTokenKey), std::nullopt);
    // Signing out here clears the private token together with the shared one. A private token left
    // behind would match the first row of the sign-out table and be reported as a sign-out
    // elsewhere.
    EXPECT_FALSE(account->checkForSharedSignOut());
    EXPECT_NE(account->accountService(), nullptr);  // the service stays
}

// With the ignore option on, a refresh passing false skips the stored account, while one passing
// true still restores it from the same keychain entries.
TEST_F(KPXAccountModelTest, IgnoringTheStoredAccountAppliesAtStartOnly) {
    store(std::nullopt, "token", "user-7");
    const auto account = KPXAccountModel::createWithOptions({{kKPXModelDebugIgnoreAccountDeviceToken, true}});
    EXPECT_TRUE(account->debugIgnoreDeviceToken());
    EXPECT_FALSE(account->debugUseExpiredTokens());
    account->refreshFromStorage(false);
    EXPECT_EQ(account->userId(), std::nullopt);
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedOut);
    EXPECT_TRUE(account->refreshFromStorage(true));
    EXPECT_EQ(account->userId(), "user-7");
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedIn);
}

TEST_F(KPXAccountModelTest, NetworkStateFollowsReachability) {
    // Set before the model exists: the first expectation runs without the run loop, so the model
    // must take its starting state from the source at creation.
    network->set(net::NotReachable);
    const auto account = KPXAccountModel::createWithOptions({});
    EXPECT_EQ(account->networkState(), KPXAccountModel::kNoNetwork);
    for (auto [status, state] : {std::pair{net::ReachableViaWiFi, KPXAccountModel::kWiFi},
                                 std::pair{net::ReachableViaWWAN, KPXAccountModel::kCellular},
                                 std::pair{net::NotReachable, KPXAccountModel::kNoNetwork}}) {
        network->change(status);
        // The change is given a turn of the main run loop to reach the model before the state is
        // read.
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(account->networkState(), state);
        // The same number has to come back through key-value access, by the property's name.
        EXPECT_EQ(account->valueForKey("networkState").integerValue(), state);
    }
    // The loop above ends without a network. Moving to Wi-Fi first makes the last check
    // meaningful: an unknown status treated as no network would show up as a change.
    network->set(net::ReachableViaWiFi);
    ns::RunLoop::main().runUntilIdle();
    network->set(static_cast<net::NetworkStatus>(7));  // no such status: ignored
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(account->networkState(), KPXAccountModel::kWiFi);
}

}  // namespace
