/*
 * Builds the GET request for an asset's content, sends it and delivers the body to a file or to
 * memory. Both entry points start with PrepareDownload, which obtains a request from the provider
 * and has its URL, headers, timeout and etag filled in. The file variant attaches a capped stream
 * before Send and moves the finished temporary file into place; the memory variant reads the
 * response that the request holds after Send.
 */
#include "assetkit/core/nimbo/download_requests.h"

#include <algorithm>
#include <atomic>

#include "assetkit/core/nimbo/capped_file_stream.h"
#include "assetkit/core/nimbo/constants.h"
#include "assetkit/core/nimbo/file_functions.h"
#include "assetkit/core/nimbo/request_protocol.h"

namespace assetra::nimbo {

namespace {

constexpr const char* kAcceptEncoding = "Accept-Encoding";
constexpr const char* kAccept = "Accept";
constexpr const char* kRenditionOperation = "/:rendition";
constexpr const char* kImageTypePrefix = "image/";

// Shared by the downloads to file and read once as each one creates its stream, so a change
// applies to later downloads, not to one already streaming.
std::atomic<std::uint64_t> gDownloadFileLimit{kMaximumDownloadFileSize};

// Adds "/:rendition" and its size for a known format, with the matching "Accept"; false when no size
// was added.
bool SetUrlParameters(const RenditionDownload& rendition, std::string& url, network::HttpRequest& request) {
    const std::string& format = rendition.GetFormat();
    if (format.empty()) return false;
    std::string type;
    if (format == rendition_formats::kJpg) {
        type = mime_types::kImageJpeg;
    } else if (format == rendition_formats::kPng) {
        type = mime_types::kImagePng;
    } else if (format == rendition_formats::kPdf) {
        type = mime_types::kApplicationPdf;
    } else {
        return false;
    }
    // The header and the operation are added before the lengths are looked at, so a known format
    // without any length still asks for a rendition although the answer is false.
    request.SetHeaderField(kAccept, type);
    url += kRenditionOperation;

    std::uint32_t size = 0;
    bool given = false;
    for (std::uint32_t length : {rendition.GetWidth(), rendition.GetHeight()}) {
        // kNoLength is the largest 32-bit value, so without this skip it would win the maximum
        // below.
        if (length == RenditionDownload::kNoLength) continue;
        // The URL carries one number, the larger length: 200 by 300 gives ";size=300", and 200
        // with kNoLength gives ";size=200".
        size = std::max(size, length);
        given = true;
    }
    // The flag tells a missing length from a length of zero: 0 by 0 still adds ";size=0".
    if (!given) return false;
    url += ";size=" + std::to_string(size);
    return true;
}

Result CreateAssetDownloadRequest(const std::shared_ptr<network::HttpRequest>& request, ResourceProvider& provider,
                                  double timeout, const std::shared_ptr<Asset>& asset, const DownloadOptions& options,
                                  const std::string& etag) {
    if (!asset) return kResultInvalidArgument;
    std::string url = provider.GetBaseUrl() + "/" + asset->GetGuid();
    request->SetHeaderField(kAcceptEncoding, "");
    if (options.GetType() == DownloadOptions::kTypeRendition) {
        if (const auto* rendition = dynamic_cast<const RenditionDownload*>(&options)) {
            SetUrlParameters(*rendition, url, *request);
        }
    } else if (options.GetType() == DownloadOptions::kTypePage) {
        if (const auto* page = dynamic_cast<const PageDownload*>(&options)) {
            SetUrlParameters(*page, url, *request);
            // Page 0 counts as a page. For PNG, 100 by 200 and page 2, the URL ends in
            // "/:rendition;size=200;page=2".
            if (page->GetPage() >= 0) url += ";page=" + std::to_string(page->GetPage());
        }
    }
    request->SetUrl(url);
    request->SetMethod(network::http_method::kGet);
    request->GetOptions()->SetTimeout(timeout);
    AddEtag(request, kETagNoneMatch, etag);
    return kResultSuccess;
}

// A request prepared for the download, or the failure.
Result PrepareDownload(ResourceProvider& provider, double timeout, const std::shared_ptr<Asset>& asset,
                       const DownloadOptions& options, const std::string& etag,
                       std::shared_ptr<network::HttpRequest>& request) {
    if (!asset) return kResultInvalidArgument;
    request = provider.CreateRequest();
    if (!request) return kResultFailed;
    return CreateAssetDownloadRequest(request, provider, timeout, asset, options, etag);
}

}  // namespace

Result AssetDownloadToFile(ResourceProvider& provider, double timeout, TaskProxy& proxy,
                           const std::shared_ptr<network::HttpRequestObserver>& observer,
                           const std::shared_ptr<Asset>& asset, const std::string& destination,
                           const DownloadOptions& options, const std::string& etag) {
    std::shared_ptr<network::HttpRequest> request;
    // Success converts to false, so only a failure returns here, before a temporary file exists
    // that would need deleting.
    if (Result prepared = PrepareDownload(provider, timeout, asset, options, etag, request)) return prepared;

    std::string temporary;
    // The temporary file lies in the destination's own folder, which keeps the final move a rename
    // within one directory.
    if (!detail::FSCreateTempFileAtPath(detail::FSGetRemoveLastComponentFromPath(destination), temporary)) {
        return kResultNoTemporaryFile;
    }
    Result result;
    {
        // The body streams into the temporary file, within the cap; it is on the disk and closed before the
        // move, and a body that did not get there fails like one that could not be written.
        auto body = std::make_shared<detail::CappedFileStream>(temporary, gDownloadFileLimit.load());
        request->SetResponseBodyStream(body);
        result = Send(request, proxy, provider, observer);
        // Detaches the stream so that the request no longer refers to it once it is committed and
        // closed.
        request->SetResponseBodyStream(nullptr);
        // Commit is tried only after a successful Send; when it fails, the changed result also
        // keeps the move below from running.
        if (result == kResultSuccess && !body->Commit()) result = kResultFailed;
        body->Close();
    }
    if (result == kResultSuccess && !detail::FSMoveFile(temporary, destination)) result = kResultNotMoved;
    // The answer is ignored because after a successful move there is nothing left under this name
    // to delete.
    detail::FSDeleteFile(temporary);
    return result;
}

Result AssetDownloadToMemory(ResourceProvider& provider, double timeout, TaskProxy& proxy,
                             const std::shared_ptr<network::HttpRequestObserver>& observer,
                             const std::shared_ptr<Asset>& asset, const DownloadOptions& options,
                             const std::string& etag, std::shared_ptr<const Data>& output) {
    std::shared_ptr<network::HttpRequest> request;
    if (Result prepared = PrepareDownload(provider, timeout, asset, options, etag, request)) return prepared;

    Result result = Send(request, proxy, provider, observer);
    std::shared_ptr<const network::HttpResponse> response = request->GetResponse();
    // Without a response the result of Send is passed on and the output stays as it was, so
    // success alone does not promise a record.
    if (result != kResultSuccess || !response) return result;
    const std::string type = response->GetHeaderField(header_field::kContentType);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: "image/png" passes, "text/image/" does not.
    if (type.rfind(kImageTypePrefix, 0) == 0) {
        output = Data::Create(type, ImageFromResponse(response));
    } else {
        unsigned long size = 0;
        const void* bytes = response->GetBodyData(size);
        output = Data::Create(type, bytes, bytes ? size : 0);
    }
    return result;
}

// The exchange reads the old cap and stores the new one in a single atomic step.
std::uint64_t SetDownloadFileLimitForTesting(std::uint64_t bytes) { return gDownloadFileLimit.exchange(bytes); }

}  // namespace assetra::nimbo
