/*
 * Turns names that may come from a server into paths under the session's download folder, and
 * wraps value conversion and percent encoding. GetDownloadLocationURL passes both of its names
 * through SafePathComponent, so neither can add a separator or climb out of the folder.
 */
#include "assetkit/source/network/utilities.h"

#include <openssl/evp.h>

#include <filesystem>

#include "assetkit/source/network/kit_session.h"
#include "platform/net/url.h"

namespace assetra::mui {

namespace {

// Compares plain ASCII ranges, so the result doesn't depend on the locale and the bytes of a
// multi-byte UTF-8 character fail.
bool isSafeNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

std::string sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xaf becomes "af", and the 32 bytes of a SHA-256 digest become
        // 64 digits.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xf];
    }
    return hex;
}

}  // namespace

std::string SafePathComponent(std::string_view name) {
    // "photo.jpg" is kept, while "a/b" is replaced by its digest because of the slash.
    bool safe = !name.empty() && name != "." && name != "..";
    for (char c : name) safe = safe && isSafeNameCharacter(c);
    return safe ? std::string(name) : sha256Hex(name);
}

std::string GetDownloadLocationURL(const std::string& subfolder, const std::string& fileName) {
    std::string path = SessionSlot::Acquire()->GetDownloadLocation();
    if (path.empty()) return {};
    if (!subfolder.empty()) {
        path += '/';
        path += SafePathComponent(subfolder);
        std::error_code ignored;
        std::filesystem::create_directories(path, ignored);
    }
    if (!fileName.empty()) {
        path += '/';
        path += SafePathComponent(fileName);
    }
    return path;
}

ns::Value Convert(const std::string& text) { return ns::Value(text); }

std::string Convert(const ns::Value& value) { return value.isString() ? value.stringValue() : std::string(); }

namespace cloud {

std::string UrlEncode(std::string_view text) { return net::percentEncode(text); }

}  // namespace cloud

}  // namespace assetra::mui
