#pragma once
// Turns a document's unpacked folder into its package (the UCF zip container) and back, and reads
// the thumbnail out of an unpacked folder. Packagers are short-lived: whoever packs, unpacks or
// reads a thumbnail asks the document type for a fresh one and drops it afterwards.
//
// The base packager answers "" for its texts and nil for everything else; the built-in packager is
// the one the framework uses. Every path here is a device path.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/graphics/image.h"

// Given the names of the candidate thumbnail files, the name to use, or nothing.
using KPXThumbnailFilter = std::function<std::optional<std::string>(const std::vector<std::string>& names)>;
// Given a device path, the thumbnail image there, or null.
using KPXThumbnailReader = std::function<cg::ImagePtr(const std::string& path)>;

class KPXDocumentPackager : public ns::Object {
public:
    ~KPXDocumentPackager() override;

    // A built-in packager; with no reader it loads the image file at the path.
    static std::shared_ptr<KPXDocumentPackager> createWithMimeTypeThumbnailFileThumbnailFilterThumbnailReader(
        const std::string& mimeType, const std::string& thumbnailFile, KPXThumbnailFilter thumbnailFilter,
        KPXThumbnailReader thumbnailReader);

    virtual std::string mimeType() const;
    virtual std::string thumbnailFile() const;
    virtual KPXThumbnailFilter thumbnailFilter() const;

    virtual cg::ImagePtr extractThumbnailFromPackage(const std::string& packagePath, ns::ErrorPtr* error);
    virtual cg::ImagePtr extractThumbnailFromContents(const std::string& folderPath, ns::ErrorPtr* error);
    // Each returns nil on success or the error.
    virtual ns::ErrorPtr unpackageContentsFromTo(const std::string& packagePath, const std::string& folderPath);
    virtual ns::ErrorPtr packageContentsFromTo(const std::string& folderPath, const std::string& packagePath);
};

class KPXBuiltInDocumentPackager : public KPXDocumentPackager {
public:
    std::string mimeType() const override { return mimeType_; }
    void setMimeType(std::string mimeType) { mimeType_ = std::move(mimeType); }
    // Relative to the unpacked folder; may name a subfolder ("thumbs/768.png").
    std::string thumbnailFile() const override { return thumbnailFile_; }
    void setThumbnailFile(std::string thumbnailFile) { thumbnailFile_ = std::move(thumbnailFile); }
    KPXThumbnailFilter thumbnailFilter() const override { return thumbnailFilter_; }
    void setThumbnailFilter(KPXThumbnailFilter filter) { thumbnailFilter_ = std::move(filter); }
    KPXThumbnailReader reader() const { return reader_; }
    void setReader(KPXThumbnailReader reader) { reader_ = std::move(reader); }

    // Always nil: thumbnails are read only from unpacked folders.
    cg::ImagePtr extractThumbnailFromPackage(const std::string& packagePath, ns::ErrorPtr* error) override;
    // The reader's image of the thumbnail file in `folderPath`; with a filter, of the file the filter
    // picks among those whose names begin with the thumbnail's base name. Never sets the error.
    cg::ImagePtr extractThumbnailFromContents(const std::string& folderPath, ns::ErrorPtr* error) override;
    // Both atomic: a failure leaves the package or the folder as it was.
    ns::ErrorPtr unpackageContentsFromTo(const std::string& packagePath, const std::string& folderPath) override;
    ns::ErrorPtr packageContentsFromTo(const std::string& folderPath, const std::string& packagePath) override;

    // The names in `folderPath` that begin with the thumbnail file's base name (last component, no
    // extension), in listing order; nothing when the folder cannot be listed.
    std::optional<std::vector<std::string>> thumbnailNames(const std::string& folderPath) const;

    // Loads the image file at the path; null when there is no readable image.
    static cg::ImagePtr defaultReader(const std::string& path);

private:
    std::string mimeType_;
    std::string thumbnailFile_;
    KPXThumbnailFilter thumbnailFilter_;
    KPXThumbnailReader reader_;
};
