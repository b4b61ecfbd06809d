#pragma once
// The request as the transport carries it out, over the platform layer's URL loading.
//
// Send runs one exchange on the calling worker thread (never the main thread) and returns its result:
// the answer's HTTP status, or a transport result (1001 when cancelled, 1002 to 1006 from the loader's
// error, 1000 for the rest). Every request states "Content-Length": the body's length, 0 without one.
// The answer's body goes to the caller's stream, else to the response file (created or emptied), else to
// memory. "Authorization" and "X-Api-Key" go only to the URL's own origin: a redirect elsewhere is
// followed without them, and a redirect from https to http is refused.
//
// Bodies kept in memory are capped at kMaximumInMemoryBodySize: a larger answer fails the exchange
// (1000) rather than exhaust memory, and so does a request body stream longer than that. Bodies streamed
// to the response file or the caller's stream stop at kMaximumStreamedBodySize (the stream may stop
// sooner). A request-body
// file that cannot be read, or a response file that cannot be created or written, fails the exchange
// (1000) and is told in the system log, never with a header value.

#include <cstdint>
#include <memory>

#include "assetkit/core/network/detail/http/http_request_impl.h"

namespace assetra::network {

inline constexpr std::int64_t kMaximumInMemoryBodySize = 64ll * 1024 * 1024;
inline constexpr std::int64_t kMaximumStreamedBodySize = 8ll * 1024 * 1024 * 1024;

class IosxHttpRequestImpl : public HttpRequestImpl {
public:
    HttpResult Send() override;

    // The body and its destination are read from the request's fields by each Send, so an exchange sent
    // again sees them as they are then.
    void SetRequestBodyFileImpl(const std::string&) override {}
    void SetRequestBodyStringImpl(const std::string&) override {}
    void SetRequestBodyDataImpl(const void*, unsigned long) override {}
    void SetRequestBodyStreamImpl(const std::shared_ptr<InputStream>&, unsigned long long) override {}
    void SetResponseBodyStreamImpl(const std::shared_ptr<OutputStream>&) override {}
    void SetResponseBodyFileImpl(const std::string&) override {}
};

}  // namespace assetra::network
