#pragma once
// The kind of document the organizer holds: the extension of its packages, and a maker of the
// packagers that pack, unpack and read thumbnails. The base type answers "" and makes no packager;
// the built-in type is the one the application registers at start-up.

#include <memory>
#include <string>

#include "framework/Classes/model/kpx_document_packager.h"
#include "platform/foundation/object.h"

class KPXDocumentType : public ns::Object {
public:
    ~KPXDocumentType() override;

    // A built-in type without thumbnail filter and reader.
    static std::shared_ptr<KPXDocumentType> createWithExtensionMimeTypeThumbnailFile(const std::string& extension,
                                                                                     const std::string& mimeType,
                                                                                     const std::string& thumbnailFile);
    // Filter and reader may be empty.
    static std::shared_ptr<KPXDocumentType> createWithExtensionMimeTypeThumbnailFileThumbnailFilterThumbnailReader(
        const std::string& extension, const std::string& mimeType, const std::string& thumbnailFile,
        KPXThumbnailFilter thumbnailFilter, KPXThumbnailReader thumbnailReader);

    // Without the dot.
    virtual std::string extension() const;
    // A new packager for one use.
    virtual std::shared_ptr<KPXDocumentPackager> createPackagerInstance() const;
};

class KPXBuiltInDocumentType : public KPXDocumentType {
public:
    std::string extension() const override { return extension_; }
    void setExtension(std::string extension) { extension_ = std::move(extension); }
    // Written as every package's "mimetype" entry.
    const std::string& mimeType() const { return mimeType_; }
    void setMimeType(std::string mimeType) { mimeType_ = std::move(mimeType); }
    // Relative path of the thumbnail inside an unpacked document; subfolders allowed.
    const std::string& thumbnailFile() const { return thumbnailFile_; }
    void setThumbnailFile(std::string thumbnailFile) { thumbnailFile_ = std::move(thumbnailFile); }
    const KPXThumbnailFilter& thumbnailFilter() const { return thumbnailFilter_; }
    void setThumbnailFilter(KPXThumbnailFilter filter) { thumbnailFilter_ = std::move(filter); }
    const KPXThumbnailReader& reader() const { return reader_; }
    void setReader(KPXThumbnailReader reader) { reader_ = std::move(reader); }

    std::shared_ptr<KPXDocumentPackager> createPackagerInstance() const override;

private:
    std::string extension_;
    std::string mimeType_;
    std::string thumbnailFile_;
    KPXThumbnailFilter thumbnailFilter_;
    KPXThumbnailReader reader_;
};
