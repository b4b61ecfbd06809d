/*
 * Acts as a sign-in server for tests, from the sign-in page to the tokens. signInPage() turns the
 * authorize query into a form, submit() redirects back with a code, a device token or an access
 * token, and token() exchanges a code, device token, refresh token or password for an access
 * token. Logout and the jump URL are answered in handle() itself. Settings and counters are shared
 * with the test's thread under one mutex, while the requests are read back from the server's own
 * record.
 */
#include "testing/services/identity_service.h"

#include "platform/net/url.h"
#include "testing/http_server/key_value_service.h"

namespace test_services {

namespace {

using test_http::Answer;

// Only quotes and backslashes are escaped, so the text must hold no control characters for the
// result to be valid JSON.
std::string quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

Answer json(int status, const std::string& body) {
    return Answer::text(status, body, {{"Content-Type", "application/json"}});
}

}  // namespace

// Each character is replaced once in a single pass, so the '&' of an inserted entity is not
// escaped again: "a&<" becomes "a&amp;&lt;".
std::string htmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// A POST is read from its body alone, and any other method from the query; without a '?' the
// result is empty.
std::map<std::string, std::string> formFieldsOf(const test_http::RecordedRequest& request) {
    if (request.method == "POST") return test_http::KeyValueService::formFields(request.body);
    const std::size_t mark = request.target.find('?');
    return mark == std::string::npos ? std::map<std::string, std::string>()
                                     : test_http::KeyValueService::formFields(request.target.substr(mark + 1));
}

IdentityService::IdentityService() {
    server_.setHandler([this](const test_http::RecordedRequest& request) { return handle(request); });
}

void IdentityService::setTokenReplies(std::vector<TokenReply> replies) {
    std::lock_guard lock(mutex_);
    tokenReplies_ = std::move(replies);
    // Starts the count again, so that the next token request gets the first of the new replies.
    tokenRequests_ = 0;
}

void IdentityService::setOmitsRefreshToken(bool omits) {
    std::lock_guard lock(mutex_);
    omitsRefreshToken_ = omits;
}

void IdentityService::setLogoutStatus(int status) {
    std::lock_guard lock(mutex_);
    logoutStatus_ = status;
}

void IdentityService::setJumpURL(std::optional<std::string> url) {
    std::lock_guard lock(mutex_);
    jumpURL_ = std::move(url);
}

void IdentityService::setRedirectState(std::optional<std::string> state) {
    std::lock_guard lock(mutex_);
    redirectState_ = std::move(state);
}

void IdentityService::setTokenObserver(std::function<void(const std::string&)> observer) {
    std::lock_guard lock(mutex_);
    tokenObserver_ = std::move(observer);
}

// To be called with mutex_ held, as submit() and token() do. The observer thus learns the token
// before the answer goes out, but runs under the lock and must not call a method here that takes
// it, such as tokensIssued().
std::string IdentityService::issueAccessToken() {
    ++tokensIssued_;
    std::string token = accessToken(tokensIssued_);
    if (tokenObserver_) tokenObserver_(token);
    return token;
}

std::vector<test_http::RecordedRequest> IdentityService::requests(const std::string& path) const {
    std::vector<test_http::RecordedRequest> out;
    for (const auto& request : server_.requests()) {
        if (request.path() == path) out.push_back(request);
    }
    return out;
}

std::map<std::string, std::string> IdentityService::lastForm(const std::string& path) const {
    auto all = requests(path);
    return all.empty() ? std::map<std::string, std::string>() : formFieldsOf(all.back());
}

int IdentityService::tokensIssued() const {
    std::lock_guard lock(mutex_);
    return tokensIssued_;
}

Answer IdentityService::handle(const test_http::RecordedRequest& request) {
    const std::string path = request.path();
    const auto fields = formFieldsOf(request);
    if (path == "/qis/authorize" && request.method == "GET") return signInPage(fields);
    if (path == "/qis/authorize/submit" && request.method == "POST") return submit(fields);
    if (path == "/qis/token" && request.method == "POST") return token(fields);
    // Locked only now because submit() and token() take the mutex themselves; signInPage() reads
    // no shared state.
    std::lock_guard lock(mutex_);
    if (path == "/qis/logout/v1" && request.method == "GET") {
        Answer answer = Answer::text(logoutStatus_, "");
        // Only a 3xx status sends the browser on, and only if the request named a redirect_uri; a
        // status of 200 gets no Location.
        if (logoutStatus_ / 100 == 3 && fields.count("redirect_uri")) answer.headers = {{"Location", fields.at("redirect_uri")}};
        return answer;
    }
    if (path == "/qis/jumptoken/v1" && request.method == "POST") {
        return json(200, jumpURL_ ? "{\"jump\": " + quote(*jumpURL_) + "}" : "{}");
    }
    return Answer::text(404, "<html><body>Not found</body></html>", {{"Content-Type", "text/html"}});
}

Answer IdentityService::signInPage(const std::map<std::string, std::string>& query) {
    if (!query.count("client_id") || !query.count("redirect_uri") || !query.count("response_type")) {
        return Answer::text(400, "<html><body>Missing parameters</body></html>", {{"Content-Type", "text/html"}});
    }
    std::string html = "<!DOCTYPE html><html><head><title>Sign in</title></head><body>"
                       "<form method=\"post\" action=\"/qis/authorize/submit\">";
    // The whole query travels through the form as hidden fields, which is how submit() gets
    // redirect_uri, response_type and state back. Names and values are escaped because they stand
    // inside quoted attributes.
    for (const auto& [name, value] : query) {
        html += "<input type=\"hidden\" name=\"" + htmlEscape(name) + "\" value=\"" + htmlEscape(value) + "\">";
    }
    html += "<input type=\"text\" name=\"username\" value=\"\"><input type=\"password\" name=\"password\" value=\"\">"
            "<input type=\"submit\" value=\"Sign In\"></form></body></html>";
    return Answer::text(200, html, {{"Content-Type", "text/html; charset=utf-8"}});
}

Answer IdentityService::submit(const std::map<std::string, std::string>& form) {
    auto field = [&](const char* name) {
        auto it = form.find(name);
        return it == form.end() ? std::string() : it->second;
    };
    // Any non-empty name and password are accepted; an empty one gives an error page with status
    // 200 and no redirect.
    if (field("username").empty() || field("password").empty()) {
        return Answer::text(200, "<html><body>Wrong user name or password</body></html>", {{"Content-Type", "text/html"}});
    }
    std::lock_guard lock(mutex_);
    // A state set by the test replaces the one the client sent, and an empty one leaves the
    // parameter out altogether.
    const std::string state = redirectState_ ? *redirectState_ : field("state");
    const std::string type = field("response_type");
    std::string location = field("redirect_uri");
    std::string stateParameter = state.empty() ? "" : "&state=" + net::percentEncode(state);
    if (type == "token") {
        // The access token goes in the fragment, which a browser does not send to the redirect's
        // server; the device token and the code go in the query.
        location += "#access_token=" + net::percentEncode(issueAccessToken()) +
                    "&token_type=bearer&expires_in=86400" + stateParameter;
    } else if (type == "device") {
        location += "?device_token=" + net::percentEncode(kDeviceToken) + stateParameter;
    } else {
        location += "?code=" + net::percentEncode(kCode) + stateParameter;
    }
    return Answer::redirect(302, location);
}

Answer IdentityService::token(const std::map<std::string, std::string>& form) {
    std::lock_guard lock(mutex_);
    // Once the list is used up its last reply repeats: with two replies, the first three requests
    // take indexes 0, 1 and 1. Refused requests count as well.
    const TokenReply reply = tokenReplies_[std::min(tokenRequests_, tokenReplies_.size() - 1)];
    ++tokenRequests_;
    auto field = [&](const char* name) {
        auto it = form.find(name);
        return it == form.end() ? std::string() : it->second;
    };
    const std::string grant = field("grant_type");
    // A refresh token is recognised by its prefix alone, so an earlier one still works after a new
    // one has been issued.
    const bool known = (grant == "authorization_code" && field("code") == kCode) ||
                       (grant == "device" && field("device_token") == kDeviceToken) ||
                       (grant == "refresh_token" && field("refresh_token").starts_with("RT-secret-")) ||
                       (grant == "password" && !field("username").empty() && !field("password").empty());
    if (reply == TokenReply::Error || !known) return json(400, "{\"error\": \"invalid_grant\"}");
    if (reply == TokenReply::Neither) return json(200, "{\"token_type\": \"bearer\"}");
    const std::string issued = issueAccessToken();
    std::string body = "{\"access_token\": " + quote(issued) +
                       ", \"token_type\": \"bearer\", \"expires_in\": 86400";
    // issueAccessToken() has just raised the counter, so both tokens of an answer carry the same
    // number.
    if (!omitsRefreshToken_) body += ", \"refresh_token\": " + quote(refreshToken(tokensIssued_));
    if (!field("scope").empty()) body += ", \"scope\": " + quote(field("scope"));
    body += ", \"userId\": \"u-1\", \"email\": " + quote(kUserEmail) + ", \"name\": " + quote(kUserName) + "}";
    return json(200, body);
}

}  // namespace test_services
