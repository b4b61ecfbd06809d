/*
 * Hashes a text with a single OpenSSL call and spells the digest as lower-case hex, or throws when
 * the digest cannot be made.
 */
#include "platform/store/version_hash.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace store::detail {

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    static const char* hex = "0123456789abcdef";
    std::string result;
    for (unsigned int i = 0; i < length; ++i) {
        // The high four bits go first, so byte 0x3f becomes "3f".
        result += hex[digest[i] >> 4];
        result += hex[digest[i] & 15];
    }
    return result;
}

}  // namespace store::detail
