/*
 * Carries one request through its exchange: Send stamps the headers from the ResourceProvider,
 * blocks in the request, passes status and response headers to the TaskProxy and lets
 * ResultFromHttpResult choose the code. That code steers the loop, because kResultNotAuthorized
 * leads to a token refresh and a second pass. The other functions stand beside Send: AddEtag works
 * on a request, while ParseValue and VirusDetected read a reply.
 */
#include "assetkit/core/nimbo/request_protocol.h"

#include <sstream>

#include "assetkit/core/nimbo/constants.h"
#include "assetkit/core/serialize/json_decode.h"

namespace assetra::nimbo {

namespace {

constexpr unsigned kJsonDepthLimit = 500;
constexpr const char* kInfectedBody = "upload content is infected";

}  // namespace

void DummyTaskProxy::ChangeResponseHeaders(const network::HeaderMap& headers) {
    // Stores a copy behind a new pointer, so a map fetched earlier through GetResponseHeaders
    // stays as it was.
    mResponseHeaders = std::make_shared<const network::HeaderMap>(headers);
}

Result ResultFromHttpResult(network::HttpResult answer) {
    // Statuses are matched one by one, not by range: 206 or 503 has no case and becomes
    // kResultFailed (3).
    switch (answer) {
        case 200:
        case 201:
        case 204:
            return kResultSuccess;
        case 202:
            return kResultAccepted;
        case 304:
            return kResultNotModified;
        case 400:
            return kResultBadRequest;
        case 401:
        // Shares the result of 401, so Send also asks for a new token when authentication was
        // cancelled.
        case network::kHttpResultAuthenticationCancelled:
            return kResultNotAuthorized;
        case 403:
            return kResultForbidden;
        case 404:
            return kResultNotFound;
        case 406:
            return kResultNotAcceptable;
        case 409:
            return kResultConflict;
        case 412:
            return kResultPreconditionFailed;
        case 500:
            return kResultServerError;
        case network::kHttpResultCancelled:
            return kResultCancelled;
        case network::kHttpResultNotConnected:
            return kResultNotConnected;
        case network::kHttpResultConnectionLost:
            return kResultConnectionLost;
        case network::kHttpResultCannotReachHost:
            return kResultCannotReachHost;
        case network::kHttpResultRoamingOff:
            return kResultRoamingOff;
        default:
            return kResultFailed;
    }
}

Result Send(const std::shared_ptr<network::HttpRequest>& request, TaskProxy& proxy, ResourceProvider& provider,
            const std::shared_ptr<network::HttpRequestObserver>& observer) {
    if (!request) return kResultInvalidArgument;
    proxy.ChangeHttpRequest(request);
    Result result = kResultFailed;
    // Two passes at most. With 401, a granted refresh and then 200, the second pass ends in
    // kResultSuccess; with 401 twice the loop runs out and kResultNotAuthorized is returned.
    for (int pass = 0; pass < 2; ++pass) {
        const std::string userAgent = provider.GetUserAgentString();
        if (!userAgent.empty()) request->SetHeaderField(header_field::kUserAgent, userAgent);
        // Stamped anew in each pass, since a refresh may have changed the token.
        // ResourceProviderImpl also records here which token this thread was given, and its
        // CreateAccessToken looks that up by thread, so both calls must stay on one thread.
        request->SetHeaderField(header_field::kAuthorization,
                                std::string(header_field::kBearer) + provider.GetAccessToken());
        request->SetHeaderField(header_field::kApiKey, provider.GetApiKey());
        request->SetObserver(observer);

        const network::HttpResult answer = request->Send();
        proxy.ChangeHTTPStatus(answer);
        if (std::shared_ptr<const network::HttpResponse> response = request->GetResponse()) {
            std::shared_ptr<const network::HeaderMap> headers = response->GetHeaderFields();
            if (headers && !headers->empty()) proxy.ChangeResponseHeaders(*headers);
        }
        result = ResultFromHttpResult(answer);
        if (result != kResultNotAuthorized) break;
        // The refresh is asked for after the second refusal too, so the coordinator learns that the
        // fresh token failed as well.
        if (!provider.CreateAccessToken()) break;
    }
    proxy.ResetHttpRequest();
    return result;
}

Result Send(const std::shared_ptr<network::HttpRequest>& request, TaskProxy& proxy, ResourceProvider& provider) {
    return Send(request, proxy, provider, nullptr);
}

void AddEtag(const std::shared_ptr<network::HttpRequest>& request, ETagKind kind, std::string tag) {
    if (!request || tag.empty()) return;
    if (tag.front() != '"') tag = "\"" + tag + "\"";
    request->SetHeaderField(kind == kETagNoneMatch ? network::header_field::kIfNoneMatch
                                                   : network::header_field::kIfMatch,
                            tag);
}

Result ParseValue(const std::string& text, std::shared_ptr<const serialize::JsonValue>& value) {
    // Cleared first, and filled only after a complete decode, so a failed parse leaves the caller
    // neither an older value nor a partial one.
    value.reset();
    if (text.empty()) return kResultSuccess;
    try {
        auto decoded = std::make_shared<serialize::JsonValue>();
        serialize::JsonParseError error;
        std::istringstream stream(text);
        if (!serialize::JsonDecode(*decoded, stream, error, kJsonDepthLimit, 0)) return kResultFailed;
        value = std::move(decoded);
        return kResultSuccess;
    } catch (...) {
        return kResultFailed;
    }
}

bool VirusDetected(const std::shared_ptr<const network::HttpResponse>& response) {
    return response && response->GetHttpResult() == 403 && response->GetBodyString() == kInfectedBody;
}

}  // namespace assetra::nimbo
