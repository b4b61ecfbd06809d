#pragma once
// The photo library as the kit picks from it: a library is a folder of the desktop's pictures, an asset
// one picture file in it. The picture itself is read only when someone asks for it. Its groups are the
// folder's subfolders (albums) and, when it holds any, the folder's own pictures (the saved photos).
//
// Enumerations report one item per pass of the main run loop, each on a later pass than the call, as the
// platform's library does; setting the stop flag ends one without any further report.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/uikit/image.h"

namespace ui {

class ALAssetsLibrary;

// Group types, a bit each, as the platform numbers them.
inline constexpr unsigned ALAssetsGroupLibrary = 1u << 0;
inline constexpr unsigned ALAssetsGroupAlbum = 1u << 1;
inline constexpr unsigned ALAssetsGroupEvent = 1u << 2;
inline constexpr unsigned ALAssetsGroupFaces = 1u << 3;
inline constexpr unsigned ALAssetsGroupSavedPhotos = 1u << 4;
inline constexpr unsigned ALAssetsGroupPhotoStream = 1u << 5;
inline constexpr unsigned ALAssetsGroupAll = 0xFFFFFFFFu;

inline constexpr const char* ALAssetsLibraryErrorDomain = "ALAssetsLibraryErrorDomain";
// Access refused by the user, or for every application (a restriction).
inline constexpr int ALAssetsLibraryAccessUserDeniedError = -3311;
inline constexpr int ALAssetsLibraryAccessGloballyDeniedError = -3312;

inline constexpr const char* ALAssetTypePhoto = "ALAssetTypePhoto";
inline constexpr const char* ALAssetTypeVideo = "ALAssetTypeVideo";

class ALAsset {
public:
    ALAsset(std::string path, std::shared_ptr<ALAssetsLibrary> library)
        : path_(std::move(path)), library_(std::move(library)) {}

    const std::string& path() const { return path_; }
    // The file name, as the library shows it.
    std::string filename() const;
    // The folder holds pictures only.
    std::string type() const { return ALAssetTypePhoto; }
    // The whole picture, decoded now; null when the file is gone or unreadable.
    ImagePtr fullResolutionImage() const;
    // The picture reduced to fit `maxPixels` on its longer side, keeping its proportions, with the screen's
    // scale; only the reduced pixels are decoded. Null when unreadable. Safe from any thread: callers that
    // show many of them make them off the main thread.
    ImagePtr aspectRatioThumbnail(double maxPixels, double scale = 1) const;
    // The library the asset was found in; it lives at least as long as the asset.
    const std::shared_ptr<ALAssetsLibrary>& library() const { return library_; }

private:
    std::string path_;
    std::shared_ptr<ALAssetsLibrary> library_;
};

using ALAssetPtr = std::shared_ptr<ALAsset>;

class ALAssetsGroup {
public:
    // Index is the asset's place in the group; the end is reported once with no asset and index -1.
    using AssetBlock = std::function<void(const ALAssetPtr& asset, long index, bool* stop)>;

    ALAssetsGroup(std::string folder, std::string name, unsigned type, std::shared_ptr<ALAssetsLibrary> library)
        : folder_(std::move(folder)), name_(std::move(name)), type_(type), library_(std::move(library)) {}

    const std::string& folder() const { return folder_; }
    // The group's name property.
    const std::string& name() const { return name_; }
    unsigned type() const { return type_; }
    std::size_t numberOfAssets() const;
    // The group's pictures in the library's order (by name).
    void enumerateAssetsUsingBlock(AssetBlock block);

private:
    std::string folder_;
    std::string name_;
    unsigned type_;
    std::shared_ptr<ALAssetsLibrary> library_;
};

using ALAssetsGroupPtr = std::shared_ptr<ALAssetsGroup>;

class ALAssetsLibrary : public std::enable_shared_from_this<ALAssetsLibrary> {
public:
    // The desktop's pictures folder by default.
    static std::shared_ptr<ALAssetsLibrary> make();
    static std::shared_ptr<ALAssetsLibrary> makeForFolder(std::string folder);

    const std::string& folder() const { return folder_; }
    // The pictures of a folder of the library (its top when empty), sorted by name.
    std::vector<ALAssetPtr> assetsInFolder(const std::string& folder = {});

    // The name of the group of the folder's own pictures.
    static constexpr const char* kSavedPhotosGroupName = "Photos";
    using GroupBlock = std::function<void(const ALAssetsGroupPtr& group, bool* stop)>;
    using FailureBlock = std::function<void(const ns::ErrorPtr& error)>;
    // The groups of the given types: the saved photos first, then the albums by folder name; the end is
    // reported once with no group. Refused access (the photo library's authorisation) is reported to
    // `failure` instead, with ALAssetsLibraryErrorDomain and -3311 (denied) or -3312 (restricted).
    void enumerateGroupsWithTypes(unsigned types, GroupBlock block, FailureBlock failure);

    explicit ALAssetsLibrary(std::string folder) : folder_(std::move(folder)) {}

private:
    std::string folder_;
};

}  // namespace ui
