/*
 * Puts an error-returning face on an inner archiver that throws, and walks files and folders into
 * its entries. The calls that write run inside Guarded, which turns an exception into an ns::Error
 * and picks its code from the errno noted last. Both ways of opening clear that note first.
 * addItemName sorts a path into file, folder or link, and addDirectoryName calls it back for the
 * folder's items, so the two recurse through a tree. The two static helpers run open, add and
 * close in order and stop at the first error.
 */
#include "framework/Classes/model/zippy/kpx_zip_archiver.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "framework/Classes/model/zippy/impl/archiver.h"
#include "framework/Classes/model/zippy/impl/file_errors.h"
#include "framework/Classes/model/zippy/impl/path_names.h"
#include "platform/foundation/file_errors.h"

namespace {

// The code for a failure here, unless the noted errno says that space ran out.
constexpr long kWriteUnknownError = 512;

// A failed write may surface only in a later call: an entry's last bytes are flushed when it closes,
// and the stream's error shows when the archive closes. So a failed call's errno stays noted until a
// call fails, and only opening a new archive forgets it.
template <class Work>
ns::ErrorPtr Guarded(Work&& work) {
    try {
        work();
        return nullptr;
    } catch (const std::exception& e) {
        // Every failure is the archiver's write error, but a failed system call keeps its reason
        // underneath, and a full disk is said to be one.
        if (int err = kpx::zippy::TakeFileFailure()) {
            // EDQUOT counts as a full disk too. ENOSPC thus gives NSFileWriteOutOfSpaceError over
            // posix(ENOSPC), while EIO gives 512 over posix(EIO).
            const long code = err == ENOSPC || err == EDQUOT ? ns::NSFileWriteOutOfSpaceError : kWriteUnknownError;
            return ns::Error::make(ns::NSCocoaErrorDomain, code, {}, ns::Error::posix(err));
        }
        return KPXZipArchiver::errorForException(e);
    }
}

}  // namespace

KPXZipArchiver::KPXZipArchiver() : impl_(std::make_unique<kpx::zippy::Archiver>()) {}
KPXZipArchiver::~KPXZipArchiver() = default;

std::shared_ptr<KPXZipArchiver> KPXZipArchiver::zipArchiver() { return std::make_shared<KPXZipArchiver>(); }

ns::ErrorPtr KPXZipArchiver::errorForException(const std::exception&) {
    return ns::Error::make(ns::NSCocoaErrorDomain, kWriteUnknownError);
}

ns::ErrorPtr KPXZipArchiver::open(const std::string& path) {
    // The note belongs to no particular archiver, so an ENOSPC left by an earlier archive would
    // otherwise be blamed for a failure of this one.
    kpx::zippy::TakeFileFailure();
    return Guarded([&] { impl_->open(path); });
}

ns::ErrorPtr KPXZipArchiver::openAtomically(const std::string& path) {
    kpx::zippy::TakeFileFailure();
    return Guarded([&] { impl_->openAtomically(path); });
}

ns::ErrorPtr KPXZipArchiver::putStoredEntryData(const std::string& name, const ns::Data& data) {
    return Guarded([&] { impl_->putStoredEntry(name, data.data(), data.size()); });
}

ns::ErrorPtr KPXZipArchiver::putDeflatedEntry(const std::string& name) {
    return Guarded([&] { impl_->putDeflatedEntry(name, compressionLevel_); });
}

ns::ErrorPtr KPXZipArchiver::writeData(const ns::Data& data) {
    return Guarded([&] { impl_->writeData(data.data(), data.size()); });
}

ns::ErrorPtr KPXZipArchiver::writeFile(const std::string& path) {
    return Guarded([&] { impl_->writeFile(path); });
}

ns::ErrorPtr KPXZipArchiver::closeEntry() {
    return Guarded([&] { impl_->closeEntry(); });
}

ns::ErrorPtr KPXZipArchiver::close() {
    return Guarded([&] { impl_->close(); });
}

ns::ErrorPtr KPXZipArchiver::addItemName(const std::string& path, const std::string& name) {
    struct stat info {};
    // lstat looks at the link itself; stat would follow it, and a dangling link would pass for a
    // missing item. A failed lstat ends in success without an entry, so callers may name optional
    // files unchecked.
    if (::lstat(path.c_str(), &info) != 0) return nullptr;
    if (S_ISLNK(info.st_mode)) {
        return ns::Error::make(ns::NSCocoaErrorDomain, kWriteUnknownError,
                               ns::Dictionary{{ns::NSFilePathErrorKey, ns::Value(path)}});
    }
    return S_ISDIR(info.st_mode) ? addDirectoryName(path, name) : addFileName(path, name);
}

ns::ErrorPtr KPXZipArchiver::addFileName(const std::string& path, const std::string& name) {
    return Guarded([&] {
        impl_->putDeflatedEntry(name, compressionLevel_);
        // The false has a link refused here as well, for direct callers of addFileName and for a
        // link put there after addItemName looked. The entry stays open until the next one begins
        // or the archive closes.
        impl_->writeFile(path, false);
    });
}

// The names are collected before any item is added, so the listing is closed before the walk goes
// deeper. The recursion stays outside Guarded, and an item's error, with the link's path in it,
// comes back unchanged.
ns::ErrorPtr KPXZipArchiver::addDirectoryName(const std::string& path, const std::string& name) {
    std::vector<std::string> items;
    if (ns::ErrorPtr error = Guarded([&] {
            // Written before the contents, so an empty folder is kept too; "thumbs" is stored as
            // "thumbs/".
            impl_->putDirectoryEntry(name);
            std::error_code listError;
            // The archive keeps the order the file system lists the folder in.
            for (std::filesystem::directory_iterator it(path, listError), end; !listError && it != end;
                 it.increment(listError)) {
                items.push_back(it->path().filename().string());
            }
            // The error_code overloads end the loop quietly. Without this check a listing broken
            // off midway would give a shorter archive and no error.
            if (listError) throw std::runtime_error("Failed to get directory contents: " + name);
        })) {
        return error;
    }
    for (const std::string& item : items) {
        if (ns::ErrorPtr error = addItemName(kpx::zippy::AppendPathComponent(path, item),
                                             kpx::zippy::AppendPathComponent(name, item))) {
            return error;
        }
    }
    return nullptr;
}

bool KPXZipArchiver::createArchiveFromItem(const std::string& archivePath, const std::string& itemPath,
                                           ns::ErrorPtr* error) {
    auto archiver = zipArchiver();
    ns::ErrorPtr failure = archiver->open(archivePath);
    if (!failure) {
        std::filesystem::path item(itemPath);
        // A trailing slash leaves no filename: "/a/item/" falls back to its parent path "/a/item"
        // and is named "item", as it is without the slash.
        std::string name = (item.has_filename() ? item : item.parent_path()).filename().string();
        // A missing item is no failure: addItemName adds nothing and the result is an empty
        // archive.
        failure = archiver->addItemName(itemPath, name);
        if (!failure) failure = archiver->close();
    }
    // The caller's error is written only on failure; after a success it keeps its old value.
    if (failure && error) *error = failure;
    return !failure;
}

bool KPXZipArchiver::createEmptyArchive(const std::string& path, ns::ErrorPtr* error) {
    auto archiver = zipArchiver();
    ns::ErrorPtr failure = archiver->open(path);
    if (!failure) failure = archiver->close();
    if (failure && error) *error = failure;
    return !failure;
}
