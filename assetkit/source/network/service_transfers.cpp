/*
 * Runs the blocking transfers of the web image sources and condenses each into one result code. A
 * fetch caps the body size on its own copy of the request, sends it through the synchronous
 * loader, and lets TransferResultCode judge response and error together. Only after a success is
 * the body parsed or decoded, and the caller's output written. Image addresses are checked and
 * turned into requests beforehand.
 */
#include "assetkit/source/network/service_transfers.h"

#include <unistd.h>

#include "assetkit/source/network/picker_service_settings.h"
#include "assetkit/source/network/result_code.h"
#include "assetkit/source/network/synchronous_request.h"
#include "platform/foundation/json.h"
#include "platform/graphics/image.h"
#include "platform/net/url.h"

namespace assetra::mui {

std::optional<net::URLRequest> ImageRequest(const std::string& address, bool raiseToHttps) {
    auto url = net::URL::URLWithString(address);
    if (!url || !url->isHTTP() || url->host().empty()) return std::nullopt;
    if (raiseToHttps && url->scheme() == "http" && !IsLoopbackHostName(url->host())) {
        url = net::URL::URLWithString("https" + url->absoluteString().substr(4));
        if (!url) return std::nullopt;
    }
    return net::URLRequest(*url);
}

ResultType FetchJson(net::URLRequest request, TavexAssetraNetworkTaskProxy* proxy, ns::Value& reply) {
    request.setMaximumResponseBodySize(kMaximumServiceReplyBytes);
    std::optional<ns::Data> data;
    net::HTTPURLResponsePtr response;
    ns::ErrorPtr error;
    SendSynchronousRequestForData(request, proxy, &data, &response, &error, false);
    const ResultType result = TransferResultCode(response, error);
    if (result != cloud::NetworkTask::kResultSuccess) return result;
    // A reply without a body is parsed as empty text, with no read through a null pointer.
    auto parsed = ns::jsonFromData(std::string_view(reinterpret_cast<const char*>(data ? data->data() : nullptr),
                                                    data ? data->size() : 0));
    if (!parsed) return cloud::NetworkTask::kResultServerError;
    // The caller's value changes on success alone; the failures have returned before this point.
    reply = std::move(*parsed);
    return cloud::NetworkTask::kResultSuccess;
}

ResultType FetchImage(net::URLRequest request, TavexAssetraNetworkTaskProxy* proxy, bool progress,
                      ui::ImagePtr& image) {
    request.setMaximumResponseBodySize(PickerImageTransferLimit());
    std::optional<ns::Data> data;
    net::HTTPURLResponsePtr response;
    ns::ErrorPtr error;
    SendSynchronousRequestForData(request, proxy, &data, &response, &error, progress);
    const ResultType result = TransferResultCode(response, error);
    if (result != cloud::NetworkTask::kResultSuccess) return result;
    cg::ImagePtr decoded = data ? cg::Image::fromData(*data) : nullptr;
    // The load itself succeeded, so a body that is no image is put down to the server.
    if (!decoded) return cloud::NetworkTask::kResultServerError;
    image = std::make_shared<ui::Image>(decoded);
    return cloud::NetworkTask::kResultSuccess;
}

ResultType FetchFile(net::URLRequest request, TavexAssetraNetworkTaskProxy* proxy, const std::string& path,
                     bool progress) {
    request.setMaximumResponseBodySize(PickerImageTransferLimit());
    net::HTTPURLResponsePtr response;
    ns::ErrorPtr error;
    SendSynchronousRequestForFile(request, proxy, path, &response, &error, progress);
    const ResultType result = TransferResultCode(response, error);
    // An error page is no download either.
    if (result != cloud::NetworkTask::kResultSuccess && !path.empty()) ::unlink(path.c_str());
    return result;
}

}  // namespace assetra::mui
