/*
 * Sends a local file to the service with a conditional PUT, either as a new asset or over an
 * existing one. Both functions settle the content type first, so a bad argument costs no request,
 * then share PutRequest() and hand the request to Send() with the caller's proxy and observer. An
 * upload goes on to read the new asset's metadata with a second request.
 */
#include "assetkit/core/nimbo/upload_requests.h"

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/nimbo/constants.h"
#include "assetkit/core/nimbo/metadata.h"
#include "assetkit/core/nimbo/metadata_request.h"
#include "assetkit/core/nimbo/request_protocol.h"
#include "assetkit/core/nimbo/url_encode.h"

namespace assetra::nimbo {

namespace {

using serialize::JsonValue;

constexpr const char* kAnyEntity = "\"*\"";
// The standard form of "only when nothing is there yet".
constexpr const char* kNoEntity = "*";

// The identifier of the list's last collection; empty when that element is empty.
std::string JsonUidArray(const std::vector<std::shared_ptr<Collection>>& collections) {
    // back() on an empty list is undefined, so the caller checks for that first.
    return collections.back() ? collections.back()->GetGuid() : std::string();
}

// Returns null when the provider makes no request, which both callers answer with kResultFailed.
// Only an update can arrive with an empty type, and then no Content-Type is set.
std::shared_ptr<network::HttpRequest> PutRequest(ResourceProvider& provider, double timeout, const std::string& url,
                                                 const std::string& source, const std::string& type) {
    std::shared_ptr<network::HttpRequest> request = provider.CreateRequest();
    if (!request) return nullptr;
    request->SetUrl(url);
    request->SetMethod(network::http_method::kPut);
    request->SetRequestBodyFile(source);
    request->GetOptions()->SetTimeout(timeout);
    if (!type.empty()) request->SetHeaderField(header_field::kContentType, type);
    return request;
}

}  // namespace

Result AssetUploadFromFile(ResourceProvider& provider, double timeout, TaskProxy& proxy,
                           const std::shared_ptr<network::HttpRequestObserver>& observer, const std::string& source,
                           const JsonValue& metadata, StorageType,
                           const std::shared_ptr<const std::vector<std::shared_ptr<Collection>>>& collections,
                           std::shared_ptr<Asset>& output) {
    std::string name;
    std::string type;
    // Metadata that is not a map leaves both strings empty and so ends at the type check below.
    if (metadata.GetType() == JsonValue::kMap) {
        GetName(metadata.GetMap(), name);
        GetMimeType(metadata.GetMap(), type);
    }
    if (type.empty()) return kResultInvalidArgument;

    std::string path;
    if (collections && !collections->empty()) {
        std::string collection = JsonUidArray(*collections);
        if (!collection.empty()) path = collection + "/";
    }
    // Only the name is encoded. The collection's identifier already is, and its slashes must stay:
    // "files/Work" and "a b.png" give "files/Work/a%20b%2Epng".
    if (!name.empty()) path += detail::UrlEncode(name);

    std::shared_ptr<network::HttpRequest> request =
        PutRequest(provider, timeout, provider.GetBaseUrl() + "/" + path, source, type);
    if (!request) return kResultFailed;
    // A new asset never takes the place of one already there (another device's, or one this same save
    // sent a moment ago): the service refuses with 412, which answers 107.
    request->SetHeaderField(network::header_field::kIfNoneMatch, kNoEntity);
    Result result = Send(request, proxy, provider, observer);
    if (result != kResultSuccess) return VirusDetected(request->GetResponse()) ? kResultInfected : result;
    if (path.empty()) return kResultUnusableReply;

    std::shared_ptr<AssetImpl> asset = AssetImpl::Create(path, Item::kMetadataLocal, {});
    // Set before the metadata is read, so the caller has the uploaded asset even when that read
    // fails.
    output = asset;
    // The task's own status and headers stay those of the upload.
    DummyTaskProxy metadataProxy;
    return AssetGetMetadata(provider, metadataProxy, asset, "");
}

Result AssetUpdateFromFile(ResourceProvider& provider, double timeout, TaskProxy& proxy,
                           const std::shared_ptr<network::HttpRequestObserver>& observer,
                           const std::shared_ptr<Asset>& asset, const std::string& source, const JsonValue& metadata,
                           StorageType, const std::string& etag) {
    if (!asset) return kResultInvalidArgument;
    std::string type;
    if (metadata.GetType() == JsonValue::kMap) GetMimeType(metadata.GetMap(), type);
    // The metadata's type wins; the asset's own is looked up only when that is empty.
    if (type.empty() && !GetMimeType(asset->GetMetadata(), type)) return kResultInvalidArgument;

    std::shared_ptr<network::HttpRequest> request =
        PutRequest(provider, timeout, provider.GetBaseUrl() + "/" + asset->GetGuid(), source, type);
    if (!request) return kResultFailed;
    AddEtag(request, kETagMatch, etag.empty() ? std::string(kAnyEntity) : etag);
    Result result = Send(request, proxy, provider, observer);
    return VirusDetected(request->GetResponse()) ? kResultInfected : result;
}

}  // namespace assetra::nimbo
