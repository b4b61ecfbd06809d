#pragma once
// The photo library as the kit picks from it: a library is a folder of the desktop's pictures, an asset
// one picture file in it. The picture itself is read only when someone asks for it.

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/image.h"

namespace ui {

class ALAssetsLibrary;

class ALAsset {
public:
    ALAsset(std::string path, std::shared_ptr<ALAssetsLibrary> library)
        : path_(std::move(path)), library_(std::move(library)) {}

    const std::string& path() const { return path_; }
    // The file name, as the library shows it.
    std::string filename() const;
    // The whole picture, decoded now; null when the file is gone or unreadable.
    ImagePtr fullResolutionImage() const;
    // The library the asset was found in; it lives at least as long as the asset.
    const std::shared_ptr<ALAssetsLibrary>& library() const { return library_; }

private:
    std::string path_;
    std::shared_ptr<ALAssetsLibrary> library_;
};

using ALAssetPtr = std::shared_ptr<ALAsset>;

class ALAssetsLibrary : public std::enable_shared_from_this<ALAssetsLibrary> {
public:
    // The desktop's pictures folder by default.
    static std::shared_ptr<ALAssetsLibrary> make();
    static std::shared_ptr<ALAssetsLibrary> makeForFolder(std::string folder);

    const std::string& folder() const { return folder_; }
    // The pictures of a folder of the library (its top when empty), sorted by name.
    std::vector<ALAssetPtr> assetsInFolder(const std::string& folder = {});

    explicit ALAssetsLibrary(std::string folder) : folder_(std::move(folder)) {}

private:
    std::string folder_;
};

}  // namespace ui
