#pragma once
// Loading errors: domain NSURLErrorDomain with the platform's codes. The user info holds a description, the
// failing URL without its query or user info (either may carry a token), and curl's own code and text when
// curl reported the failure. Header values never appear in an error.

#include <string>

#include "platform/foundation/error.h"
#include "platform/net/url.h"

namespace net {

inline constexpr long NSURLErrorUnknown = -1;
inline constexpr long NSURLErrorCancelled = -999;
inline constexpr long NSURLErrorBadURL = -1000;
inline constexpr long NSURLErrorTimedOut = -1001;
inline constexpr long NSURLErrorUnsupportedURL = -1002;
inline constexpr long NSURLErrorCannotFindHost = -1003;
inline constexpr long NSURLErrorCannotConnectToHost = -1004;
inline constexpr long NSURLErrorNetworkConnectionLost = -1005;
inline constexpr long NSURLErrorHTTPTooManyRedirects = -1007;
inline constexpr long NSURLErrorNotConnectedToInternet = -1009;
inline constexpr long NSURLErrorBadServerResponse = -1011;
inline constexpr long NSURLErrorUserCancelledAuthentication = -1012;
inline constexpr long NSURLErrorUserAuthenticationRequired = -1013;
inline constexpr long NSURLErrorFileDoesNotExist = -1100;
inline constexpr long NSURLErrorNoPermissionsToReadFile = -1102;
inline constexpr long NSURLErrorDataLengthExceedsMaximum = -1103;
inline constexpr long NSURLErrorSecureConnectionFailed = -1200;
inline constexpr long NSURLErrorServerCertificateUntrusted = -1202;
inline constexpr long NSURLErrorCannotCreateFile = -3000;
inline constexpr long NSURLErrorCannotWriteToFile = -3003;

inline constexpr const char* NSURLErrorFailingURLStringErrorKey = "NSErrorFailingURLStringKey";
inline constexpr const char* kCurlErrorCodeKey = "CurlErrorCode";
inline constexpr const char* kCurlErrorTextKey = "CurlErrorText";

// An NSURLErrorDomain error with the platform's description for `code` (or `description` when given).
ns::ErrorPtr makeURLError(long code, const URL* url, const std::string& description = {},
                          ns::ErrorPtr underlying = nullptr);
// The same with curl's code and text in the user info.
ns::ErrorPtr makeCurlURLError(long code, const URL* url, int curlCode, const std::string& curlText);

}  // namespace net
