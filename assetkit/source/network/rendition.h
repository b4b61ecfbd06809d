#pragma once
// One image of a picker item: what kind of rendition it is, its MIME type, and the image itself, held
// decoded in memory or written to a file.

#include <cstdint>
#include <string>

#include "platform/uikit/image.h"

namespace assetra::mui::cloud {

class Rendition {
public:
    // The service's rendition classes (nimbo::rendition_class), none first.
    enum ClassKind : std::int32_t {
        kNone = 0,
        kIcon = 1,
        kThumbnail = 2,
        kTile = 3,
        kPreview = 4,
        kSource = 5,
    };

    ClassKind GetClassKind() const { return mClassKind; }
    const std::string& GetMimeType() const { return mMimeType; }
    const ui::ImagePtr& GetImage() const { return mImage; }
    // A file path; empty for a rendition held in memory.
    const std::string& GetFileURL() const { return mFileURL; }

    void ChangeClassKind(ClassKind kind) { mClassKind = kind; }
    void ChangeMimeType(const std::string& type) { mMimeType = type; }
    void ChangeImage(const ui::ImagePtr& image) { mImage = image; }
    void ChangeFileURL(const std::string& path) { mFileURL = path; }

private:
    ClassKind mClassKind = kNone;
    std::string mMimeType;
    ui::ImagePtr mImage;
    std::string mFileURL;
};

}  // namespace assetra::mui::cloud
