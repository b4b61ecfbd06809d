/*
 * Holds what is known about one pick as plain values behind the asset interface. A factory makes
 * the record through a shared pointer and sets its picture, file URL or library entry; the source
 * then adds the origin details through the setters. No setter checks its value or touches another
 * field, so the order of calls does not matter and the record can hold several kinds of content at
 * once. Nothing here locks.
 */
#pragma once
// The kit's own record of a pick. Sources make it through one of the factories and fill in what they
// know about the item's origin afterwards.

#include "assetkit/source/core/tavex_assetra_asset.h"

class TavexAssetraMUIAssetInstance : public TavexAssetraAsset {
public:
    // asset_type() returns this text until a source sets a type, so a missing type is a non-empty
    // string and a test with empty() does not find it.
    static constexpr const char* kNoAssetType = "n.a.";

    static std::shared_ptr<TavexAssetraMUIAssetInstance> assetWithImage(ui::ImagePtr image);
    static std::shared_ptr<TavexAssetraMUIAssetInstance> assetWithURL(std::string fileURL);
    static std::shared_ptr<TavexAssetraMUIAssetInstance> assetWithALAssetLibrary(
        ui::ALAssetPtr asset, std::shared_ptr<ui::ALAssetsLibrary> library);

    // Readers get a copy of the shared pointer, so the picture stays alive for them even if the
    // record is given another one.
    ui::ImagePtr image() const override { return image_; }
    void setImage(ui::ImagePtr image) override { image_ = std::move(image); }
    std::optional<std::string> file_path() const override { return file_path_; }
    void setFile_path(std::optional<std::string> url) override { file_path_ = std::move(url); }
    ui::ALAssetPtr al_asset() const override { return al_asset_; }
    void setAl_asset(ui::ALAssetPtr asset) override { al_asset_ = std::move(asset); }
    std::string asset_type() const override { return asset_type_; }
    void setAsset_type(std::string type) override { asset_type_ = std::move(type); }
    std::string sv_asset_id() const override { return sv_asset_id_; }
    void setSv_asset_id(std::string identifier) override { sv_asset_id_ = std::move(identifier); }
    int flickr_license() const override { return flickr_license_; }
    void setFlickr_license(int license) override { flickr_license_ = license; }
    std::optional<std::string> flickr_public_url() const override { return flickr_public_url_; }
    void setFlickr_public_url(std::optional<std::string> url) override { flickr_public_url_ = std::move(url); }
    std::optional<std::string> google_unescaped_url() const override { return google_unescaped_url_; }
    void setGoogle_unescaped_url(std::optional<std::string> url) override { google_unescaped_url_ = std::move(url); }
    std::optional<std::string> google_original_context_url() const override { return google_original_context_url_; }
    void setGoogle_original_context_url(std::optional<std::string> url) override {
        google_original_context_url_ = std::move(url);
    }
    bool google_original_not_found() const override { return google_original_not_found_; }
    void setGoogle_original_not_found(bool notFound) override { google_original_not_found_ = notFound; }

    // The library a photo-library pick came from, kept for as long as the record.
    const std::shared_ptr<ui::ALAssetsLibrary>& al_asset_library() const { return al_asset_library_; }
    // Not part of the base interface, so a caller needs the concrete type to reach it;
    // assetWithALAssetLibrary sets it.
    void setAl_asset_library(std::shared_ptr<ui::ALAssetsLibrary> library) { al_asset_library_ = std::move(library); }

private:
    bool google_original_not_found_ = false;
    ui::ImagePtr image_;
    std::optional<std::string> file_path_;
    // Starts as the marker rather than empty, so a record that no source has typed still answers
    // with a readable value.
    std::string asset_type_ = kNoAssetType;
    ui::ALAssetPtr al_asset_;
    std::shared_ptr<ui::ALAssetsLibrary> al_asset_library_;
    std::string sv_asset_id_;
    // A record whose source sets no license reads as 0, the same as one set to 0.
    int flickr_license_ = 0;
    std::optional<std::string> flickr_public_url_;
    std::optional<std::string> google_unescaped_url_;
    std::optional<std::string> google_original_context_url_;
};
