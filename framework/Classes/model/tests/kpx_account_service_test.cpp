/*
 * Runs a KPXAccountService against loopback identity and cloud servers and checks what callers,
 * the delegate, the presenter and the servers see of each attempt. The usual path is
 * makeService(), a Worker blocked in refresh() on its own thread, runUntil() turning the main loop
 * on the test thread until the worker is done, and then the expectations. Server replies, the
 * browser and the presenter are scripted before the attempt starts, because they decide whether it
 * ends silently, through the screen, or not at all. The later tests reach the same service through
 * KPXAccountServiceToken, whose callers pass a block instead of waiting.
 */
#include "framework/Classes/model/kpx_account_service.h"

#include <gtest/gtest.h>

#include "framework/Classes/model/kpx_account_service_token.h"
#include "framework/Classes/model/tests/kpx_account_test_support.h"
#include "testing/http_server/loopback_http_server.h"
#include "testing/thread_gate.h"

namespace account_testing {
namespace {

using test_services::IdentityService;

// A token endpoint that takes the request and never answers.
test_http::Answer SilentAnswer() {
    test_http::Answer answer;
    // Keeps an attempt in flight for as long as a test needs, so that it can be joined, cancelled,
    // signed out of or superseded before a reply arrives.
    answer.silent = true;
    return answer;
}

TEST(GetQisLocale, MapsLanguagesToTheServiceLocales) {
    // The rows cover more than plain pairs: "pt-PT" still gives the Brazilian locale, "ar" and
    // "he" give English with a regional country, "en-GB" keeps its region, and languages without a
    // locale of their own, such as "el", fall back to en_US, as does a missing language.
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {"en", "en_US"},    {"ja", "ja_JP"},      {"fr", "fr_FR"},      {"pt", "pt_BR"}, {"pt-PT", "pt_BR"},
        {"ar", "en_AE"},    {"he", "en_IL"},      {"zh-Hans", "zh_CN"}, {"zh-Hant", "zh_TW"}, {"en-GB", "en_GB"},
        {"el", "en_US"},    {"ca", "en_US"},      {"vi", "en_US"},      {"en-US", "en_US"}, {"EN", "en_US"},
        {std::nullopt, "en_US"},
    };
    for (const auto& [language, locale] : cases) EXPECT_EQ(GetQisLocale(language), locale) << language.value_or("nil");
}

TEST_F(AccountServiceTest, TheSignInPageAsksForTheUsersLocaleAndADeviceToken) {
    // The browser records the page but does not go on to sign in, so the attempt stays open until
    // it is cancelled below.
    browser.followsPages = false;
    auto service = makeService();
    // True says only that the attempt has started; the page is opened while the main loop turns,
    // hence the wait that follows.
    EXPECT_TRUE(service->authenticateWithUI());
    ASSERT_TRUE(runUntil([&] { return !browser.openedURLs().empty(); }));
    const std::string page = browser.openedURLs()[0];
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: the result is 0 or npos.
    EXPECT_EQ(page.rfind(identity.environment() + "/authorize?", 0), 0u) << page;
    // The device values are the ones makeService() passes in. The commas between the scopes must
    // arrive percent-encoded, as %2C.
    for (const char* part : {"response_type=device", "locale=en_US", "device_id=guid-1", "device_name=Desk",
                             "scope=openid%2Cfennix_sdk%2CTavexID", "client_id=dorvo-client"}) {
        EXPECT_NE(page.find(part), std::string::npos) << part;
    }
    // The page address is handed to a browser, so the client secret must not be part of it.
    EXPECT_EQ(page.find(kSecret), std::string::npos);
    service->cancelViewControllerAuthentication();
    // The hide comes from the cancel; without it the list would end at "show".
    EXPECT_EQ(presenter->calls, (Lines{"start", "show", "hide"}));
}

// Workers wait in refresh() while the test turns the main loop, so a wait on the main thread
// itself would stop the loop that the attempt depends on. The call therefore returns false even
// with a device token at hand and the screen allowed.
TEST_F(AccountServiceTest, RefreshOnTheMainThreadAnswersNoAndStartsNothing) {
    auto service = makeService(IdentityService::kDeviceToken);
    EXPECT_FALSE(service->refresh(true));
    // kSucceeded is also the state of a service that has not attempted anything yet.
    EXPECT_EQ(service->accountState(), KPXAccountService::kSucceeded);
    // Turning the loop gives any work queued by the call a chance to show up before the counts are
    // checked.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(tokenRequests(), 0u);
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(AccountServiceTest, TwoWorkersShareOneAttemptAndOneAnswer) {
    auto service = makeService(IdentityService::kDeviceToken);
    // The first worker's attempt waits for its token reply until the second has joined it.
    ThreadGate reply;
    identity.server().setHandler([&](const test_http::RecordedRequest&) {
        reply.wait();
        return test_http::Answer::text(200, "{\"access_token\": \"AT-9\", \"userId\": \"u-9\"}",
                                       {{"Content-Type", "application/json"}});
    });
    Worker first([&] { return service->refresh(false); });
    // One request at the server proves that the first attempt is under way, so the second worker
    // can only join it.
    ASSERT_TRUE(runUntil([&] { return identity.server().requests().size() == 1; }));
    Worker second([&] { return service->refresh(false); });
    // Both workers must be waiting before the gate opens. Otherwise the attempt could end first
    // and the second worker would start its own, giving two requests.
    ASSERT_TRUE(runUntil([&] { return service->waitingWorkers() == 2; }));
    reply.open();
    ASSERT_TRUE(runUntil([&] { return first.done() && second.done(); }));
    EXPECT_TRUE(first.answer());
    EXPECT_TRUE(second.answer());
    EXPECT_EQ(identity.server().requests().size(), 1u);
    EXPECT_EQ(service->lastAccessToken(), "AT-9");
    // Two workers, but one line: the delegate hears about the attempt, not about its waiters. The
    // four values the reply leaves out read as nil.
    EXPECT_EQ(delegate->calls, Lines{"authenticated u-9 nil nil nil nil"});
}

TEST_F(AccountServiceTest, WorkersWakeWithTheSignInsOutcome) {
    // One row per way a silent attempt can end. A refused device token costs one request and is
    // reported as "failed" and then "expired"; with no device token nothing is sent, and as
    // nothing can expire the delegate hears "failed" alone. A reply without a token counts as a
    // refusal.
    struct Case {
        const char* name;
        std::optional<std::string> deviceToken;
        IdentityService::TokenReply reply;
        bool answer;
        int state;
        Lines delegateCalls;
        std::size_t requests;
    };
    const Case cases[] = {
        {"device token accepted", IdentityService::kDeviceToken, IdentityService::TokenReply::Success, true,
         KPXAccountService::kSucceeded, {"authenticated u-1 ada@example.com Ada Lovelace nil nil"}, 1},
        {"device token refused", IdentityService::kDeviceToken, IdentityService::TokenReply::Error, false,
         KPXAccountService::kFailed, {"failed", "expired"}, 1},
        {"reply without a token", IdentityService::kDeviceToken, IdentityService::TokenReply::Neither, false,
         KPXAccountService::kFailed, {"failed", "expired"}, 1},
        {"no device token", std::nullopt, IdentityService::TokenReply::Success, false, KPXAccountService::kFailed,
         {"failed"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row starts the request count at zero. Info.plist is rewritten
        // before the service is made, so that the service finds this server and not the fixture's.
        IdentityService fresh;
        writeInfo(fresh.environment(), cloud.baseURL());
        fresh.setTokenReplies({c.reply});
        delegate->calls.clear();
        auto service = makeService(c.deviceToken);
        // Declared after the service, the worker is destroyed before it, so its thread is joined
        // while the service it calls still exists, even when an assertion leaves the test early.
        Worker worker([&] { return service->refresh(false); });
        ASSERT_TRUE(runUntil([&] { return worker.done(); }));
        EXPECT_EQ(worker.answer(), c.answer);
        EXPECT_EQ(service->accountState(), c.state);
        EXPECT_EQ(delegate->calls, c.delegateCalls);
        EXPECT_EQ(fresh.requests("/qis/token").size(), c.requests);
        // Being authenticated follows the answer in all four rows, so a failed attempt leaves no
        // usable token behind.
        EXPECT_EQ(service->isAuthenticated(), c.answer);
        EXPECT_TRUE(presenter->calls.empty());  // never allowed the screen
    }
}

TEST_F(AccountServiceTest, WithoutAConfiguredServiceAnAttemptFailsAtOnceAndSendsNothing) {
    // Empty addresses leave both entries out of Info.plist altogether.
    writeInfo("", "");
    auto service = makeService(IdentityService::kDeviceToken);
    // The screen is allowed here, which shows that a missing address stops the attempt before the
    // silent way and the screen alike.
    Worker worker([&] { return service->refresh(true); });
    ASSERT_TRUE(runUntil([&] { return worker.done(); }));
    EXPECT_FALSE(worker.answer());
    EXPECT_EQ(service->accountState(), KPXAccountService::kFailed);
    EXPECT_TRUE(identity.server().requests().empty());
    EXPECT_EQ(presenter->calls, Lines{"hide"});  // the screen never came
    EXPECT_EQ(delegate->calls, Lines{"failed"});
    EXPECT_EQ(service->baseURL(), "");
}

TEST_F(AccountServiceTest, SigningInThroughTheScreenStoresTheDeviceTokenAndSignsIn) {
    // Without a device token there is nothing to try silently, so the attempt goes straight to the
    // screen, where the browser signs in with the values typed in SetUp().
    auto service = makeService();
    Worker worker([&] { return service->refresh(true); });
    ASSERT_TRUE(runUntil([&] { return worker.done(); }));
    EXPECT_TRUE(worker.answer());
    EXPECT_EQ(presenter->calls, (Lines{"start", "show", "hide"}));
    EXPECT_EQ(presenter->webView, service->webView());
    EXPECT_FALSE(service->webView()->isHidden());
    // The order matters: the screen yields a device token first, and that token is then exchanged
    // for the access token that completes the sign-in.
    EXPECT_EQ(delegate->calls, (Lines{"device token", "authenticated u-1 ada@example.com Ada Lovelace nil nil"}));
    EXPECT_EQ(service->lastDeviceToken(), IdentityService::kDeviceToken);
    EXPECT_EQ(service->lastAccessToken(), IdentityService::accessToken(1));
    EXPECT_EQ(service->lastRefreshToken(), std::nullopt);  // a first token keeps the refresh token it had
    // The phase has to return to kNoAttempt, or a later attempt would be taken for a second one
    // running at the same time.
    EXPECT_EQ(service->authentificationPhase(), KPXAccountService::kNoAttempt);
}

// Traced through the reply: the empty userId and name become nil, the email and first name pass
// unchanged, and last_name, being the number 7 and not a string, becomes nil as well.
TEST_F(AccountServiceTest, EmptySessionValuesReachTheDelegateAsNil) {
    identity.server().route("/qis/token",
                            test_http::Answer::text(200,
                                                    "{\"access_token\": \"AT-1\", \"userId\": \"\", \"email\": \"e@x\", "
                                                    "\"name\": \"\", \"first_name\": \"Ada\", \"last_name\": 7}",
                                                    {{"Content-Type", "application/json"}}));
    auto service = makeService(IdentityService::kDeviceToken);
    Worker worker([&] { return service->refresh(false); });
    ASSERT_TRUE(runUntil([&] { return worker.done(); }));
    EXPECT_TRUE(worker.answer());
    EXPECT_EQ(delegate->calls, Lines{"authenticated nil e@x nil Ada nil"});
}

TEST_F(AccountServiceTest, AFailedSilentAttemptFallsBackToTheScreenOnlyWhenAllowed) {
    // The screen's page fails to load: the server alert, which says why, then the screen goes.
    browser.available = false;
    // The refused device token ends the silent part; only because refresh(true) allows the screen
    // does the attempt carry on there.
    identity.setTokenReplies({IdentityService::TokenReply::Error});
    auto service = makeService(IdentityService::kDeviceToken);
    Worker worker([&] { return service->refresh(true); });
    ASSERT_TRUE(runUntil([&] { return worker.done(); }));
    EXPECT_FALSE(worker.answer());
    // There is no "show", because the page never loaded.
    EXPECT_EQ(presenter->calls, (Lines{"start", "server alert: The desktop's browser could not be opened.", "hide"}));
    // "expired" comes when the device token is refused, "failed" only once the screen has failed
    // too. Without the fallback the order is the other way round.
    EXPECT_EQ(delegate->calls, (Lines{"expired", "failed"}));
    EXPECT_EQ(service->accountState(), KPXAccountService::kFailed);
    // The permission to use the screen belongs to one attempt and must not leak into the next.
    EXPECT_FALSE(service->refreshMayUseUI());
}

TEST_F(AccountServiceTest, APresenterThatCannotShowTheScreenFailsTheAttempt) {
    // The presenter refuses at the start, so the browser is never asked for a page; the service
    // still calls hide to clear up.
    presenter->startAnswer = false;
    auto service = makeService();
    Worker worker([&] { return service->refresh(true); });
    ASSERT_TRUE(runUntil([&] { return worker.done(); }));
    EXPECT_FALSE(worker.answer());
    EXPECT_EQ(presenter->calls, (Lines{"start", "hide"}));
    EXPECT_EQ(delegate->calls, Lines{"failed"});
    EXPECT_TRUE(browser.openedURLs().empty());
    // No presenter at all is the same.
    KPXAuthenticationPresenter::setInstance(nullptr);
    Worker again([&] { return service->refresh(true); });
    ASSERT_TRUE(runUntil([&] { return again.done(); }));
    EXPECT_FALSE(again.answer());
}

TEST_F(AccountServiceTest, ACancelledSignInWakesWorkersWithNo) {
    browser.followsPages = false;
    auto service = makeService();
    Worker worker([&] { return service->refresh(true); });
    ASSERT_TRUE(runUntil([&] { return !browser.openedURLs().empty(); }));
    // Puts a token in place during the attempt, so that the check below shows the cancel clearing
    // it and not merely finding none.
    service->setCurrentDeviceToken("stale");
    service->cancelViewControllerAuthentication();
    ASSERT_TRUE(runUntil([&] { return worker.done(); }));
    EXPECT_FALSE(worker.answer());
    // A cancel is treated as a completed sign-out: the state is kSucceeded and the delegate hears
    // "deauthenticated", while the waiting worker still gets false because there is no token.
    EXPECT_EQ(service->accountState(), KPXAccountService::kSucceeded);
    EXPECT_EQ(service->lastDeviceToken(), std::nullopt);
    EXPECT_EQ(service->lastAccessToken(), std::nullopt);
    EXPECT_EQ(delegate->calls, Lines{"deauthenticated"});
    EXPECT_EQ(presenter->calls, (Lines{"start", "show", "hide"}));
    // The web view must stop listening, or a late answer from the page could still reach an
    // attempt that has ended.
    EXPECT_FALSE(service->webView()->isListening());
}

// The permission is the OR of all callers that share the attempt: true joined by false stays true,
// and false joined by true becomes true. Both rows must therefore end with the screen being tried.
TEST_F(AccountServiceTest, AJoiningRefreshWidensTheAttemptButNeverNarrowsIt) {
    struct Case {
        const char* name;
        // The permission passed by the worker that starts the attempt, then by the one that joins
        // it.
        bool first, second;
    };
    for (const Case c : {Case{"NO joining YES", true, false}, Case{"YES joining NO", false, true}}) {
        SCOPED_TRACE(c.name);
        IdentityService fresh;
        writeInfo(fresh.environment(), cloud.baseURL());
        fresh.server().route("/qis/token", SilentAnswer());
        presenter->calls.clear();
        // A refusing presenter leaves "start" and "hide" as proof that the screen was tried, and
        // ends the attempt without a browser.
        presenter->startAnswer = false;
        auto service = makeService(IdentityService::kDeviceToken);
        Worker first([&] { return service->refresh(c.first); });
        // The second worker may start only when the first one's request is at the server, or the
        // two could swap roles.
        ASSERT_TRUE(runUntil([&] { return fresh.requests("/qis/token").size() == 1; }));
        Worker second([&] { return service->refresh(c.second); });
        ASSERT_TRUE(runUntil([&] { return service->waitingWorkers() == 2; }));
        EXPECT_TRUE(service->refreshMayUseUI());
        // Another client's request takes the hung one's place: the silent attempt fails and falls back.
        auto other = TVEXQISClient::makeWithGrant(
            std::make_shared<TVEXResourceOwnerCredentialsGrant>("x", "y", "ada", "pw", "", "openid"),
            fresh.environment());
        other->getAccessToken();
        ASSERT_TRUE(runUntil([&] { return first.done() && second.done(); }));
        EXPECT_FALSE(first.answer());
        EXPECT_FALSE(second.answer());
        EXPECT_EQ(presenter->calls, (Lines{"start", "hide"}));
        // The other client's request hangs at the same silent endpoint. It is dropped here, before
        // the server of this round goes away.
        TVEXQISClient::disposeRequest();
    }
}

// Requests of different clients share one place, so a newer one ends the older. With the screen
// not allowed there is no fallback, and the worker must be woken with false instead of waiting for
// a reply that will not come.
TEST_F(AccountServiceTest, ASupersededRequestEndsItsAttemptAsAFailure) {
    identity.server().route("/qis/token", SilentAnswer());
    auto service = makeService(IdentityService::kDeviceToken);
    Worker worker([&] { return service->refresh(false); });
    ASSERT_TRUE(runUntil([&] { return tokenRequests() == 1; }));
    auto other = TVEXQISClient::makeWithGrant(
        std::make_shared<TVEXResourceOwnerCredentialsGrant>("x", "y", "ada", "pw", "", "openid"), identity.environment());
    other->getAccessToken();
    ASSERT_TRUE(runUntil([&] { return worker.done(); }));
    EXPECT_FALSE(worker.answer());
    EXPECT_EQ(service->accountState(), KPXAccountService::kFailed);
    // There is no "expired": the device token was never refused, only its request was displaced.
    EXPECT_EQ(delegate->calls, Lines{"failed"});
}

TEST_F(AccountServiceTest, ASignOutDuringAnAttemptWins) {
    identity.server().route("/qis/token", SilentAnswer());
    auto service = makeService(IdentityService::kDeviceToken);
    Worker worker([&] { return service->refresh(false); });
    ASSERT_TRUE(runUntil([&] { return tokenRequests() == 1; }));
    // The attempt has not brought an access token yet, so there is nothing to invalidate at the
    // server. The sign-out ends the attempt locally, which is why the logout endpoint sees no
    // request.
    service->logout();
    ASSERT_TRUE(runUntil([&] { return worker.done(); }));
    EXPECT_FALSE(worker.answer());
    EXPECT_EQ(service->accountState(), KPXAccountService::kSucceeded);
    EXPECT_EQ(delegate->calls, Lines{"deauthenticated"});
    EXPECT_EQ(service->lastDeviceToken(), std::nullopt);
    EXPECT_FALSE(service->isAuthenticated());
    EXPECT_TRUE(identity.requests("/qis/logout/v1").empty());
}

TEST_F(AccountServiceTest, LogoutInvalidatesTheTokenOnlyWhenThereIsOne) {
    auto service = makeService();
    service->logout();  // no token: nothing sent, nobody told
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(identity.requests("/qis/logout/v1").empty());
    EXPECT_TRUE(delegate->calls.empty());

    // The server's status decides only the final state and the delegate's line: 200 gives
    // kSucceeded and "deauthenticated", 500 gives kFailed and "failed". The local tokens are gone
    // in both cases.
    for (const auto& [status, state, call] : {std::tuple{200, KPXAccountService::kSucceeded, "deauthenticated"},
                                              std::tuple{500, KPXAccountService::kFailed, "failed"}}) {
        delegate->calls.clear();
        identity.setLogoutStatus(status);
        // Needed in each round, since logout() clears the tokens. It tells the delegate nothing:
        // the single line expected below is the sign-out's.
        service->resetAccessTokenRefreshTokenDeviceToken("AT-1", "RT-1", "DT-1");
        service->logout();
        // The state stays kSigningOut until the reply has been handled on the main loop, which
        // settle() brings about.
        EXPECT_EQ(service->accountState(), KPXAccountService::kSigningOut);
        EXPECT_FALSE(service->isAuthenticated());  // cleared at once
        EXPECT_TRUE(settle());
        EXPECT_EQ(service->accountState(), state);
        EXPECT_EQ(delegate->calls, Lines{call});
        const auto logout = identity.lastForm("/qis/logout/v1");
        // The request still carries the old token although the service has already forgotten it,
        // so the value has to be taken before the clearing.
        EXPECT_EQ(logout.at("access_token"), "AT-1");
        EXPECT_EQ(logout.at("client_id"), kClientID);
    }
}

TEST_F(AccountServiceTest, ReplacingTheTokensWakesWaitersAndIsIgnoredDuringAnAttempt) {
    auto service = makeService();
    service->resetAccessTokenRefreshTokenDeviceToken("AT-1", "RT-1", "DT-1");
    EXPECT_EQ(service->lastAccessToken(), "AT-1");
    EXPECT_EQ(service->lastRefreshToken(), "RT-1");
    EXPECT_EQ(service->lastDeviceToken(), "DT-1");
    EXPECT_EQ(service->accountState(), KPXAccountService::kSucceeded);

    identity.server().route("/qis/token", SilentAnswer());
    Worker worker([&] { return service->refresh(false); });
    // Both conditions are needed: the worker is counted as waiting and the request has arrived, so
    // the attempt is certainly running when the calls below are made.
    ASSERT_TRUE(runUntil([&] { return service->waitingWorkers() == 1 && tokenRequests() == 1; }));
    EXPECT_FALSE(service->authenticateWithoutUI());  // one attempt at a time
    // Ignored while the attempt runs, so "AT-1" is still there afterwards; otherwise tokens could
    // change under an attempt that is about to set them.
    service->resetAccessTokenRefreshTokenDeviceToken("AT-2", std::nullopt, std::nullopt);
    EXPECT_EQ(service->lastAccessToken(), "AT-1");
    service->cancelViewControllerAuthentication();
    ASSERT_TRUE(runUntil([&] { return worker.done(); }));
    EXPECT_FALSE(worker.answer());
}

TEST_F(AccountServiceTest, ProfileAndQuotaNeedAnAccessToken) {
    auto service = makeService();
    bool called = false;
    // Without an access token the block is called inside this call, with a null reply and an
    // error, so callers must be ready for it before the method returns.
    service->getQuotaWithCompletionBlock([&](const ns::Value& reply, const net::HTTPURLResponsePtr&, const ns::ErrorPtr& error) {
        called = true;
        EXPECT_TRUE(reply.isNull());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), kKPXAccountServiceErrorDomain);
        EXPECT_EQ(error->code(), 1);
        EXPECT_EQ(error->localizedDescription(), "Not authenticated");
    });
    EXPECT_TRUE(called);  // before the call returned

    // This is the token the cloud double was built to accept.
    service->resetAccessTokenRefreshTokenDeviceToken(IdentityService::accessToken(1), std::nullopt, std::nullopt);
    for (const char* path : {"profile/quota", "profile"}) {
        // Holds the reply once the block has run; an empty optional means that it has not been
        // called yet.
        std::optional<ns::Value> reply;
        auto block = [&](const ns::Value& value, const net::HTTPURLResponsePtr&, const ns::ErrorPtr& error) {
            EXPECT_FALSE(error);
            reply = value;
        };
        if (std::string(path) == "profile") service->getProfileWithCompletionBlock(block);
        else service->getQuotaWithCompletionBlock(block);
        ASSERT_TRUE(runUntil([&] { return reply.has_value(); })) << path;
        EXPECT_TRUE(reply->isDictionary()) << path;
    }
}

// --- The token ---------------------------------------------------------------------------------------------

TEST_F(AccountServiceTest, ATokenWithoutOwnerAnswersNothing) {
    // With no owner the token can neither fetch nor refresh, but it still answers the address and
    // key it was given. The refused block is not kept, so the notification below finds nothing to
    // call.
    KPXAccountServiceToken token(nullptr, "https://x", "key");
    bool called = false;
    EXPECT_EQ(token.getToken(), std::nullopt);
    EXPECT_FALSE(token.refresh(true));
    EXPECT_FALSE(token.refreshAsyncShowUI([&](bool) { called = true; }, false));
    token.tokenNotifier(true);
    EXPECT_FALSE(called);
    EXPECT_EQ(token.baseURL(), "https://x");
    EXPECT_EQ(token.apiKey(), "key");
}

TEST_F(AccountServiceTest, AnAsynchronousRefreshCallsItsBlockOnceOnTheMainThread) {
    auto service = makeService(IdentityService::kDeviceToken);
    auto token = service->createAccountToken();
    EXPECT_EQ(token->baseURL(), cloud.baseURL());
    EXPECT_EQ(token->apiKey(), kClientID);
    std::vector<bool> outcomes;
    bool onMain = false;
    // True means that the refresh was accepted; its outcome reaches the block later, through the
    // main loop.
    EXPECT_TRUE(token->refreshAsyncShowUI([&](bool outcome) {
        outcomes.push_back(outcome);
        onMain = ns::RunLoop::isMainThread();
    }, false));
    ASSERT_TRUE(runUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_TRUE(onMain);
    // The new access token is visible through the token object without replacing it.
    EXPECT_EQ(token->getToken(), IdentityService::accessToken(1));
    std::static_pointer_cast<KPXAccountServiceToken>(token)->tokenNotifier(false);  // nothing pending
    EXPECT_EQ(outcomes.size(), 1u);

    // Without a device token the attempt ends at once: the block hears NO.
    auto bare = makeService();
    std::vector<bool> bareOutcomes;
    // The token is a temporary that ends with this statement. That is enough, because the attempt
    // is over before the call returns.
    EXPECT_TRUE(bare->createAccountToken()->refreshAsyncShowUI([&](bool o) { bareOutcomes.push_back(o); }, false));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(bareOutcomes, std::vector<bool>{false});
}

TEST_F(AccountServiceTest, AnAsynchronousRefreshDuringAnAttemptIsRefusedAndDropsItsBlock) {
    identity.server().route("/qis/token", SilentAnswer());
    auto service = makeService(IdentityService::kDeviceToken);
    auto running = service->createAccountToken();
    int firstCalls = 0, secondCalls = 0, otherCalls = 0;
    EXPECT_TRUE(running->refreshAsyncShowUI([&](bool) { ++firstCalls; }, false));
    // The same token asked again: refused, and the pending block is dropped too.
    EXPECT_FALSE(running->refreshAsyncShowUI([&](bool) { ++secondCalls; }, false));
    // Another token while the attempt runs: refused.
    EXPECT_FALSE(service->createAccountToken()->refreshAsyncShowUI([&](bool) { ++otherCalls; }, false));
    service->cancelViewControllerAuthentication();
    ns::RunLoop::main().runUntilIdle();
    // The sum includes the first block: it had been accepted, yet the refused second request
    // removed it, so not even the cancel reaches it.
    EXPECT_EQ(firstCalls + secondCalls + otherCalls, 0);
}

TEST_F(AccountServiceTest, ATokenRegisteredTwiceIsToldOnce) {
    auto service = makeService();
    auto token = std::static_pointer_cast<KPXAccountServiceToken>(service->createAccountToken());
    int calls = 0;
    token->refreshAsyncShowUI([&](bool) { ++calls; }, false);  // ends at once: no device token
    // Checked before the loop is turned, which shows that the block ran within the call.
    ASSERT_EQ(calls, 1);
    std::vector<bool> outcomes;
    {
        identity.server().route("/qis/token", SilentAnswer());
        // With a device token the next refresh reaches the silent endpoint and stays pending,
        // leaving time to register the token again.
        service->setCurrentDeviceToken(IdentityService::kDeviceToken);
        ASSERT_TRUE(token->refreshAsyncShowUI([&](bool o) { outcomes.push_back(o); }, false));
        // The refresh has already registered this token; the second registration must not add a
        // second notification.
        service->registerForTokenNotifications(token);
        service->cancelViewControllerAuthentication();
    }
    ns::RunLoop::main().runUntilIdle();
    // The cancel is delivered as one false, not two.
    EXPECT_EQ(outcomes, std::vector<bool>{false});
}

}  // namespace
}  // namespace account_testing
