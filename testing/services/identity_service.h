#pragma once
// The identity service on the loopback server, speaking what its OAuth client sends:
//   GET  /qis/authorize      an HTML sign-in form carrying the page's parameters;
//   POST /qis/authorize/submit (the form) answers 302 to the redirect URI with a code ("response_type" code),
//                            a device token ("device") or an access token in the fragment ("token"), and the state;
//   POST /qis/token          the four grants: a token reply, {"error": ...} or a reply with neither;
//   GET  /qis/logout/v1      a scripted status (200 unless set);
//   POST /qis/jumptoken/v1   {"jump": <url>} or, with no jump URL set, {}.
// Every request is recorded. Slow, hung, malformed, cut or 5xx answers are scripted with server().route,
// which comes before the service's own handling of a path.
//
//   test_services::IdentityService identity;
//   ... client environment identity.environment() ...
//   EXPECT_EQ(identity.lastForm("/qis/token").at("grant_type"), "authorization_code");

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testing/http_server/loopback_http_server.h"

namespace test_services {

class IdentityService {
public:
    enum class TokenReply { Success, Error, Neither };

    IdentityService();

    test_http::LoopbackServer& server() { return server_; }
    // "http://127.0.0.1:<port>/qis"
    std::string environment() const { return server_.url("/qis"); }

    // What the service issues.
    static constexpr const char* kCode = "c0de/+&#=1";
    static constexpr const char* kDeviceToken = "dev&tok#1";
    static constexpr const char* kUserEmail = "ada@example.com";
    static constexpr const char* kUserName = "Ada Lovelace";
    // The n-th access (refresh) token issued, counting from 1.
    static std::string accessToken(int n) { return "AT-secret-" + std::to_string(n); }
    static std::string refreshToken(int n) { return "RT-secret-" + std::to_string(n); }

    // How token requests are answered, in turn; the last one repeats. Success unless set.
    void setTokenReplies(std::vector<TokenReply> replies);
    // Token replies leave out "refresh_token".
    void setOmitsRefreshToken(bool omits);
    void setLogoutStatus(int status);
    void setJumpURL(std::optional<std::string> url);
    // The sign-in form's redirect carries this state instead of the one it was given.
    void setRedirectState(std::optional<std::string> state);
    // Told every access token the service issues before the token leaves (on the server's thread, under
    // the service's lock: it must not call back into the service), so that the doubles of the services
    // those tokens open take them from the start.
    void setTokenObserver(std::function<void(const std::string& accessToken)> observer);

    std::vector<test_http::RecordedRequest> requests(const std::string& path) const;
    // The decoded form body (POST) or query (GET) of the last request to the path; empty when none.
    std::map<std::string, std::string> lastForm(const std::string& path) const;
    int tokensIssued() const;

private:
    test_http::Answer handle(const test_http::RecordedRequest& request);
    test_http::Answer signInPage(const std::map<std::string, std::string>& query);
    test_http::Answer submit(const std::map<std::string, std::string>& form);
    test_http::Answer token(const std::map<std::string, std::string>& form);
    // The next access token, counted and told to the observer; under the lock.
    std::string issueAccessToken();

    mutable std::mutex mutex_;
    std::vector<TokenReply> tokenReplies_{TokenReply::Success};
    std::size_t tokenRequests_ = 0;
    int tokensIssued_ = 0;
    bool omitsRefreshToken_ = false;
    int logoutStatus_ = 200;
    std::optional<std::string> jumpURL_;
    std::optional<std::string> redirectState_;
    std::function<void(const std::string&)> tokenObserver_;
    // Last, so that its threads are joined before the state its handler reads goes.
    test_http::LoopbackServer server_;
};

// Escapes text for an HTML attribute or text.
std::string htmlEscape(const std::string& text);
// The decoded fields of a form body or query, shared by the doubles.
std::map<std::string, std::string> formFieldsOf(const test_http::RecordedRequest& request);

}  // namespace test_services
