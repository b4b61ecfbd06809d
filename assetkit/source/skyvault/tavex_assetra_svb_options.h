#pragma once
// What the caller sets on the cloud-storage browser before each presentation.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "assetkit/source/core/tavex_assetra_options.h"
#include "platform/foundation/value.h"

class TavexAssetraSVBAsset;
class TavexAssetraSVBDownloadOptions;

class TavexAssetraSVBOptions : public TavexAssetraHandlerOptions {
public:
    // Name, MIME type (each empty when unknown) and the download options of the metadata (null without
    // metadata); NO drops the asset from the listing.
    using FileFilter = std::function<bool(const std::string& name, const std::string& mimeType, const ns::Value& metadata)>;
    using DownloadTypeBlock = std::function<int(const std::string& name, const std::string& mimeType, const ns::Value& metadata)>;
    using DownloadOptionsBlock =
        std::function<std::shared_ptr<TavexAssetraSVBDownloadOptions>(const std::shared_ptr<TavexAssetraSVBAsset>&)>;

    bool allow_multi_selection = false;
    bool asset_upload_mode = false;
    int thumbnail_mimetype = 1;
    FileFilter file_filter;
    DownloadTypeBlock download_type;
    DownloadOptionsBlock download_options;
    // Upload specifications; their type belongs to the upload side.
    std::vector<std::shared_ptr<void>> upload_asset_list;
};

using TavexAssetraSVBOptionsPtr = std::shared_ptr<TavexAssetraSVBOptions>;
