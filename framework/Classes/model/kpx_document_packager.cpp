/*
 * Packs and unpacks documents by handing both paths to a UCF zip container built for that one
 * call, and finds a thumbnail by resolving a relative file name against an unpacked folder. The
 * factory fills a built-in packager through its setters, and the packing, unpacking and thumbnail
 * calls only read those settings. Without a filter the thumbnail lookup goes straight to the
 * configured file; with one it lists the parent folder and lets the filter choose.
 */
#include "framework/Classes/model/kpx_document_packager.h"

#include <filesystem>

#include "framework/Classes/model/zippy/kpx_ucf_zip_container.h"
#include "platform/foundation/file_manager.h"

KPXDocumentPackager::~KPXDocumentPackager() = default;

std::shared_ptr<KPXDocumentPackager> KPXDocumentPackager::createWithMimeTypeThumbnailFileThumbnailFilterThumbnailReader(
    const std::string& mimeType, const std::string& thumbnailFile, KPXThumbnailFilter thumbnailFilter,
    KPXThumbnailReader thumbnailReader) {
    auto packager = std::make_shared<KPXBuiltInDocumentPackager>();
    packager->setMimeType(mimeType);
    packager->setThumbnailFile(thumbnailFile);
    packager->setThumbnailFilter(std::move(thumbnailFilter));
    // The default goes in here because extractThumbnailFromContents takes an empty reader to mean
    // no image.
    packager->setReader(thumbnailReader ? std::move(thumbnailReader) : KPXThumbnailReader(&KPXBuiltInDocumentPackager::defaultReader));
    return packager;
}

std::string KPXDocumentPackager::mimeType() const { return {}; }
std::string KPXDocumentPackager::thumbnailFile() const { return {}; }
KPXThumbnailFilter KPXDocumentPackager::thumbnailFilter() const { return {}; }
cg::ImagePtr KPXDocumentPackager::extractThumbnailFromPackage(const std::string&, ns::ErrorPtr*) { return nullptr; }
cg::ImagePtr KPXDocumentPackager::extractThumbnailFromContents(const std::string&, ns::ErrorPtr*) { return nullptr; }
// Nil counts as success, so a subclass that does not override these two reports success without
// touching a file.
ns::ErrorPtr KPXDocumentPackager::unpackageContentsFromTo(const std::string&, const std::string&) { return nullptr; }
ns::ErrorPtr KPXDocumentPackager::packageContentsFromTo(const std::string&, const std::string&) { return nullptr; }

cg::ImagePtr KPXBuiltInDocumentPackager::extractThumbnailFromPackage(const std::string&, ns::ErrorPtr*) {
    return nullptr;
}

cg::ImagePtr KPXBuiltInDocumentPackager::extractThumbnailFromContents(const std::string& folderPath, ns::ErrorPtr*) {
    // The thumbnail path must be relative, since joining an absolute one would discard folderPath.
    std::filesystem::path candidate = std::filesystem::path(folderPath) / thumbnailFile_;
    if (thumbnailFilter_) {
        const std::filesystem::path parent = candidate.parent_path();
        const auto names = thumbnailNames(parent.string());
        // The filter is never called with an empty list.
        if (!names || names->empty()) return nullptr;
        const auto chosen = thumbnailFilter_(*names);
        if (!chosen) return nullptr;
        // The filter's answer is a bare name, so it is joined to the parent folder again; it is
        // not checked against the list.
        candidate = parent / *chosen;
    }
    return reader_ ? reader_(candidate.string()) : nullptr;
}

ns::ErrorPtr KPXBuiltInDocumentPackager::unpackageContentsFromTo(const std::string& packagePath,
                                                                 const std::string& folderPath) {
    return KPXUCFZipContainer(packagePath).unpackageFilesAtomic(folderPath, true);
}

ns::ErrorPtr KPXBuiltInDocumentPackager::packageContentsFromTo(const std::string& folderPath,
                                                               const std::string& packagePath) {
    return KPXUCFZipContainer(packagePath).packageFilesMimetypeAtomic(folderPath, mimeType_, true);
}

std::optional<std::vector<std::string>> KPXBuiltInDocumentPackager::thumbnailNames(const std::string& folderPath) const {
    const auto listing = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(folderPath, nullptr);
    if (!listing) return std::nullopt;
    const std::string base = std::filesystem::path(thumbnailFile_).filename().stem().string();
    std::vector<std::string> names;
    for (const auto& name : *listing) {
        if (name.compare(0, base.size(), base) == 0) names.push_back(name);
    }
    return names;
}

cg::ImagePtr KPXBuiltInDocumentPackager::defaultReader(const std::string& path) {
    return cg::Image::fromFile(path, nullptr);
}
