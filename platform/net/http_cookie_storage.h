#pragma once
// The process's shared cookie store (the platform's shared HTTP cookie storage): every cookie an answer sets
// ("Set-Cookie") is kept for the life of the process; callers read and delete the cookies that apply to a
// URL. Requests do not send the cookies by themselves. Safe from any thread.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/url.h"

namespace net {

struct HTTPCookie {
    std::string name;
    std::string value;
    // The host it came from (host-only), or the domain it names, which covers that domain's subdomains too.
    std::string domain;
    bool hostOnly = true;
    std::string path = "/";
    bool secure = false;
    bool httpOnly = false;
};

class HTTPCookieStorage {
public:
    static const std::shared_ptr<HTTPCookieStorage>& sharedHTTPCookieStorage();

    // The cookies of one "Set-Cookie" field of an answer from `url`. A cookie for a domain that does not
    // cover the answer's host is refused; one whose "Max-Age" is 0 or less removes a cookie of its name.
    void setCookieFromHeaderValue(const std::string& value, const URL& url);
    // Every "Set-Cookie" field among the answer's header fields.
    void setCookiesFromHeaderFields(const std::vector<std::pair<std::string, std::string>>& fields, const URL& url);

    // The cookies a request for `url` would carry, in the order they were set.
    std::vector<HTTPCookie> cookiesForURL(const URL& url) const;
    void deleteCookie(const HTTPCookie& cookie);
    std::vector<HTTPCookie> cookies() const;
    void removeAllCookiesForTesting();

private:
    mutable std::mutex mutex_;
    std::vector<HTTPCookie> cookies_;
};

}  // namespace net
