/*
 * Gives each test a complete sign-in environment whose outcome can be read as a list of text
 * lines. A test makes a grant and a client through the helpers, starts an operation, calls
 * settle() to drive the main loop, and then compares the delegate's calls or the requests the
 * service received. Client and web view callbacks go into the same list, so their relative order
 * can be checked as well. What the delegate answers is set through its public fields before the
 * operation starts.
 */
#pragma once
// What the identity client's tests share: a delegate that records every call as a line, and a fixture with
// the identity-service double, the scripted browser and a main loop run until the client has settled.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "identity/tvex_qis_client.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"
#include "platform/net/form_request.h"
#include "testing/browser/scripted_browser.h"
#include "testing/services/identity_service.h"

namespace identity_test {

class RecordingClientDelegate : public TVEXQISClientDelegate {
public:
    // One line per callback, in order of arrival: a keyword, followed by a space and the detail if
    // there is one, as in "code X" or "fail -1004". The questions about stored tokens and device
    // support leave no line.
    std::vector<std::string> calls;
    // Handed to the client as they are; an empty optional means that nothing is stored.
    std::optional<std::string> storedCode, storedDeviceToken, storedRefreshToken;
    // Nothing: the delegate does not answer the question.
    std::optional<bool> supportsDeviceTokens;
    bool shouldStartAnswer = true;

    void qisClientDidReceiveAccessToken(TVEXQISClient& client) override {
        // A client without a session is recorded as "token -".
        calls.push_back("token " + (client.session() ? client.session()->accessToken() : std::string("-")));
    }
    void qisClientDidReceiveError(TVEXQISClient&, const std::string& message) override { calls.push_back("error " + message); }
    void qisClientDidReceiveRefreshedAccessToken(TVEXQISClient& client) override {
        calls.push_back("refreshed " + client.session()->accessToken());
    }
    void qisClientDidReceiveAuthorizationCode(TVEXQISClient&, const std::string& code) override { calls.push_back("code " + code); }
    void qisClientDidReceiveDeviceToken(TVEXQISClient&, const std::string& token) override { calls.push_back("device " + token); }
    void qisClientDidInvalidateAccessToken(TVEXQISClient&) override { calls.push_back("invalidated"); }
    void qisClientDidCancelRequest(TVEXQISClient&) override { calls.push_back("cancelled"); }
    void qisClientDidJumpToWeb(TVEXQISClient&) override { calls.push_back("jump"); }
    // The override has to return a bool, so an unset field reaches the client as false.
    bool qisClientDoesSupportDeviceTokens() override { return supportsDeviceTokens.value_or(false); }
    std::optional<std::string> qisClientDoesHaveDeviceToken() override { return storedDeviceToken; }
    std::optional<std::string> qisClientDoesHaveAuthorizationCode() override { return storedCode; }
    std::optional<std::string> qisClientDoesHaveRefreshToken() override { return storedRefreshToken; }
    bool webViewShouldStartLoadWithRequest(const std::shared_ptr<ui::WebView>&, const net::URLRequest& request,
                                           ui::WebViewNavigationType) override {
        // Recorded before the answer is given, so a refused load shows up in the list too.
        calls.push_back("should " + request.url().absoluteString());
        return shouldStartAnswer;
    }
    void webViewDidStartLoad(const std::shared_ptr<ui::WebView>&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(const std::shared_ptr<ui::WebView>&) override { calls.push_back("finish"); }
    void webViewDidFailLoadWithError(const std::shared_ptr<ui::WebView>&, const ns::ErrorPtr& error) override {
        // A null error is recorded as "fail 0".
        calls.push_back("fail " + std::to_string(error ? error->code() : 0));
    }

    // Matches at the start of a line only, so "token" doesn't count a line such as "refreshed X".
    // Each comparison adds 1 or 0.
    std::size_t count(const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& call : calls) n += call.rfind(prefix, 0) == 0;
        return n;
    }
};

class IdentityClientTest : public testing::Test {
protected:
    static constexpr const char* kClientID = "dorvo-client";
    // Ends in characters that would break up a form body if they were sent unescaped.
    static constexpr const char* kSecret = "s3cret&#=";
    static constexpr const char* kState = "st-42";

    void SetUp() override { TVEXQISSession::registerForKeyedUnarchiving(); }
    // The request and the timeout are reached through static functions and so outlive a single
    // test. They are reset here, while the service and browser doubles still exist, because
    // members are destroyed only after TearDown.
    void TearDown() override {
        TVEXQISClient::disposeRequest();
        net::FormRequest::setTimeoutInterval(net::FormRequest::kDefaultTimeoutInterval);
    }

    // An empty environment means the fixture's own service; pass another address to direct the
    // client elsewhere.
    std::shared_ptr<TVEXQISClient> makeClient(TVEXGrantPtr grant, std::string environment = {}) {
        auto client = TVEXQISClient::makeWithGrant(std::move(grant), environment.empty() ? identity.environment() : environment);
        client->setDelegate(delegate);
        return client;
    }
    // The redirect URI is left empty here and in the device and implicit grants below, so the
    // redirect address comes from the web view's listener.
    std::shared_ptr<TVEXAuthorizationCodeGrant> codeGrant(std::string state = kState) {
        return std::make_shared<TVEXAuthorizationCodeGrant>(webView, kClientID, kSecret, "", "openid", std::move(state),
                                                            ns::Dictionary{{"locale", "en_US"}});
    }
    std::shared_ptr<TVEXDeviceTokenGrant> deviceGrant() {
        return std::make_shared<TVEXDeviceTokenGrant>(webView, "dev-id", "Desk top", kClientID, kSecret, "", "openid",
                                                      kState);
    }
    std::shared_ptr<TVEXImplicitGrant> implicitGrant() {
        return std::make_shared<TVEXImplicitGrant>(webView, kClientID, "", "openid", kState);
    }
    std::shared_ptr<TVEXResourceOwnerCredentialsGrant> ownerGrant() {
        return std::make_shared<TVEXResourceOwnerCredentialsGrant>(kClientID, kSecret, "ada", "pa55word", "", "openid");
    }

    // Runs the main loop until no identity request is in flight and the browser is idle.
    bool settle(double seconds = 20) {
        // The deadline keeps a sign-in that never completes from hanging the run; settle() then
        // returns false, which the tests assert on.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Both conditions are needed: a sign-in alternates between the browser and the client's
        // own requests, so one can be idle while the other still works.
        auto done = [&] { return !TVEXQISClient::hasRequestInFlight() && browser.isIdle(); };
        ns::RunLoop::main().runUntil([&] { return done() || std::chrono::steady_clock::now() >= deadline; });
        // Drains what is still queued once the condition holds. done() is evaluated again
        // afterwards, because a drained callback may have started new work.
        ns::RunLoop::main().runUntilIdle();
        return done();
    }

    // The grant types of the token requests the service received, in order.
    std::vector<std::string> tokenGrantTypes() const {
        std::vector<std::string> types;
        for (const auto& request : identity.requests("/qis/token")) types.push_back(test_services::formFieldsOf(request)["grant_type"]);
        return types;
    }

    // Members are built in this order and destroyed in reverse, so the host exists before the
    // service, the browser and the web view, and goes last.
    host::HeadlessHost host;
    test_services::IdentityService identity;
    test_browser::ScriptedBrowser browser;
    std::shared_ptr<ui::WebView> webView = ui::WebView::make(cg::Rect(0, 0, 768, 1024));
    std::shared_ptr<RecordingClientDelegate> delegate = std::make_shared<RecordingClientDelegate>();
};

}  // namespace identity_test
