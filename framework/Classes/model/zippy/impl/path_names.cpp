/*
 * Joins and splits slash-separated paths as plain strings, and checks text for well-formed UTF-8.
 * Nothing here touches the file system or resolves "." and "..", which pass through as ordinary
 * components. Joining and taking the parent share one tidying step, so "a//b/" and "a/b" give the
 * same result.
 */
#include "framework/Classes/model/zippy/impl/path_names.h"

#include <cstdint>

namespace kpx::zippy {

namespace {

std::string Normalized(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    // A lone "/" is kept, since dropping it would turn the root into an empty path.
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace

std::string AppendPathComponent(const std::string& path, const std::string& component) {
    if (path.empty()) return Normalized(component);
    if (component.empty()) return Normalized(path);
    return Normalized(path + "/" + component);
}

std::vector<std::string> PathComponents(const std::string& name) {
    std::vector<std::string> parts;
    if (!name.empty() && name[0] == '/') parts.emplace_back("/");
    std::string current;
    for (char c : name) {
        if (c == '/') {
            if (!current.empty()) parts.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it is cleared before reuse. "/a//b"
            // gives "/", "a" and "b".
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

std::string DeletingLastPathComponent(const std::string& path) {
    std::string normalized = Normalized(path);
    std::size_t slash = normalized.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return normalized.substr(0, slash);
}

bool IsValidUtf8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char c = s[i];
        std::size_t length;
        std::uint32_t minimum;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + length > n) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        // The bytes C0 AF decode to 0x2F, below the two-byte minimum of 0x80, so this overlong "/"
        // is refused, as are surrogates.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace kpx::zippy
