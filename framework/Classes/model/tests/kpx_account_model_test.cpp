#include "framework/Classes/model/kpx_account_model.h"

#include <gtest/gtest.h>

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
    void SetUp() override {
        KPXKeychain::resetStoresForTesting();
        net::Reachability::setDefaultSourceForTesting(network);
    }
    void TearDown() override {
        net::Reachability::setDefaultSourceForTesting(nullptr);
        KPXKeychain::resetStoresForTesting();
        ns::RunLoop::main().runUntilIdle();
    }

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

    std::shared_ptr<testing_support::FakeReachabilitySource> network =
        std::make_shared<testing_support::FakeReachabilitySource>();
};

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
    const auto account = KPXAccountModel::createWithOptions({});
    for (const auto& c : cases) {
        store(c.privateToken, c.sharedToken);
        EXPECT_EQ(account->checkForSharedSignOut(), c.signedOutElsewhere)
            << c.privateToken.value_or("<none>") << " / " << c.sharedToken.value_or("<none>");
    }
}

TEST_F(KPXAccountModelTest, RefreshRestoresTheAccountOnlyWithADeviceToken) {
    const auto account = KPXAccountModel::createWithOptions({});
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

    account->setAuthenticationState(KPXAccountModel::kSigningIn);
    EXPECT_FALSE(account->refreshFromStorage(true));  // same token: no change, still signed in
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedIn);

    store(std::nullopt, "new token", "user-7");
    EXPECT_TRUE(account->refreshFromStorage(true));
    EXPECT_EQ(account->profileEmail(), std::nullopt);
    EXPECT_EQ(account->getAccountToken(), nullptr);
    EXPECT_EQ(account->serverEndpoint(), std::nullopt);
}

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
    network->set(net::NotReachable);
    const auto account = KPXAccountModel::createWithOptions({});
    EXPECT_EQ(account->networkState(), KPXAccountModel::kNoNetwork);
    for (auto [status, state] : {std::pair{net::ReachableViaWiFi, KPXAccountModel::kWiFi},
                                 std::pair{net::ReachableViaWWAN, KPXAccountModel::kCellular},
                                 std::pair{net::NotReachable, KPXAccountModel::kNoNetwork}}) {
        network->change(status);
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(account->networkState(), state);
        EXPECT_EQ(account->valueForKey("networkState").integerValue(), state);
    }
}

}  // namespace
