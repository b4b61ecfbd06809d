#pragma once
// While it lives, loads in this process trust the loopback test servers made with
// test_http::Transport::TrustedTLS (and nothing else), so a secure request can meet a server that answers
// it. Header only: link dorvo_net and dorvo_test_http_server.

#include "platform/net/test_hooks.h"
#include "testing/http_server/loopback_http_server.h"

namespace test_http {

class TrustTestServers {
public:
    TrustTestServers() { net::setTrustedCertificatesForTesting(LoopbackServer::trustedCertificatePEM()); }
    ~TrustTestServers() { net::setTrustedCertificatesForTesting({}); }
    TrustTestServers(const TrustTestServers&) = delete;
    TrustTestServers& operator=(const TrustTestServers&) = delete;
};

}  // namespace test_http
