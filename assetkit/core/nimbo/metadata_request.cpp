/*
 * Fetches an asset's metadata with one blocking GET and stores the outcome in the asset itself, so
 * the caller gets back just a result code. The reply is parsed and checked to be a map before the
 * asset is touched.
 */
#include "assetkit/core/nimbo/metadata_request.h"

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/nimbo/request_protocol.h"

namespace assetra::nimbo {

namespace {

constexpr const char* kMetadataOperation = "/:metadata";
constexpr const char* kValue = "value";

}  // namespace

Result AssetGetMetadata(ResourceProvider& provider, TaskProxy& proxy, const std::shared_ptr<Asset>& asset,
                        const std::string& key) {
    // An empty asset fails this cast too, so both cases end before a request is created.
    auto target = std::dynamic_pointer_cast<AssetImpl>(asset);
    if (!target) return kResultInvalidArgument;
    std::shared_ptr<network::HttpRequest> request = provider.CreateRequest();
    if (!request) return kResultFailed;
    request->SetUrl(provider.GetBaseUrl() + "/" + target->GetGuid() + kMetadataOperation);
    request->SetMethod(network::http_method::kGet);

    Result result = Send(request, proxy, provider);
    if (result != kResultSuccess) return result;
    std::shared_ptr<const network::HttpResponse> response = request->GetResponse();
    // Success without a response object leaves the asset as it was.
    if (!response) return kResultSuccess;

    std::shared_ptr<const serialize::JsonValue> reply;
    if (ParseValue(response->GetBodyString(), reply) != kResultSuccess || !reply ||
        reply->GetType() != serialize::JsonValue::kMap) {
        return kResultFailed;
    }
    auto described = std::make_shared<const Metadata>(reply->GetMap());
    // With the key "title" and the reply {"value": "Sky"}, the entry "title" becomes "Sky"; a
    // reply without "value" changes nothing and still succeeds.
    if (key.empty()) {
        target->ReplaceMetadata(Item::kMetadataFromService, described);
    } else if (auto value = described->find(kValue); value != described->end()) {
        target->UpdateMetadataEntry(key, value->second);
    }
    return kResultSuccess;
}

}  // namespace assetra::nimbo
