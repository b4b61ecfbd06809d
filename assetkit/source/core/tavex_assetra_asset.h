#pragma once
// What every source of the kit delivers for one pick: a picture, a downloaded or referenced file, or a
// photo-library entry, with what the source knows about where it came from.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/assets_library.h"
#include "platform/uikit/image.h"

class TavexAssetraAsset {
public:
    virtual ~TavexAssetraAsset() = default;

    virtual ui::ImagePtr image() const = 0;
    virtual void setImage(ui::ImagePtr image) = 0;
    // A file URL.
    virtual std::optional<std::string> file_path() const = 0;
    virtual void setFile_path(std::optional<std::string> url) = 0;
    virtual ui::ALAssetPtr al_asset() const = 0;
    virtual void setAl_asset(ui::ALAssetPtr asset) = 0;
    // A cloud item's MIME type; "n.a." for the kit's other records.
    virtual std::string asset_type() const = 0;
    virtual void setAsset_type(std::string type) = 0;
    virtual std::string sv_asset_id() const = 0;
    virtual void setSv_asset_id(std::string identifier) = 0;
    virtual int flickr_license() const = 0;
    virtual void setFlickr_license(int license) = 0;
    virtual std::optional<std::string> flickr_public_url() const = 0;
    virtual void setFlickr_public_url(std::optional<std::string> url) = 0;
    virtual std::optional<std::string> google_unescaped_url() const = 0;
    virtual void setGoogle_unescaped_url(std::optional<std::string> url) = 0;
    virtual std::optional<std::string> google_original_context_url() const = 0;
    virtual void setGoogle_original_context_url(std::optional<std::string> url) = 0;
    virtual bool google_original_not_found() const = 0;
    virtual void setGoogle_original_not_found(bool notFound) = 0;
};

using TavexAssetraAssetPtr = std::shared_ptr<TavexAssetraAsset>;
using TavexAssetraAssetArray = std::vector<TavexAssetraAssetPtr>;
