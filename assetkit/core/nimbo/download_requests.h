#pragma once
// The blocking requests that fetch an asset's content: the stored file, a rendition or a page rendition,
// into a file (through a private temporary file moved over the destination) or into memory.

#include <cstdint>
#include <memory>
#include <string>

#include "assetkit/core/network/http_request.h"
#include "assetkit/core/nimbo/asset.h"
#include "assetkit/core/nimbo/data.h"
#include "assetkit/core/nimbo/download_options.h"
#include "assetkit/core/nimbo/resource_provider.h"
#include "assetkit/core/nimbo/result.h"
#include "assetkit/core/nimbo/task.h"

namespace assetra::nimbo {

// A download to file stops, failing with 3, once its body passes this many bytes, so no service can fill
// the disk; a body that cannot be written fails the same way. Downloads to memory stop at the HTTP
// layer's in-memory cap.
inline constexpr std::uint64_t kMaximumDownloadFileSize = 8ull * 1024 * 1024 * 1024;

// The destination is written only by the final move, so it is whole or untouched whatever happens; the
// temporary file is gone afterwards in every case. A non-empty tag makes the download conditional
// (100 when unchanged).
Result AssetDownloadToFile(ResourceProvider& provider, double timeout, TaskProxy& proxy,
                           const std::shared_ptr<network::HttpRequestObserver>& observer,
                           const std::shared_ptr<Asset>& asset, const std::string& destination,
                           const DownloadOptions& options, const std::string& etag);

// An "image/..." body becomes an image record (its image null when it does not decode), any other body
// a record of its exact bytes. The output is set only on success.
Result AssetDownloadToMemory(ResourceProvider& provider, double timeout, TaskProxy& proxy,
                             const std::shared_ptr<network::HttpRequestObserver>& observer,
                             const std::shared_ptr<Asset>& asset, const DownloadOptions& options,
                             const std::string& etag, std::shared_ptr<const Data>& output);

// Lowers the download-to-file cap until the returned value is set back.
std::uint64_t SetDownloadFileLimitForTesting(std::uint64_t bytes);

}  // namespace assetra::nimbo
