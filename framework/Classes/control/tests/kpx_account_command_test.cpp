/*
 * Drives the account commands from sign-in to sign-out against doubles of the identity service,
 * the cloud storage service, the browser and the network's reachability. A command usually returns
 * before its work is done, so a test starts it, runs the main loop with runUntil, settle or drain,
 * and then compares the account model, the keychains, the requests the doubles received and the
 * calls the presenter and file system recorded. The commands find their account through the shared
 * KPXModel, so each test installs its own and TearDown removes it. Most tests call restore first,
 * which loads the account from the keychain.
 */
#include "framework/Classes/control/kpx_account_command.h"

#include <gtest/gtest.h>

#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/model/tests/kpx_account_test_support.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "testing/fake_reachability_source.h"

namespace account_testing {
namespace {

using test_services::CloudStorageProfileService;
using test_services::IdentityService;

// The application's identity-service values.
class AccountHostStrings : public kpx::testing::TestHostStrings {
public:
    std::string modelClientIDForHostApp() const override { return "dorvo-client"; }
    std::string modelClientSecretForHostApp() const override { return "s3cret"; }
};

// Records what the account commands ask of the organizer's file system.
class RecordingFileSystem : public KPXFileSystem {
public:
    // One line per call in the order of arrival, so a single comparison checks both the calls and
    // their sequence.
    Lines calls;
    void setSynchronizingOn(bool on) override { calls.push_back(std::string("sync ") + (on ? "on" : "off")); }
    void setCredentialsAccessTokenServerEndpoint(const std::optional<std::string>& userId,
                                                 const std::shared_ptr<KPXAccountToken>& token,
                                                 const std::optional<std::string>& endpoint) override {
        // An absent value is written as nil and an empty string as two quotes, so a test can tell
        // them apart: the line "credentials '' nil ''" means empty user id, no token, empty
        // endpoint.
        calls.push_back("credentials '" + userId.value_or("nil") + "' " + (token ? "token" : "nil") + " '" +
                        endpoint.value_or("nil") + "'");
    }
    void checkConnectivity() override { calls.push_back("check"); }
};

class AccountCommandTest : public AccountServiceTest {
protected:
    // The order matters: the host strings are registered before the account is created, since the
    // account takes its client id from them, and the shared model is installed last, when its
    // organizer and account are complete.
    void SetUp() override {
        AccountServiceTest::SetUp();
        net::Reachability::setDefaultSourceForTesting(network);
        network->set(net::ReachableViaWiFi);
        kpx::RegisterHostStrings(std::make_shared<AccountHostStrings>());
        account = KPXAccountModel::createWithOptions({});  // with the host's client id
        organizer->setFileSystem(files);
        framework->setOrganizerData(organizer);
        framework->setAccountData(account);
        KPXModel::setInstance(framework);
    }
    // Queued operations and open requests end while the model is still installed and the doubles
    // still answer. Clearing the instance first would let a late operation run without the account
    // it was started for, or spill into the next test.
    void TearDown() override {
        KPXAccountCommand::operationQueue()->waitUntilAllOperationsAreFinished();
        settle();
        runUntil([] { return KPXAccountRequest::pendingRequestCount() == 0; });
        KPXModel::setInstance(nullptr);
        net::Reachability::setDefaultSourceForTesting(nullptr);
        AccountServiceTest::TearDown();
    }
    // The account as the keychain has it at start.
    void restore(std::optional<std::string> deviceToken) {
        // Without a device token nothing is written, so the account starts as one that has to sign
        // in through the page.
        if (deviceToken) KPXKeychain::sharedKeychain()->setStringForKey(deviceToken, kKPXAccountLastDeviceTokenKey);
        account->refreshFromStorage(false);
    }
    // The cast gives null when the account has no service of this type. The tests use the result
    // unchecked, so restore has to come first.
    std::shared_ptr<KPXAccountService> service() const {
        return std::dynamic_pointer_cast<KPXAccountService>(account->accountService());
    }
    std::size_t quotaRequests() {
        std::size_t n = 0;
        // The comparison adds 1 for a matching path and 0 for another.
        for (const auto& r : cloud.server().requests()) n += r.path() == "/profile/quota";
        return n;
    }
    // Lets every queued refresh, retried block and request end.
    void drain() {
        // One pass is not enough: a finished operation can leave a request open, and the answer to
        // it can queue the next operation, as when a refused quota request leads to a token
        // refresh and then to a second quota request. The fixed number of rounds keeps the loop
        // bounded.
        for (int round = 0; round < 4; ++round) {
            KPXAccountCommand::operationQueue()->waitUntilAllOperationsAreFinished();
            runUntil([] { return KPXAccountRequest::pendingRequestCount() == 0 && !TVEXQISClient::hasRequestInFlight(); });
        }
    }

    std::shared_ptr<testing_support::FakeReachabilitySource> network =
        std::make_shared<testing_support::FakeReachabilitySource>();
    std::shared_ptr<RecordingFileSystem> files = std::make_shared<RecordingFileSystem>();
    std::shared_ptr<KPXOrganizerModel> organizer = std::make_shared<KPXOrganizerModel>();
    std::shared_ptr<KPXModel> framework = std::make_shared<KPXModel>();
    // This account is made before SetUp has registered AccountHostStrings, so SetUp replaces it
    // with a new one.
    std::shared_ptr<KPXAccountModel> account = KPXAccountModel::createWithOptions({});
};

// restore is left out on purpose. Neither block may run, not even to report a failure, and the
// state stays signed out.
TEST_F(AccountCommandTest, WithoutAnAccountServiceSignInAndRetryDoNothing) {
    bool called = false;
    KPXAccountCommand::signInWithCompletionBlock([&] { called = true; });
    KPXAccountCommand::retryRequest([&] { called = true; });
    drain();
    EXPECT_FALSE(called);
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedOut);
    // One operation at a time is what makes overlapping sign-ins finish in the order they were
    // asked for; the next test relies on it.
    EXPECT_EQ(KPXAccountCommand::operationQueue()->maxConcurrentOperationCount(), 1);
}

TEST_F(AccountCommandTest, SignInThroughTheScreenThenAgainSilentlyOneAfterTheOther) {
    restore(std::nullopt);
    std::vector<int> finished;
    std::vector<std::int32_t> statesSeen;
    KPXAccountCommand::signInWithCompletionBlock([&] {
        finished.push_back(1);
        // The state is read inside the block, because the promise is that the account is already
        // signed in when the block runs, not merely some time later.
        statesSeen.push_back(account->authenticationState());
    });
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSigningIn);
    // Asked for while the first sign-in is still under way, so it has to wait its turn and can
    // then use the first one's device token.
    KPXAccountCommand::signInWithCompletionBlock([&] {
        finished.push_back(2);
        statesSeen.push_back(account->authenticationState());
    });
    ASSERT_TRUE(runUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(finished, (std::vector<int>{1, 2}));
    EXPECT_EQ(statesSeen, (std::vector<std::int32_t>{KPXAccountModel::kSignedIn, KPXAccountModel::kSignedIn}));
    // The first went through the page, the second used the device token the first brought.
    EXPECT_EQ(browser.openedURLs().size(), 1u);
    // One token request belongs to the page's sign-in and one to the silent sign-in.
    EXPECT_EQ(tokenRequests(), 2u);
    // The sign-in screen comes and goes once; a silent sign-in must add no call here.
    EXPECT_EQ(presenter->calls, (Lines{"start", "show", "hide"}));
    // The device token is kept in two keychains, the shared and the private one, so code that
    // stores or clears it has to treat both.
    EXPECT_EQ(KPXKeychain::sharedKeychain()->stringForKey(kKPXAccountLastDeviceTokenKey), IdentityService::kDeviceToken);
    EXPECT_EQ(KPXKeychain::privateKeychain()->stringForKey(kKPXAccountPrivateLastDeviceTokenKey),
              IdentityService::kDeviceToken);
    EXPECT_EQ(KPXKeychain::sharedKeychain()->stringForKey(kKPXAccountUserIdKey), "u-1");
    EXPECT_EQ(account->profileEmail(), IdentityService::kUserEmail);
    EXPECT_EQ(account->profileName(), IdentityService::kUserName);
    EXPECT_EQ(account->serverEndpoint(), "127.0.0.1");
}

TEST_F(AccountCommandTest, SignOutClearsEverythingInOrderAndSignsOutAtTheService) {
    restore(IdentityService::kDeviceToken);
    // Puts the account into the signed-in state directly, with a known access token that can be
    // recognised in the logout request, instead of going through the page.
    service()->resetAccessTokenRefreshTokenDeviceToken("AT-1", std::nullopt, IdentityService::kDeviceToken);
    account->accountDidAuthenticate(*service(), "u-1", "a@b", std::nullopt, std::nullopt, std::nullopt);
    account->setAuthenticationExpired(true);
    organizer->setFirstSaveWorkflowEnabled(false);
    KPXAccountCommand::signOut();
    // Synchronisation stops before the credentials are emptied, so the file system is not left
    // synchronising without an account.
    EXPECT_EQ(files->calls, (Lines{"sync off", "credentials '' nil ''"}));
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedOut);
    EXPECT_FALSE(account->authenticationExpired());
    EXPECT_EQ(account->userId(), std::nullopt);
    EXPECT_EQ(KPXKeychain::sharedKeychain()->stringForKey(kKPXAccountLastDeviceTokenKey), std::nullopt);
    // Plain signOut leaves this switch as it was; only the second command below turns it on.
    EXPECT_FALSE(organizer->firstSaveWorkflowEnabled());
    // The local state is already cleared when signOut returns, while the logout request needs the
    // loop to run before it can be counted.
    ASSERT_TRUE(settle());
    ASSERT_EQ(identity.requests("/qis/logout/v1").size(), 1u);
    // The request still carries the old access token although the account has been cleared by
    // then, so the token has to be taken before it is wiped.
    EXPECT_EQ(identity.lastForm("/qis/logout/v1").at("access_token"), "AT-1");
    EXPECT_EQ(service()->lastDeviceToken(), std::nullopt);

    // The first-save workflow comes on even when nobody was signed in.
    KPXAccountCommand::signOutAndEnableFirstSaveWorkFlow();
    EXPECT_TRUE(organizer->firstSaveWorkflowEnabled());
    ASSERT_TRUE(settle());
    // The count stays at 1: with no one signed in there is nothing to log out, and no second
    // request is sent.
    EXPECT_EQ(identity.requests("/qis/logout/v1").size(), 1u);
}

TEST_F(AccountCommandTest, SignInFetchTheQuotaThenSignOutEndToEnd) {
    restore(std::nullopt);
    bool signedIn = false;
    KPXAccountCommand::signInWithCompletionBlock([&] { signedIn = true; });
    ASSERT_TRUE(runUntil([&] { return signedIn; }));
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedIn);
    EXPECT_EQ(KPXKeychain::sharedKeychain()->stringForKey(kKPXAccountLastDeviceTokenKey), IdentityService::kDeviceToken);

    KPXAccountCommand::updateAllAccountData();
    // The quota is the figure to wait for; the used and remaining amounts are then expected to be
    // there too.
    ASSERT_TRUE(runUntil([&] { return account->storageQuota() == 2; }));
    // 1.25 and 0.75 are exact in binary, so comparing floats for equality is sound here, and they
    // add up to the quota of 2.
    EXPECT_EQ(account->storageUsed(), 1.25f);
    EXPECT_EQ(account->storageRemaining(), 0.75f);

    KPXAccountCommand::signOutAndEnableFirstSaveWorkFlow();
    ASSERT_TRUE(settle());
    EXPECT_EQ(identity.requests("/qis/logout/v1").size(), 1u);
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedOut);
    // Signing out also resets the storage figures, so the next user does not see those of the last
    // one.
    EXPECT_EQ(account->storageQuota(), 0);
    for (const char* key : {kKPXAccountLastDeviceTokenKey, kKPXAccountUserIdKey, kKPXAccountProfileEmailKey}) {
        EXPECT_EQ(KPXKeychain::sharedKeychain()->stringForKey(key), std::nullopt) << key;
    }
    EXPECT_EQ(KPXKeychain::privateKeychain()->stringForKey(kKPXAccountPrivateLastDeviceTokenKey), std::nullopt);
    EXPECT_TRUE(organizer->firstSaveWorkflowEnabled());
}

TEST_F(AccountCommandTest, CancelSignInSignsOutAndCancelsTheService) {
    restore(std::nullopt);
    // The browser opens the page but does not go on from it, which holds the sign-in half-way
    // until it is cancelled.
    browser.followsPages = false;
    bool finished = false;
    KPXAccountCommand::signInWithCompletionBlock([&] { finished = true; });
    ASSERT_TRUE(runUntil([&] { return !browser.openedURLs().empty(); }));
    KPXAccountCommand::cancelSignIn();
    // The state changes within the cancel call itself, before the waiting operation has ended.
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedOut);
    // The completion block runs after a cancelled sign-in too, so a caller has to look at the
    // state to learn how it ended.
    ASSERT_TRUE(runUntil([&] { return finished; }));
    EXPECT_EQ(account->authenticationState(), KPXAccountModel::kSignedOut);
    EXPECT_EQ(service()->lastAccessToken(), std::nullopt);
}

TEST_F(AccountCommandTest, QuotaFiguresWithOneRefreshAndRetryOnNotAuthenticated) {
    const std::string html401 = CloudStorageProfileService::kUnauthorizedHTML;
    struct Case {
        const char* name;
        std::optional<test_http::Answer> answer;  // none: the double's own (needs the issued token)
        // Requests expected at each service. A token request count of 1 means that the access
        // token was refreshed once.
        std::size_t quotaRequests, tokenRequests;
        float used, remaining, quota;
    };
    // In the first case AT-stale is refused, one refresh fetches a new token and the second quota
    // request succeeds: 2 quota requests, 1 token request. A second refusal ends the attempt, so
    // the command cannot loop. A server error is not about the token and leads to neither a
    // refresh nor a retry.
    const Case cases[] = {
        {"refused once, then fetched with the fresh token", std::nullopt, 2, 1, 1.25f, 0.75f, 2},
        {"refused twice: stop", test_http::Answer::text(401, html401, {{"Content-Type", "text/html"}}), 2, 1, 9, 9, 9},
        {"a missing key is 0",
         test_http::Answer::text(200, "{\"storage_used\": 3, \"storage_remaining\": 1}",
                                 {{"Content-Type", "application/json"}}),
         1, 0, 3, 1, 0},
        {"a server error: no retry", test_http::Answer::text(500, "<html>oops</html>", {{"Content-Type", "text/html"}}),
         1, 0, 9, 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New doubles for each case start the request counts at zero and make the first issued
        // token the accessToken(1) that the cloud double accepts.
        IdentityService freshIdentity;
        CloudStorageProfileService freshCloud{IdentityService::accessToken(1), kClientID};
        // Written before the model is created, so that the model's service talks to this case's
        // doubles.
        writeInfo(freshIdentity.environment(), freshCloud.baseURL());
        if (c.answer) freshCloud.setAnswer("/profile/quota", *c.answer);
        auto model = KPXAccountModel::createWithOptions({});
        framework->setAccountData(model);
        KPXKeychain::sharedKeychain()->setStringForKey(IdentityService::kDeviceToken, kKPXAccountLastDeviceTokenKey);
        model->refreshFromStorage(false);
        auto accountService = std::dynamic_pointer_cast<KPXAccountService>(model->accountService());
        // The access token is one the cloud double refuses, while the device token is good, which
        // is what makes the refresh possible.
        accountService->resetAccessTokenRefreshTokenDeviceToken("AT-stale", std::nullopt, IdentityService::kDeviceToken);
        // The 9s mark figures that were not touched: a failed fetch must leave them, while a
        // fetched answer without a quota must turn that 9 into 0.
        model->setStorageUsed(9);
        model->setStorageRemaining(9);
        model->setStorageQuota(9);
        KPXAccountCommand::updateAllAccountData();
        drain();
        std::size_t quota = 0;
        for (const auto& r : freshCloud.server().requests()) quota += r.path() == "/profile/quota";
        EXPECT_EQ(quota, c.quotaRequests);
        EXPECT_EQ(freshIdentity.requests("/qis/token").size(), c.tokenRequests);
        EXPECT_EQ(model->storageUsed(), c.used);
        EXPECT_EQ(model->storageRemaining(), c.remaining);
        EXPECT_EQ(model->storageQuota(), c.quota);
    }
}

TEST_F(AccountCommandTest, NothingIsFetchedUnlessSignedIn) {
    restore(IdentityService::kDeviceToken);
    // The access token is one the cloud double would accept, so only the account's state can be
    // what holds the requests back.
    service()->resetAccessTokenRefreshTokenDeviceToken(IdentityService::accessToken(1), std::nullopt,
                                                       IdentityService::kDeviceToken);
    for (auto state : {KPXAccountModel::kSignedOut, KPXAccountModel::kSigningIn}) {
        account->setAuthenticationState(state);
        KPXAccountCommand::updateAllAccountData();
        KPXAccountCommand::updateAccountQuotaData();
    }
    drain();
    EXPECT_EQ(quotaRequests(), 0u);
}

TEST_F(AccountCommandTest, TheExpiredAlertOnlyWhenExpiredWhileSignedIn) {
    restore(IdentityService::kDeviceToken);
    struct Case {
        std::int32_t state;
        bool expired;
        bool shown;
    };
    // Both conditions are needed, and the last case is the only one that meets both. Showing the
    // alert moves the account to signing in, while the expired flag stays set.
    for (const Case c : {Case{KPXAccountModel::kSignedIn, false, false}, Case{KPXAccountModel::kSigningIn, true, false},
                         Case{KPXAccountModel::kSignedOut, true, false}, Case{KPXAccountModel::kSignedIn, true, true}}) {
        // The cases share one presenter, so calls from the case before would otherwise be counted
        // again.
        presenter->calls.clear();
        account->setAuthenticationState(c.state);
        account->setAuthenticationExpired(c.expired);
        KPXAccountCommand::showAuthenticationExpiredAlert();
        EXPECT_EQ(presenter->calls, c.shown ? Lines{"expired alert"} : Lines{}) << c.state << c.expired;
        EXPECT_EQ(account->authenticationState(), c.shown ? KPXAccountModel::kSigningIn : c.state);
        EXPECT_EQ(account->authenticationExpired(), c.expired);
    }
}

TEST_F(AccountCommandTest, CheckConnectivityAsksTheFileSystem) {
    KPXAccountCommand::checkConnectivity();
    // Compared without running the loop: the command reaches the file system before it returns.
    EXPECT_EQ(files->calls, Lines{"check"});
}

}  // namespace
}  // namespace account_testing
