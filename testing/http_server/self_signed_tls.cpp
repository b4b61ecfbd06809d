#include "testing/http_server/self_signed_tls.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace test_http {

namespace {

class OpenSSLStream : public TLSStream {
public:
    // Takes ownership of a session whose handshake is done. SSL_free leaves the socket open,
    // because SSL_set_fd does not hand over the descriptor, so closing it stays with the caller.
    explicit OpenSSLStream(SSL* ssl) : ssl_(ssl) {}
    ~OpenSSLStream() override { SSL_free(ssl_); }
    long read(char* buffer, std::size_t size) override { return SSL_read(ssl_, buffer, static_cast<int>(size)); }
    long write(std::string_view bytes) override {
        return SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
    }

private:
    SSL* ssl_;
};

}  // namespace

struct SelfSignedTLS::Context {
    SSL_CTX* ssl = nullptr;
    std::string certificatePEM;
    ~Context() { SSL_CTX_free(ssl); }
};

SelfSignedTLS::SelfSignedTLS() : context_(std::make_unique<Context>()) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    if (!key || !certificate) throw std::runtime_error("loopback server: no key");
    // The encoded version counts from zero: 2 means X.509 v3, which the extension below needs.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Offsets in seconds from now: valid from an hour ago until a day ahead.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX extensions;
    X509V3_set_ctx_nodb(&extensions);
    X509V3_set_ctx(&extensions, certificate, certificate, nullptr, nullptr, 0);
    // Clients match an IP address against this extension rather than the common name.
    if (X509_EXTENSION* ip = X509V3_EXT_conf_nid(nullptr, &extensions, NID_subject_alt_name, "IP:127.0.0.1")) {
        X509_add_ext(certificate, ip, -1);
        X509_EXTENSION_free(ip);
    }
    // The signature covers all fields set above, so any further change must come before it.
    X509_sign(certificate, key, EVP_sha256());
    if (BIO* pem = BIO_new(BIO_s_mem())) {
        if (PEM_write_bio_X509(pem, certificate) == 1) {
            char* bytes = nullptr;
            // The pointer leads into the BIO's own buffer, hence the copy before BIO_free.
            long length = BIO_get_mem_data(pem, &bytes);
            if (length > 0) context_->certificatePEM.assign(bytes, static_cast<std::size_t>(length));
        }
        BIO_free(pem);
    }
    context_->ssl = SSL_CTX_new(TLS_server_method());
    bool ready = context_->ssl && SSL_CTX_use_certificate(context_->ssl, certificate) == 1 &&
                 SSL_CTX_use_PrivateKey(context_->ssl, key) == 1;
    // The context holds its own references to both, and releasing them before the check covers
    // success and failure alike.
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!ready) throw std::runtime_error("loopback server: no TLS context");
}

SelfSignedTLS::~SelfSignedTLS() = default;

const std::string& SelfSignedTLS::certificatePEM() const { return context_->certificatePEM; }

std::unique_ptr<TLSStream> SelfSignedTLS::accept(int fd) {
    SSL* ssl = SSL_new(context_->ssl);
    if (!ssl) return nullptr;
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        return nullptr;
    }
    return std::make_unique<OpenSSLStream>(ssl);
}

}  // namespace test_http
