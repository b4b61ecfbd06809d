#pragma once
// TLS for the loopback test server: a key and a self-signed certificate for 127.0.0.1 made in memory, which
// no trust store knows, so a client that verifies certificates must refuse it.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace test_http {

class TLSStream {
public:
    virtual ~TLSStream() = default;
    // Like recv and send: bytes moved, 0 or less when the connection is over.
    virtual long read(char* buffer, std::size_t size) = 0;
    virtual long write(std::string_view bytes) = 0;
};

class SelfSignedTLS {
public:
    SelfSignedTLS();
    ~SelfSignedTLS();
    // Runs the server side of the handshake on a connected socket; nothing when the client gives up.
    std::unique_ptr<TLSStream> accept(int fd);
    const std::string& certificatePEM() const;

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

}  // namespace test_http
