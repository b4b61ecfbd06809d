#include "assetkit/source/network/result_code.h"

#include "platform/net/url_error.h"

namespace assetra::mui {

namespace {

using Result = cloud::NetworkTask::ResultType;

Result resultForStatus(int status) {
    switch (status) {
        case 200:
        case 201: return cloud::NetworkTask::kSuccess;
        case 304: return cloud::NetworkTask::kNotModified;
        case 400: return cloud::NetworkTask::kBadRequest;
        case 401: return cloud::NetworkTask::kUnauthorized;
        case 403: return cloud::NetworkTask::kForbidden;
        case 404: return cloud::NetworkTask::kNotFound;
        case 406: return cloud::NetworkTask::kNotAcceptable;
        default: return cloud::NetworkTask::kOther;
    }
}

Result resultForErrorCode(long code) {
    switch (code) {
        case -1009:
        case -1202: return cloud::NetworkTask::kNoConnection;
        case -1005:
        case -1200:
        case -1201:
        case -1203:
        case -1204:
        case -1205:
        case -1206: return cloud::NetworkTask::kConnectionLost;
        case -1001:
        case -1003:
        case -1004: return cloud::NetworkTask::kServerNotResponding;
        case -1018: return cloud::NetworkTask::kRoamingNotAllowed;
        case -1012: return cloud::NetworkTask::kUnauthorized;
        default: return cloud::NetworkTask::kOther;
    }
}

}  // namespace

Result RequestResultCode(const net::HTTPURLResponsePtr& response, const ns::ErrorPtr& error) {
    if (response) return resultForStatus(response->statusCode());
    if (error) return resultForErrorCode(error->code());
    return cloud::NetworkTask::kOther;
}

Result TransferResultCode(const net::HTTPURLResponsePtr& response, const ns::ErrorPtr& error) {
    const Result byResponse = RequestResultCode(response, error);
    if (!error || (response && byResponse != cloud::NetworkTask::kSuccess)) return byResponse;
    // Refused for its announced or actual length, before or after the status arrived.
    if (error->code() == net::NSURLErrorDataLengthExceedsMaximum) return cloud::NetworkTask::kServerError;
    return resultForErrorCode(error->code());
}

}  // namespace assetra::mui
