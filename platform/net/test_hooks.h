#pragma once
// What tests of network clients need from the loading itself, and nothing ships with set:
// - counting the answer bytes each load hands on to its caller, so that a test can tell how much of a
//   hostile answer a client took in without measuring the process;
// - trusting the certificate of a loopback TLS test server, so that a secure request can meet a server
//   that answers it (verification itself stays on: only the certificates it trusts change).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/net/url.h"

namespace net {

// Called on the loading thread for each piece of an answer body its caller took: the request's own URL, the
// piece's length and the body's bytes taken so far (after the piece). Empty stops the counting.
using ResponseBodyMeter = std::function<void(const URL& requestURL, std::size_t pieceLength, std::int64_t bodyBytes)>;
void setResponseBodyMeterForTesting(ResponseBodyMeter meter);

// PEM certificates that loads verify servers against instead of the system's trust store; empty gives the
// system's store back.
void setTrustedCertificatesForTesting(std::string pem);

namespace detail {
void meterResponseBody(const URL& requestURL, std::size_t pieceLength, std::int64_t bodyBytes);
// Empty unless a test set certificates.
std::string certificatesTrustedByTests();
}  // namespace detail

}  // namespace net
