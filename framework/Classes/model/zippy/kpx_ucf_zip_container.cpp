#include "framework/Classes/model/zippy/kpx_ucf_zip_container.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "framework/Classes/model/zippy/impl/file_errors.h"
#include "framework/Classes/model/zippy/impl/path_names.h"
#include "framework/Classes/model/zippy/kpx_zip_archiver.h"
#include "framework/Classes/model/zippy/kpx_zip_unarchiver.h"
#include "platform/foundation/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMimetypeName = "mimetype";
constexpr int kDocumentCompressionLevel = 4;

ns::ErrorPtr FromErrorCode(const std::error_code& error, const std::string& path) {
    return kpx::zippy::FileErrorFromErrno(error.value(), path);
}

void RemoveQuietly(const std::string& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

ns::ErrorPtr CreateFolders(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    return error ? FromErrorCode(error, path) : nullptr;
}

std::string ParentFolder(const std::string& path) {
    std::string parent = kpx::zippy::DeletingLastPathComponent(path);
    return parent.empty() ? "." : parent;
}

std::string LastComponent(const std::string& path) {
    std::vector<std::string> parts = kpx::zippy::PathComponents(path);
    return parts.empty() ? std::string() : parts.back();
}

// A hidden name beside `path` for the unique folders the operations work in, e.g. ".page.unpack-".
std::string HiddenPrefix(const std::string& path, const char* purpose) {
    std::string prefix(".");
    prefix += LastComponent(path);
    prefix += purpose;
    return prefix;
}

}  // namespace

std::shared_ptr<KPXZipArchiver> KPXUCFZipContainer::openArchive(const std::string& archivePath, ns::ErrorPtr* error) {
    auto archiver = KPXZipArchiver::zipArchiver();
    archiver->setCompressionLevel(kDocumentCompressionLevel);
    ns::ErrorPtr result = archiver->open(archivePath);
    if (error) *error = result;
    return archiver;
}

std::shared_ptr<KPXZipArchiver> KPXUCFZipContainer::openArchiveAtomically(const std::string& archivePath,
                                                                          ns::ErrorPtr* error) {
    auto archiver = KPXZipArchiver::zipArchiver();
    archiver->setCompressionLevel(kDocumentCompressionLevel);
    ns::ErrorPtr result = archiver->openAtomically(archivePath);
    if (error) *error = result;
    return archiver;
}

ns::ErrorPtr KPXUCFZipContainer::closeArchive(KPXZipArchiver& archiver) { return archiver.close(); }

ns::ErrorPtr KPXUCFZipContainer::packageMimeTypeArchive(const std::string& mimetype, KPXZipArchiver& archiver) {
    return archiver.putStoredEntryData(kMimetypeName, ns::Data(mimetype.begin(), mimetype.end()));
}

ns::ErrorPtr KPXUCFZipContainer::packageItemFromArchive(const std::string& item, const std::string& folder,
                                                        KPXZipArchiver& archiver) {
    return archiver.addItemName(kpx::zippy::AppendPathComponent(folder, item), item);
}

ns::ErrorPtr KPXUCFZipContainer::packageFilesMimetypeAtomic(const std::string& folder, const std::string& mimetype,
                                                            bool atomic) {
    // The listing comes first: nothing is written when the folder cannot be read.
    std::vector<std::string> names;
    std::error_code existsError;
    if (fs::exists(folder, existsError)) {
        std::error_code listError;
        for (fs::directory_iterator it(folder, listError), end; !listError && it != end; it.increment(listError)) {
            names.push_back(it->path().filename().string());
        }
        if (listError) {
            if (!atomic) RemoveQuietly(path_);
            return FromErrorCode(listError, folder);
        }
    }

    ns::ErrorPtr failure;
    std::shared_ptr<KPXZipArchiver> archiver;
    if (atomic) {
        // The temporary file must live in the container's own folder, so that the final move is a rename.
        failure = CreateFolders(ParentFolder(path_));
        if (!failure) archiver = openArchiveAtomically(path_, &failure);
    } else {
        archiver = openArchive(path_, &failure);
    }
    if (failure) {
        if (!atomic) RemoveQuietly(path_);
        return failure;
    }

    failure = packageMimeTypeArchive(mimetype, *archiver);
    for (const std::string& name : names) {
        if (failure) break;
        if (name.empty() || name[0] == '.' || name == kMimetypeName) continue;
        failure = packageItemFromArchive(name, folder, *archiver);
    }
    // Closing an atomic archive is what moves it into place; after a failure it must not happen, and
    // releasing the archiver discards the temporary file instead.
    if (!failure) failure = closeArchive(*archiver);
    archiver.reset();
    if (failure && !atomic) RemoveQuietly(path_);
    return failure;
}

ns::ErrorPtr KPXUCFZipContainer::unpackageFilesAtomic(const std::string& folder, bool atomic) {
    std::string work = folder;
    ns::ErrorPtr failure;
    if (atomic) {
        // A fresh folder beside the target, so that moving it into place is a rename on one file system.
        const std::string parent = ParentFolder(folder);
        failure = CreateFolders(parent);
        if (!failure) {
            work = ns::paths::makeUniqueDirectory(HiddenPrefix(folder, ".unpack-"), parent, &failure);
            if (work.empty() && !failure) failure = kpx::zippy::FileErrorFromErrno(EIO, parent);
        }
        if (failure) return failure;
    } else {
        std::error_code error;
        if (fs::exists(fs::symlink_status(work, error))) {
            fs::remove_all(work, error);
            if (error) failure = FromErrorCode(error, work);
        }
        if (!failure) failure = CreateFolders(work);
    }

    if (!failure) {
        KPXZipUnarchiver::extractArchiveIntoDir(path_, work, &failure);
    }
    if (!failure && atomic) {
        failure = replaceFileAtPathWithFileAtPath(folder, work);
        if (!failure) return nullptr;
    }
    if (failure) RemoveQuietly(work);
    return failure;
}

ns::ErrorPtr KPXUCFZipContainer::replaceFileAtPathWithFileAtPath(const std::string& target, const std::string& source) {
    const std::string parent = ParentFolder(target);
    ns::ErrorPtr failure = CreateFolders(parent);
    if (failure) {
        RemoveQuietly(source);
        return failure;
    }

    std::error_code error;
    fs::file_status targetStatus = fs::symlink_status(target, error);
    fs::file_status sourceStatus = fs::symlink_status(source, error);
    const bool targetIsFolder = fs::is_directory(targetStatus);
    if (!fs::exists(targetStatus) || (!targetIsFolder && !fs::is_directory(sourceStatus))) {
        // rename(2) replaces a file in one step: readers see the old file or the new one, never neither.
        if (std::rename(source.c_str(), target.c_str()) != 0) {
            failure = kpx::zippy::FileErrorFromErrno(errno, target);
            RemoveQuietly(source);
        }
        return failure;
    }

    // A folder cannot be renamed over a non-empty one: move the old one aside first, move the new one in,
    // and only then delete the old one; if the new one cannot move in, the old one goes back.
    std::string aside = ns::paths::makeUniqueDirectory(HiddenPrefix(target, ".old-"), parent, &failure);
    if (aside.empty()) {
        if (!failure) failure = kpx::zippy::FileErrorFromErrno(EIO, parent);
        RemoveQuietly(source);
        return failure;
    }
    const std::string old = kpx::zippy::AppendPathComponent(aside, "old");
    bool oldIsSafe = true;
    if (std::rename(target.c_str(), old.c_str()) != 0) {
        failure = kpx::zippy::FileErrorFromErrno(errno, target);
    } else if (std::rename(source.c_str(), target.c_str()) != 0) {
        failure = kpx::zippy::FileErrorFromErrno(errno, target);
        oldIsSafe = std::rename(old.c_str(), target.c_str()) == 0;
    }
    if (failure) RemoveQuietly(source);
    // Should the old one fail to come back, it stays in the hidden folder rather than being deleted.
    if (oldIsSafe) RemoveQuietly(aside);
    return failure;
}
