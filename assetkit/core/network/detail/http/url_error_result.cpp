/*
 * Maps the loader's many URL error codes onto the few transport results that callers tell apart.
 */
#include "assetkit/core/network/detail/http/url_error_result.h"

namespace assetra::network {

HttpResult HttpResultForURLError(long code) {
    switch (code) {
        case -1009: return kHttpResultNotConnected;
        case -1005: return kHttpResultConnectionLost;
        // Timed out, host not found and connection refused all count as an unreachable host.
        case -1001:
        case -1003:
        case -1004: return kHttpResultCannotReachHost;
        case -1018: return kHttpResultRoamingOff;
        case -1012: return kHttpResultAuthenticationCancelled;
        default:
            // -1200 to -1206: the secure connection or a certificate failed.
            if (code <= -1200 && code >= -1206) return kHttpResultConnectionLost;
            // Codes outside the range, such as -1207, end here.
            return kHttpResultFailed;
    }
}

}  // namespace assetra::network
