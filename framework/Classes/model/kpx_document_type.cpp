/*
 * Keeps the settings of one document kind and turns them into packagers on request. The shorter
 * factory forwards to the longer one, which fills a built-in type through its setters. Each
 * packager gets its own copies of the settings, so a later setter call affects only packagers made
 * after it; the extension stays with the type.
 */
#include "framework/Classes/model/kpx_document_type.h"

KPXDocumentType::~KPXDocumentType() = default;

std::shared_ptr<KPXDocumentType> KPXDocumentType::createWithExtensionMimeTypeThumbnailFile(
    const std::string& extension, const std::string& mimeType, const std::string& thumbnailFile) {
    return createWithExtensionMimeTypeThumbnailFileThumbnailFilterThumbnailReader(extension, mimeType, thumbnailFile,
                                                                                 nullptr, nullptr);
}

std::shared_ptr<KPXDocumentType> KPXDocumentType::createWithExtensionMimeTypeThumbnailFileThumbnailFilterThumbnailReader(
    const std::string& extension, const std::string& mimeType, const std::string& thumbnailFile,
    KPXThumbnailFilter thumbnailFilter, KPXThumbnailReader thumbnailReader) {
    auto type = std::make_shared<KPXBuiltInDocumentType>();
    type->setExtension(extension);
    type->setMimeType(mimeType);
    type->setThumbnailFile(thumbnailFile);
    type->setThumbnailFilter(std::move(thumbnailFilter));
    // An empty reader stays empty here; the packager factory replaces it with the default one.
    type->setReader(std::move(thumbnailReader));
    return type;
}

std::string KPXDocumentType::extension() const { return {}; }

// Code that may hold a base type must check for null before using the packager.
std::shared_ptr<KPXDocumentPackager> KPXDocumentType::createPackagerInstance() const { return nullptr; }

std::shared_ptr<KPXDocumentPackager> KPXBuiltInDocumentType::createPackagerInstance() const {
    return KPXDocumentPackager::createWithMimeTypeThumbnailFileThumbnailFilterThumbnailReader(mimeType_, thumbnailFile_,
                                                                                             thumbnailFilter_, reader_);
}
