/*
 * Keeps one OpenSSL SHA-256 context and a byte count going as pieces are added, and turns the
 * digest so far into hexadecimal text when asked.
 */
#include "testing/http_server/body_digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace test_http {

struct BodyDigest::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

BodyDigest::BodyDigest() : state_(std::make_unique<State>()) {
    if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("body digest: no SHA-256");
}

BodyDigest::~BodyDigest() = default;

void BodyDigest::add(std::string_view bytes) {
    EVP_DigestUpdate(state_->context, bytes.data(), bytes.size());
    length_ += bytes.size();
}

std::string BodyDigest::hex() const {
    // Finished on a copy, so that more bytes can still follow.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Each step runs just when the one before succeeded, so `size` and `digest` are read after a
    // final call that returned 1. The copy is freed before the throw below.
    const bool done = copy && EVP_MD_CTX_copy_ex(copy, state_->context) == 1 && EVP_DigestFinal_ex(copy, digest, &size) == 1;
    EVP_MD_CTX_free(copy);
    if (!done) throw std::runtime_error("body digest: SHA-256 failed");
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        // High four bits first: a byte 0x3A gives '3' and then 'a'.
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    return text;
}

std::string BodyDigest::of(std::string_view bytes) {
    BodyDigest digest;
    digest.add(bytes);
    return digest.hex();
}

}  // namespace test_http
