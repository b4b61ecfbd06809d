#include "platform/net/url.h"

#include <cctype>

namespace net {

namespace {

bool isUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelim(unsigned char c) { return std::string_view("!$&'()*+,;=").find(char(c)) != std::string_view::npos; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters a component may hold besides unreserved ones and valid escapes.
bool validComponent(std::string_view text, std::string_view extra) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) return false;
            i += 2;
            continue;
        }
        if (isUnreserved(c) || isSubDelim(c) || extra.find(char(c)) != std::string_view::npos) continue;
        return false;
    }
    return true;
}

std::string lowercase(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// RFC 3986 5.2.4.
std::string removeDotSegments(std::string_view input) {
    std::string in(input);
    std::string out;
    while (!in.empty()) {
        if (in.starts_with("../")) {
            in.erase(0, 3);
        } else if (in.starts_with("./")) {
            in.erase(0, 2);
        } else if (in.starts_with("/./")) {
            in.erase(0, 2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.starts_with("/../") || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            auto slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            auto next = in.find('/', in[0] == '/' ? 1 : 0);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

struct Reference {
    std::optional<std::string> scheme;
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

Reference splitReference(std::string_view text) {
    Reference ref;
    if (auto hash = text.find('#'); hash != std::string_view::npos) {
        ref.fragment = std::string(text.substr(hash + 1));
        text = text.substr(0, hash);
    }
    if (auto question = text.find('?'); question != std::string_view::npos) {
        ref.query = std::string(text.substr(question + 1));
        text = text.substr(0, question);
    }
    auto colon = text.find(':');
    if (colon != std::string_view::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(text[0]))) {
        bool schemeChars = true;
        for (std::size_t i = 1; i < colon; ++i) {
            auto c = static_cast<unsigned char>(text[i]);
            if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') schemeChars = false;
        }
        if (schemeChars) {
            ref.scheme = std::string(text.substr(0, colon));
            text = text.substr(colon + 1);
        }
    }
    if (text.starts_with("//")) {
        text = text.substr(2);
        auto slash = text.find('/');
        ref.authority = std::string(text.substr(0, slash));
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    ref.path = std::string(text);
    return ref;
}

std::string joinReference(const Reference& ref) {
    std::string out;
    if (ref.scheme) out += *ref.scheme + ":";
    if (ref.authority) out += "//" + *ref.authority;
    out += ref.path;
    if (ref.query) out += "?" + *ref.query;
    if (ref.fragment) out += "#" + *ref.fragment;
    return out;
}

}  // namespace

std::optional<URL> URL::URLWithString(std::string_view text) {
    Reference ref = splitReference(text);
    if (!ref.scheme) return std::nullopt;
    URL url;
    url.text_ = std::string(text);
    url.scheme_ = lowercase(*ref.scheme);
    if (!validComponent(ref.path, ":@/")) return std::nullopt;
    if (ref.query && !validComponent(*ref.query, ":@/?")) return std::nullopt;
    if (ref.fragment && !validComponent(*ref.fragment, ":@/?")) return std::nullopt;
    url.path_ = ref.path;
    url.query_ = ref.query;
    url.fragment_ = ref.fragment;
    if (ref.authority) {
        url.hasAuthority_ = true;
        std::string_view authority = *ref.authority;
        url.authority_ = std::string(authority);
        if (auto at = authority.rfind('@'); at != std::string_view::npos) {
            if (!validComponent(authority.substr(0, at), ":")) return std::nullopt;
            url.hasUserInfo_ = true;
            authority = authority.substr(at + 1);
        }
        std::string_view portText;
        if (authority.starts_with('[')) {
            auto close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            std::string_view inside = authority.substr(1, close - 1);
            if (inside.empty()) return std::nullopt;
            for (char c : inside) {
                if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return std::nullopt;
            }
            url.host_ = std::string(authority.substr(0, close + 1));
            std::string_view rest = authority.substr(close + 1);
            if (!rest.empty()) {
                if (rest[0] != ':') return std::nullopt;
                portText = rest.substr(1);
            }
        } else {
            auto colon = authority.find(':');
            url.host_ = std::string(authority.substr(0, colon));
            if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
            if (!validComponent(url.host_, {})) return std::nullopt;
        }
        if (!portText.empty()) {
            if (portText.size() > 5) return std::nullopt;
            int port = 0;
            for (char c : portText) {
                if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
                port = port * 10 + (c - '0');
            }
            if (port > 65535) return std::nullopt;
            url.port_ = port;
        }
    }
    return url;
}

std::optional<URL> URL::URLWithString(std::string_view text, const URL& base) {
    Reference ref = splitReference(text);
    Reference b = splitReference(base.text_);
    Reference target;
    if (ref.scheme) {
        target = ref;
        target.path = removeDotSegments(ref.path);
    } else {
        if (ref.authority) {
            target.authority = ref.authority;
            target.path = removeDotSegments(ref.path);
            target.query = ref.query;
        } else {
            if (ref.path.empty()) {
                target.path = b.path;
                target.query = ref.query ? ref.query : b.query;
            } else {
                if (ref.path.starts_with('/')) {
                    target.path = removeDotSegments(ref.path);
                } else {
                    std::string merged;
                    if (b.authority && b.path.empty()) {
                        merged = "/" + ref.path;
                    } else {
                        auto slash = b.path.rfind('/');
                        merged = (slash == std::string::npos ? std::string() : b.path.substr(0, slash + 1)) + ref.path;
                    }
                    target.path = removeDotSegments(merged);
                }
                target.query = ref.query;
            }
            target.authority = b.authority;
        }
        target.scheme = b.scheme;
        target.fragment = ref.fragment;
    }
    return URLWithString(joinReference(target));
}

std::optional<int> URL::effectivePort() const {
    if (port_) return port_;
    if (scheme_ == "http") return 80;
    if (scheme_ == "https") return 443;
    return std::nullopt;
}

std::string URL::path() const {
    auto decoded = percentDecode(path_);
    return decoded ? *decoded : path_;
}

std::string URL::redactedString() const {
    std::string out = scheme_ + ":";
    if (hasAuthority_) {
        out += "//" + host_;
        if (port_) out += ":" + std::to_string(*port_);
    }
    return out + path_;
}

std::string URL::stringWithoutFragment() const {
    auto hash = text_.find('#');
    return hash == std::string::npos ? text_ : text_.substr(0, hash);
}

std::string percentEncode(std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || (c != '%' && keep.find(ch) != std::string_view::npos)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

}  // namespace net
