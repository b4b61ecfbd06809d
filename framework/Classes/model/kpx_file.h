#pragma once
// One file or folder of a file system, named by its file-system path ("/" is the root folder,
// "/Untitled 1.dorvo" a document in it). Device paths appear only as a file's cache folder and as
// the outside paths of moveFrom and the unpack and pack callables.
//
// The framework reaches documents only through this class, KPXFolderIndex and KPXFileSystem. The
// base answers "/" for the path, "" for the name and nil, NO or 0 for everything else and does
// nothing; a concrete file system overrides every operation.
//
// A file system hands out one object per path for as long as anyone holds it, so files compare by
// identity. Every operation returns nil on success or the error; none throws.
//
// Observable ("isSynchronized", "percentSynchronized", "isSynchronizingUp", "isSynchronizingDown",
// "didChangeCount"): a concrete file announces their changes, on the main thread. The package and
// cache operations may be called from any thread; an implementation serialises the work on one
// file with a per-file lock and, when two files are involved, takes their locks in one fixed order.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

class KPXFileSystem;
class KPXFolderIndex;

class KPXFile : public ns::Object {
public:
    // Unpacks the package copy at `packedPath` into the cache folder `cachePath` (device paths);
    // returns the error or nil.
    using UnpackBlock = std::function<ns::ErrorPtr(const std::string& packedPath, const std::string& cachePath)>;
    // Packs the cache folder `cachePath` into a new package and returns its device path, or nothing
    // with `*error` set. A callable that sets an error never has its package put in place, even when
    // it also returns a path.
    using PackBlock = std::function<std::optional<std::string>(const std::string& cachePath, ns::ErrorPtr* error)>;

    KPXFile();
    ~KPXFile() override;

    virtual std::shared_ptr<KPXFileSystem> fileSystem() const;
    virtual std::string path() const;
    // The last path component, extension included.
    virtual std::string name() const;
    virtual std::optional<ns::Date> creationDate() const;
    virtual bool exists() const;
    virtual bool isFolder() const;
    // A listing of this folder.
    virtual std::shared_ptr<KPXFolderIndex> folderIndex() const;
    // Device path of the folder into which the package is unpacked.
    virtual std::optional<std::string> cachePath() const;
    virtual bool isSynchronized() const;
    // Transfer progress; nil when unknown.
    virtual std::optional<double> percentSynchronized() const;
    virtual bool isSynchronizingUp() const;
    virtual bool isSynchronizingDown() const;
    // Raised by one at every change of the file's contents (or of a folder's listing).
    virtual std::int32_t didChangeCount() const;
    // The folder that holds the file; nil for the root.
    virtual std::shared_ptr<KPXFile> parent() const;

    // An open document keeps its file's cache locked: a locked cache is never discarded, and a
    // discard asked for meanwhile happens at unlockCache.
    virtual void lockCache();
    virtual void unlockCache();
    virtual bool isLocked() const;

    // Makes the cache match the package: unpacks a copy of an existing package when no valid cache
    // exists; discards an unlocked cache of a file that no longer exists. Returns the callable's error.
    virtual ns::ErrorPtr acquireContents(const UnpackBlock& unpack);
    // Replaces the package with what `pack` makes of the cache, keeping an existing file's creation
    // date. Refused without calling `pack` (domain kKPXFileSystemErrorDomain, code 0) while the file is
    // being replaced from outside; the document layer then saves to a conflict copy.
    virtual ns::ErrorPtr updateData(const PackBlock& pack);
    // Moves the file over `destination`; onto itself it does nothing. When both caches are locked the
    // cache, unsaved contents included, moves along.
    virtual ns::ErrorPtr moveTo(const std::shared_ptr<KPXFile>& destination);
    // Copies the package over `destination`.
    virtual ns::ErrorPtr duplicateTo(const std::shared_ptr<KPXFile>& destination);
    // Device path of a fresh copy of the package in the temporary folder, with the file's extension;
    // nothing when the copy failed.
    virtual std::optional<std::string> duplicateToTemporaryDirectory();
    // Moves the device file `devicePath` into this file's place, replacing what is there.
    virtual ns::ErrorPtr moveFrom(const std::string& devicePath);
    virtual ns::ErrorPtr deleteFile();
    // Hands this file's locked cache to `other`, which must not exist yet: NSCocoaErrorDomain 255 when
    // this cache is not locked, 516 when `other` exists. `other` comes out locked; this file keeps
    // its lock for the caller to release.
    virtual ns::ErrorPtr swapCache(const std::shared_ptr<KPXFile>& other);
};
