#pragma once
// A document on disk: a zip whose first entry is the stored "mimetype", followed by the document
// folder's files deflated at level 4. Packs a folder into the container and unpacks it again.

#include <memory>
#include <string>

#include "platform/foundation/error.h"

class KPXZipArchiver;

class KPXUCFZipContainer {
public:
    explicit KPXUCFZipContainer(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

    // With `atomic`, the container is written to a temporary file created beside it and renamed over it
    // only once every byte is on the disk: any failure leaves the old container byte for byte. Without,
    // the container is written in place and removed on failure.
    ns::ErrorPtr packageFilesMimetypeAtomic(const std::string& folder, const std::string& mimetype, bool atomic);
    // With `atomic`, the container is unpacked into a fresh folder beside `folder` that takes its place
    // only when everything was extracted and checked; any failure leaves the old folder as it was.
    // Without, `folder` itself is emptied and filled, and removed on failure.
    ns::ErrorPtr unpackageFilesAtomic(const std::string& folder, bool atomic);
    // Moves `source` into the place of `target` by rename(2), creating the target's parent folders.
    // A folder that is replaced is first moved aside and deleted only once the new one is in place.
    // On failure the source is removed and the target is as it was.
    ns::ErrorPtr replaceFileAtPathWithFileAtPath(const std::string& target, const std::string& source);

    std::shared_ptr<KPXZipArchiver> openArchive(const std::string& archivePath, ns::ErrorPtr* error);
    std::shared_ptr<KPXZipArchiver> openArchiveAtomically(const std::string& archivePath, ns::ErrorPtr* error);
    ns::ErrorPtr closeArchive(KPXZipArchiver& archiver);
    ns::ErrorPtr packageMimeTypeArchive(const std::string& mimetype, KPXZipArchiver& archiver);
    ns::ErrorPtr packageItemFromArchive(const std::string& item, const std::string& folder, KPXZipArchiver& archiver);

private:
    std::string path_;
};
