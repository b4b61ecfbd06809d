/*
 * Maps the outcome of a URL load onto the picker's result codes through two tables, one for HTTP
 * statuses and one for loading error codes. The request form consults just one of them, with the
 * response taking precedence over the error. The transfer form starts from that answer and lets an
 * error overrule a successful status, so a body cut short does not pass as complete.
 */
#include "assetkit/source/network/result_code.h"

#include "platform/net/url_error.h"

namespace assetra::mui {

namespace {

using Result = cloud::NetworkTask::ResultType;

Result resultForStatus(int status) {
    switch (status) {
        case 200:
        case 201: return cloud::NetworkTask::kResultSuccess;
        case 304: return cloud::NetworkTask::kResultNotModified;
        case 400: return cloud::NetworkTask::kResultBadRequest;
        case 401: return cloud::NetworkTask::kResultUnauthorized;
        case 403: return cloud::NetworkTask::kResultForbidden;
        case 404: return cloud::NetworkTask::kResultNotFound;
        case 406: return cloud::NetworkTask::kResultNotAcceptable;
        // Other statuses, 204 and 500 among them, do not count as success.
        default: return cloud::NetworkTask::kResultOther;
    }
}

Result resultForErrorCode(long code) {
    switch (code) {
        case -1009:
        case -1202: return cloud::NetworkTask::kResultNoConnection;
        case -1005:
        case -1200:
        case -1201:
        case -1203:
        case -1204:
        case -1205:
        case -1206: return cloud::NetworkTask::kResultConnectionLost;
        case -1001:
        case -1003:
        case -1004: return cloud::NetworkTask::kResultServerNotResponding;
        case -1018: return cloud::NetworkTask::kResultRoamingNotAllowed;
        case -1012: return cloud::NetworkTask::kResultUnauthorized;
        default: return cloud::NetworkTask::kResultOther;
    }
}

}  // namespace

Result RequestResultCode(const net::HTTPURLResponsePtr& response, const ns::ErrorPtr& error) {
    if (response) return resultForStatus(response->statusCode());
    if (error) return resultForErrorCode(error->code());
    return cloud::NetworkTask::kResultOther;
}

Result TransferResultCode(const net::HTTPURLResponsePtr& response, const ns::ErrorPtr& error) {
    const Result byResponse = RequestResultCode(response, error);
    // A 404 with an error stays "not found"; a 200 with error -1005 goes on and ends as
    // "connection lost".
    if (!error || (response && byResponse != cloud::NetworkTask::kResultSuccess)) return byResponse;
    // Refused for its announced or actual length, before or after the status arrived.
    if (error->code() == net::NSURLErrorDataLengthExceedsMaximum) return cloud::NetworkTask::kResultServerError;
    return resultForErrorCode(error->code());
}

}  // namespace assetra::mui
