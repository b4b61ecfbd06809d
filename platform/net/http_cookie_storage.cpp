/*
 * Parses "Set-Cookie" values into cookie records and picks the ones that apply to a URL.
 * setCookiesFromHeaderFields finds the fields, and setCookieFromHeaderValue parses each into a
 * local cookie before it takes the lock and changes the list. cookiesForURL filters that list by
 * host, path and scheme. The shared state is cookies_, guarded by mutex_, in which name, domain
 * and path together identify a cookie.
 */
#include "platform/net/http_cookie_storage.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace net {

namespace {

// The result points into the caller's text and lives no longer than it. The casts matter because
// isspace is undefined for negative char values.
std::string_view trimmedCookieText(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Both names must already be lowercase. The dot test keeps "example.com" from covering
// "badexample.com", while "a.example.com" is covered.
bool domainCovers(const std::string& domain, const std::string& host) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

bool pathCovers(const std::string& cookiePath, const std::string& path) {
    if (path == cookiePath) return true;
    if (!path.starts_with(cookiePath)) return false;
    // "/docs" covers "/docs/a" but not "/docsets". The index is in range because path starts with
    // cookiePath and is not equal to it, so it is longer.
    return cookiePath.ends_with('/') || path[cookiePath.size()] == '/';
}

// The folder of the request's path, the path a cookie gets when it names none.
std::string defaultPath(const URL& url) {
    std::string path = url.percentEncodedPath();
    if (path.empty() || path.front() != '/') return "/";
    // "/a/b" gives "/a" and "/a/b/" gives "/a/b", while "/a" gives "/".
    std::size_t last = path.rfind('/');
    return last == 0 ? "/" : path.substr(0, last);
}

// Value and flags are left out, so a cookie with a new value replaces the old one.
bool sameCookie(const HTTPCookie& a, const HTTPCookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

// The wanted name must be given in lowercase, as only the other side is lowered.
bool headerNameIs(const std::string& name, std::string_view wanted) { return lowered(name) == wanted; }

}  // namespace

const std::shared_ptr<HTTPCookieStorage>& HTTPCookieStorage::sharedHTTPCookieStorage() {
    static const auto storage = std::make_shared<HTTPCookieStorage>();
    return storage;
}

void HTTPCookieStorage::setCookieFromHeaderValue(const std::string& value, const URL& url) {
    std::string host = lowered(url.host());
    if (host.empty()) return;
    std::string_view rest(value);
    std::size_t semicolon = rest.find(';');
    std::string_view pair = trimmedCookieText(rest.substr(0, semicolon));
    // Splits at the first "=", so "id=a=b" has the value "a=b"; a pair without "=" or without a
    // name stores nothing.
    std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return;
    HTTPCookie cookie;
    cookie.name = std::string(trimmedCookieText(pair.substr(0, equals)));
    cookie.value = std::string(trimmedCookieText(pair.substr(equals + 1)));
    if (cookie.name.empty()) return;
    cookie.domain = host;
    cookie.path = defaultPath(url);
    bool expired = false;
    // Each turn drops the text through the last semicolon and reads one attribute; the one with no
    // semicolon after it is the last. A repeated attribute overrides the earlier one, and unlisted
    // names are passed over.
    while (semicolon != std::string_view::npos) {
        rest.remove_prefix(semicolon + 1);
        semicolon = rest.find(';');
        std::string_view attribute = trimmedCookieText(rest.substr(0, semicolon));
        std::size_t split = attribute.find('=');
        std::string name = lowered(trimmedCookieText(attribute.substr(0, split)));
        std::string_view argument =
            split == std::string_view::npos ? std::string_view() : trimmedCookieText(attribute.substr(split + 1));
        if (name == "domain" && !argument.empty()) {
            std::string domain = lowered(argument.starts_with('.') ? argument.substr(1) : argument);
            // For the host "a.example.com", "example.com" is accepted and "b.a.example.com" is
            // refused. Refusing returns before the list is touched, so an existing cookie stays.
            if (!domainCovers(domain, host)) return;
            cookie.domain = domain;
            cookie.hostOnly = false;
        } else if (name == "path" && argument.starts_with('/')) {
            cookie.path = std::string(argument);
        } else if (name == "max-age") {
            std::string digits(argument);
            // Read as text, so a huge number cannot overflow: "0", "000" and "-5" expire the
            // cookie, while "3600", "abc" and an empty argument do not.
            expired = !digits.empty() && (digits.front() == '-' || std::all_of(digits.begin(), digits.end(), [](char c) {
                                                                       return c == '0';
                                                                   }));
        } else if (name == "secure") {
            cookie.secure = true;
        } else if (name == "httponly") {
            cookie.httpOnly = true;
        }
    }
    std::lock_guard lock(mutex_);
    // Erasing and appending share one lock, so no reader sees the cookie missing in between. A
    // replaced cookie moves to the end of the order, and an expired one is only erased.
    std::erase_if(cookies_, [&](const HTTPCookie& kept) { return sameCookie(kept, cookie); });
    if (!expired) cookies_.push_back(std::move(cookie));
}

void HTTPCookieStorage::setCookiesFromHeaderFields(const std::vector<std::pair<std::string, std::string>>& fields,
                                                   const URL& url) {
    for (const auto& [name, value] : fields)
        if (headerNameIs(name, "set-cookie")) setCookieFromHeaderValue(value, url);
}

std::vector<HTTPCookie> HTTPCookieStorage::cookiesForURL(const URL& url) const {
    std::string host = lowered(url.host());
    // A URL without a path counts as "/", or a cookie for "/" would not match it.
    std::string path = url.percentEncodedPath().empty() ? "/" : url.percentEncodedPath();
    std::vector<HTTPCookie> found;
    std::lock_guard lock(mutex_);
    for (const auto& cookie : cookies_) {
        bool hostMatches = cookie.hostOnly ? host == cookie.domain : domainCovers(cookie.domain, host);
        if (hostMatches && pathCovers(cookie.path, path) && (!cookie.secure || url.scheme() == "https"))
            found.push_back(cookie);
    }
    return found;
}

void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie) {
    std::lock_guard lock(mutex_);
    // Matches by identity, so a copy holding an outdated value still deletes the stored cookie.
    std::erase_if(cookies_, [&](const HTTPCookie& kept) { return sameCookie(kept, cookie); });
}

std::vector<HTTPCookie> HTTPCookieStorage::cookies() const {
    std::lock_guard lock(mutex_);
    // The copy is made under the lock, so callers can walk it while other threads change the
    // store.
    return cookies_;
}

void HTTPCookieStorage::removeAllCookiesForTesting() {
    std::lock_guard lock(mutex_);
    cookies_.clear();
}

}  // namespace net
