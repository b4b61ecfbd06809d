#include "platform/net/url_error.h"

namespace net {

namespace {

std::string descriptionForCode(long code) {
    switch (code) {
        case NSURLErrorCancelled: return "The request was cancelled.";
        case NSURLErrorBadURL: return "The URL or the request is not valid.";
        case NSURLErrorTimedOut: return "The request timed out.";
        case NSURLErrorUnsupportedURL: return "The URL's scheme is not supported.";
        case NSURLErrorCannotFindHost: return "A server with the specified host name could not be found.";
        case NSURLErrorCannotConnectToHost: return "Could not connect to the server.";
        case NSURLErrorNetworkConnectionLost: return "The network connection was lost.";
        case NSURLErrorHTTPTooManyRedirects: return "Too many HTTP redirects.";
        case NSURLErrorNotConnectedToInternet: return "The Internet connection appears to be offline.";
        case NSURLErrorBadServerResponse: return "The server sent an answer that could not be read.";
        case NSURLErrorFileDoesNotExist: return "The file to send does not exist.";
        case NSURLErrorNoPermissionsToReadFile: return "The file to send could not be read.";
        case NSURLErrorDataLengthExceedsMaximum: return "The answer is larger than the request allows.";
        case NSURLErrorSecureConnectionFailed:
            return "A TLS error has occurred and a secure connection to the server cannot be made.";
        case NSURLErrorServerCertificateUntrusted: return "The certificate for this server is not trusted.";
        case NSURLErrorCannotCreateFile: return "The file for the answer could not be created.";
        case NSURLErrorCannotWriteToFile: return "The answer could not be written to its file.";
        default: return "An unknown network error occurred.";
    }
}

}  // namespace

ns::ErrorPtr makeURLError(long code, const URL* url, const std::string& description, ns::ErrorPtr underlying) {
    ns::Dictionary info;
    info[ns::NSLocalizedDescriptionKey] = description.empty() ? descriptionForCode(code) : description;
    if (url) info[NSURLErrorFailingURLStringErrorKey] = url->redactedString();
    return ns::Error::make(ns::NSURLErrorDomain, code, std::move(info), std::move(underlying));
}

ns::ErrorPtr makeCurlURLError(long code, const URL* url, int curlCode, const std::string& curlText) {
    ns::Dictionary info;
    info[ns::NSLocalizedDescriptionKey] = descriptionForCode(code);
    if (url) info[NSURLErrorFailingURLStringErrorKey] = url->redactedString();
    info[kCurlErrorCodeKey] = curlCode;
    info[kCurlErrorTextKey] = curlText;
    return ns::Error::make(ns::NSURLErrorDomain, code, std::move(info));
}

}  // namespace net
