/*
 * Serves a local folder as one side of a synchronisation, with helpers that stat, copy and replace
 * plain local paths. Connecting sets the root; from then on every side path goes through resolve
 * before the disk is touched. Operations answer false with an error code, and code 12 marks an
 * item that is no longer what the caller saw. File data flows through GsCopyFileToDescriptor,
 * which also carries progress and stop requests. Uploads fill a temporary and rename it into
 * place, while downloads write straight to the path they are given.
 */
#include "platform/synckit/local_file_sys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <stdio.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/foundation/file_dates.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/file_operations.h"
#include "platform/synckit/kit_temporary.h"

namespace synckit {

namespace {

// Answers false so that a caller can record the error and fail in one statement. The code is a
// parameter because writeAll returns its error instead of leaving it to be read from errno.
bool posixFailure(SibTermErr* error, const std::string& what, int err) {
    if (error) error->set(kSibErrLocal, what + ": " + std::strerror(err));
    return false;
}

// 2 s and 5 ns become 2'000'000'005; 64 signed bits hold such counts up to the year 2262.
std::int64_t nanoseconds(const timespec& time) { return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

// Inode numbers repeat between devices, so only the pair tells which file it is. The nanosecond
// times reveal a rewrite within one second, which the whole-second modTime cannot show.
GsFileIdentity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

// Where renameat2's flags are not supported, the plain rename after a check of its own.
bool flagsUnsupported(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

}  // namespace

bool GsSameFileAfterRename(const CFileInfo& now, const CFileInfo& seen) {
    if (!now.exists() || now.isFolder() || now.size != seen.size) return false;
    // Without an identity on both ends, size and the whole-second time are all there is to
    // compare.
    if (!now.identity.known() || !seen.identity.known()) return now.modTime == seen.modTime;
    return now.identity.device == seen.identity.device && now.identity.inode == seen.identity.inode &&
           now.identity.modTimeNs == seen.identity.modTimeNs;
}

namespace {

bool changedMeanwhile(SibTermErr* error, const std::string& what) {
    if (error) error->set(kSibErrChangedMeanwhile, what);
    return false;
}

}  // namespace

// Asking the descriptor describes the open file even if its path has been renamed or replaced
// since. A failed fstat gives a default identity.
GsFileIdentity GsIdentityOfDescriptor(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return {};
    return identityOf(status);
}

bool GsStatLocal(const std::string& localPath, CFileInfo* info) {
    struct stat status {};
    if (::lstat(localPath.c_str(), &status) != 0) return false;
    const bool folder = S_ISDIR(status.st_mode);
    if (!folder && !S_ISREG(status.st_mode)) return false;  // links and devices are not synchronised
    // With a null `info` the call is just a test that a file or folder is there.
    if (!info) return true;
    *info = CFileInfo{};
    info->name = GsPathName(localPath);
    info->attributes = folder ? kAttrFolder : kAttrFile;
    info->size = folder ? 0 : static_cast<std::int64_t>(status.st_size);
    info->modTime = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    auto created = ns::creationDateOfItem(localPath);
    // Rounding down keeps times before 1970 in the right second: -0.5 becomes -1, where a bare
    // cast would give 0. An item without a creation date takes its modification time.
    info->createTime = created ? static_cast<std::int64_t>(std::floor(created->unixTime())) : info->modTime;
    // A folder keeps the default identity, since its times move whenever an entry inside comes or
    // goes.
    if (!folder) info->identity = identityOf(status);
    return true;
}

// Takes one of two routes: a target not seen before must still be absent, while one seen is
// checked, swapped and checked again. Both paths must lie on one file system, as a rename cannot
// cross between two; a temporary made in the target's folder meets that.
bool GsReplaceLocalFile(const std::string& temporary, const std::string& target, const CFileInfo& seen,
                        SibTermErr* error) {
    const std::string folder = ns::fileops::folderOf(target);
    if (!seen.exists()) {
        // With RENAME_NOREPLACE the test for absence and the rename are a single step, so a file
        // created at the last moment gives EEXIST instead of being overwritten.
        int result = ns::fileops::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (result != 0 && flagsUnsupported(errno)) {
            struct stat status {};
            // lstat also finds a link whose destination is missing, so such a link counts as
            // something that appeared.
            if (::lstat(target.c_str(), &status) == 0) return changedMeanwhile(error, target + " appeared during synchronisation");
            result = ns::fileops::rename(temporary.c_str(), target.c_str());
        }
        if (result != 0) {
            if (errno == EEXIST) return changedMeanwhile(error, target + " appeared during synchronisation");
            return posixFailure(error, "cannot write " + target, errno);
        }
        ns::fileops::syncFolder(folder);
        return true;
    }
    CFileInfo now;
    // A target that already differs is refused here before anything moves. Where the exchange flag
    // is unsupported this is the sole check ahead of the plain rename, so nothing slow belongs
    // between them.
    if (!GsStatLocal(target, &now) || !GsSameFileState(now, seen)) {
        return changedMeanwhile(error, target + " changed during synchronisation; it was not replaced");
    }
    int result = ns::fileops::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    if (result != 0 && flagsUnsupported(errno)) {
        if (ns::fileops::rename(temporary.c_str(), target.c_str()) != 0) return posixFailure(error, "cannot write " + target, errno);
        ns::fileops::syncFolder(folder);
        return true;
    }
    if (result != 0) {
        // An exchange needs both names to exist, so ENOENT is read as the target having been
        // removed since the check.
        if (errno == ENOENT) return changedMeanwhile(error, target + " went during synchronisation");
        return posixFailure(error, "cannot write " + target, errno);
    }
    // The temporary's name now holds what stood at the target.
    CFileInfo displaced;
    // The exchange is itself a rename and may have set the displaced file's change time, so the
    // comparison has to be the one that ignores it.
    if (GsStatLocal(temporary, &displaced) && GsSameFileAfterRename(displaced, seen)) {
        ns::fileops::unlink(temporary.c_str());
        ns::fileops::syncFolder(folder);
        return true;
    }
    // Saved in the moment between the check and the swap: the save goes back in its place.
    if (ns::fileops::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
        return posixFailure(error, "cannot put back " + target, errno);
    }
    return changedMeanwhile(error, target + " changed during synchronisation; it was not replaced");
}

// Everything but kFsPropNoLogin is false, including kFsPropFoldsCase and kFsPropChangeMonitor, so
// a job treats names here as case-sensitive and starts no watch on this side.
bool GsLocalFileSys::GetBool(int property) const { return property == kFsPropNoLogin; }

std::string GsLocalFileSys::GetStr(int property) const {
    switch (property) {
        case kFsPropDisplayName: return "Local Folder";
        case kFsPropSchemePrefix: return "file://";
        case kFsPropIllegalChars: return "/";
        default: return {};
    }
}

bool GsLocalFileSys::ConnectFS(const GsConnectInfo& info, ICopyProgress* progress, SibTermErr* error) {
    // Progress and connection data are stored before any check and stay set when connecting fails;
    // the root and connected_ change only on success.
    SetProgress(progress);
    connectInfo_ = info;
    GsUrlParts parts;
    if (!BreakURL(info.url, &parts, error)) return false;
    // Trailing slashes go because resolve adds "/" before each name: "/home/u/Docs/" becomes
    // "/home/u/Docs". The size test keeps a lone "/" whole.
    std::string root = parts.rootPath;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    bool isDirectory = false;
    if (root.empty() || root.front() != '/' ||
        !ns::FileManager::defaultManager()->fileExistsAtPath(root, &isDirectory) || !isDirectory) {
        if (error) error->set(kSibErrLocal, "local folder does not exist: " + root);
        return false;
    }
    SetRootDir(root);
    connected_ = true;
    return true;
}

// Consumes the path one "/name" at a time: under the root "/data", "/a/b" becomes "/data/a/b" and
// "" gives "/data". A path without a leading slash is refused, and `local` is written only on
// success.
bool GsLocalFileSys::resolve(const std::string& path, std::string* local, SibTermErr* error) const {
    if (rootDir_.empty()) {
        if (error) error->set(kSibErrLocal, "not connected");
        return false;
    }
    // The root "/" starts as an empty prefix, so "/a" gives "/a" and not "//a". If no name
    // follows, the end of the method turns the empty result back into "/".
    std::string result = rootDir_ == "/" ? std::string() : rootDir_;
    std::string_view rest = path;
    while (!rest.empty()) {
        if (rest.front() != '/') {
            if (error) error->set(kSibErrLocal, "bad path: " + path);
            return false;
        }
        rest.remove_prefix(1);
        auto slash = rest.find('/');
        std::string name(rest.substr(0, slash));
        if (!GsIsSafeName(name)) {
            if (error) error->set(kSibErrLocal, "unsafe name in path: " + path);
            return false;
        }
        result += "/" + name;
        // The slash stays at the front of the rest, because the next turn demands one there;
        // without a further slash the rest is empty and the loop ends.
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (local) *local = result.empty() ? "/" : result;
    return true;
}

std::optional<std::string> GsLocalFileSys::GetLocalPath(const std::string& path) const {
    std::string local;
    if (!resolve(path, &local, nullptr)) return std::nullopt;
    return local;
}

bool GsLocalFileSys::ListDir(const std::string& path, std::vector<CFileInfo>* items, SibTermErr* error) {
    std::string folder;
    if (!resolve(path, &folder, error)) return false;
    ns::ErrorPtr listError;
    auto names = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(folder, &listError);
    if (!names) {
        if (error) error->set(kSibErrLocal, "cannot list " + folder + ": " + (listError ? listError->localizedDescription() : ""));
        return false;
    }
    // Cleared only once the listing has succeeded, so a failure leaves the caller's items as they
    // were.
    if (items) items->clear();
    for (const auto& name : *names) {
        CFileInfo info;
        if (!GsStatLocal(folder + "/" + name, &info)) continue;  // gone meanwhile, or neither file nor folder
        info.name = name;
        if (items) items->push_back(std::move(info));
    }
    return true;
}

// A missing item is an answer and not an error: the result is true with `notFound` set, so a
// caller has to look at both. Links, devices and items that cannot be read also count as not
// found. False means that the path did not resolve.
bool GsLocalFileSys::GetInfo(const std::string& path, CFileInfo* info, bool* notFound, SibTermErr* error) {
    if (info) *info = CFileInfo{};
    if (notFound) *notFound = false;
    std::string local;
    if (!resolve(path, &local, error)) return false;
    CFileInfo found;
    if (!GsStatLocal(local, &found)) {
        if (notFound) *notFound = true;
        return true;
    }
    // The name comes from the side path, so for "" it does not depend on what the root folder is
    // called.
    found.name = GsPathName(path);
    if (info) *info = std::move(found);
    return true;
}

bool GsSetLocalTimes(const std::string& localPath, std::int64_t modTime, std::int64_t createTime, SibTermErr* error) {
    ns::Dictionary dates;
    dates[ns::NSFileModificationDate] = ns::Date::fromUnixTime(static_cast<double>(modTime));
    // A creation time of 0 or less is left out of the attributes, and only the modification time
    // is set.
    if (createTime > 0) dates[ns::NSFileCreationDate] = ns::Date::fromUnixTime(static_cast<double>(createTime));
    ns::ErrorPtr setError;
    if (!ns::FileManager::defaultManager()->setAttributes(dates, localPath, &setError)) {
        if (error) error->set(kSibErrLocal, "cannot set times of " + localPath);
        return false;
    }
    return true;
}

bool GsLocalFileSys::SetFileModTime(const std::string& path, std::int64_t modTime, std::int64_t createTime,
                                    SibTermErr* error) {
    std::string local;
    return resolve(path, &local, error) && GsSetLocalTimes(local, modTime, createTime, error);
}

// A move never replaces: whatever stands at the destination is someone's file.
bool GsLocalFileSys::MoveFile(const std::string& from, const std::string& to, SibTermErr* error) {
    std::string source, destination;
    if (!resolve(from, &source, error) || !resolve(to, &destination, error)) return false;
    ns::ErrorPtr moveError;
    if (!ns::FileManager::defaultManager()->moveItemAtPath(source, destination, &moveError)) {
        struct stat status {};
        // The failed move is explained by looking at both ends. Something at the destination, or
        // nothing at the source, means the items changed meanwhile and gives code 12; with both
        // ends as expected, a missing permission for example, it is code 5.
        const bool raced = ::lstat(destination.c_str(), &status) == 0 || ::lstat(source.c_str(), &status) != 0;
        if (error) error->set(raced ? kSibErrChangedMeanwhile : kSibErrLocal, "cannot move " + from + " to " + to + ": " +
                                                (moveError ? moveError->localizedDescription() : std::string()));
        return false;
    }
    return true;
}

bool GsLocalFileSys::MoveFolder(const std::string& from, const std::string& to, SibTermErr* error) {
    return MoveFile(from, to, error);
}

// Deletes without comparing; DeleteFileIf is the variant for a file seen earlier. A file that is
// already gone counts as deleted.
bool GsLocalFileSys::DeleteFile(const std::string& path, SibTermErr* error) {
    std::string local;
    if (!resolve(path, &local, error)) return false;
    if (ns::fileops::unlink(local.c_str()) != 0 && errno != ENOENT) return posixFailure(error, "cannot delete " + path, errno);
    return true;
}

bool GsLocalFileSys::DeleteFileIf(const std::string& path, const CFileInfo& seen, SibTermErr* error) {
    std::string local;
    if (!resolve(path, &local, error)) return false;
    CFileInfo now;
    // Absence is expressed as a default CFileInfo, so the one comparison below covers both a file
    // that changed and a file that went.
    if (!GsStatLocal(local, &now)) now = CFileInfo{};
    if (!GsSameFileState(now, seen)) return changedMeanwhile(error, path + " changed during synchronisation; it was not deleted");
    if (!now.exists()) return true;
    if (ns::fileops::unlink(local.c_str()) != 0 && errno != ENOENT) return posixFailure(error, "cannot delete " + path, errno);
    return true;
}

bool GsLocalFileSys::DeleteFolder(const std::string& path, SibTermErr* error) {
    std::string local;
    if (!resolve(path, &local, error)) return false;
    // "" resolves to the root without complaint, so it needs a refusal of its own: rmdir would
    // remove a root that happens to be empty.
    if (path.empty()) {
        if (error) error->set(kSibErrLocal, "cannot delete the root");
        return false;
    }
    // Only an empty folder goes: whatever is still inside was kept on purpose.
    if (ns::fileops::rmdir(local.c_str()) != 0 && errno != ENOENT) return posixFailure(error, "cannot delete " + path, errno);
    return true;
}

bool GsLocalFileSys::MakeFolder(const std::string& path, SibTermErr* error) {
    std::string local;
    if (!resolve(path, &local, error)) return false;
    // mkdir makes one level only, so the parent must already exist. A name that is already there
    // counts as success, which lets a job repeat the call.
    if (ns::fileops::mkdir(local.c_str(), 0755) != 0 && errno != EEXIST) return posixFailure(error, "cannot make " + path, errno);
    return true;
}

bool GsCopyFileToDescriptor(const std::string& sourcePath, int fd, ICopyProgress* progress, std::int64_t* bytes,
                            SibTermErr* error) {
    int in = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return posixFailure(error, "cannot open " + sourcePath, errno);
    // Closes the source on every way out, including stops and errors. The descriptor written to
    // stays the caller's to sync and close.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    std::int64_t total = 0;
    {
        struct stat info {};
        // The size serves only the progress reports. The loop ends when read gives 0, so a file
        // that grows during the copy is read on past `total`.
        if (::fstat(in, &info) == 0) total = info.st_size;
    }
    std::int64_t done = 0;
    if (bytes) *bytes = 0;
    std::vector<char> buffer(256 * 1024);
    while (true) {
        // Asked before each block, the first included, so a stop can take effect before a byte is
        // read. With 256 KiB blocks a 300 KiB file normally reports 0, 256 and 300 KiB here.
        if (progress && !progress->cbCopyProgress(done, total)) {
            if (error) error->set(kSibErrStopped, "Stopped by user");
            return false;
        }
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return posixFailure(error, "cannot read " + sourcePath, errno);
        if (got == 0) break;
        if (int err = ns::fileops::writeAll(fd, buffer.data(), static_cast<std::size_t>(got)); err != 0) {
            return posixFailure(error, "cannot write", err);
        }
        done += got;
        // Kept current after each block, so the caller knows how much was copied even when a later
        // block fails.
        if (bytes) *bytes = done;
    }
    // The closing report's answer is ignored, as there is nothing left to stop. An empty file
    // reports 0 of 0 twice, once in the loop and once here.
    if (progress) progress->cbCopyProgress(done, total);
    return true;
}

// Truncates and fills `localPath` directly, and a failure leaves a partial file there. A caller
// that must not expose one passes a temporary, as the job does.
bool GsLocalFileSys::DownloadFile(const std::string& path, const std::string& localPath, std::int64_t* bytes,
                                  SibTermErr* error) {
    std::string source;
    if (!resolve(path, &source, error)) return false;
    CFileInfo info;
    bool notFound = false;
    if (!GetInfo(path, &info, &notFound, error)) return false;
    if (notFound || info.isFolder()) {
        if (error) error->set(kSibErrLocal, "no such file: " + path);
        return false;
    }
    int fd = ns::fileops::open(localPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return posixFailure(error, "cannot create " + localPath, errno);
    bool copied = GsCopyFileToDescriptor(source, fd, progress_, bytes, error);
    if (copied && ns::fileops::fsync(fd) != 0) copied = posixFailure(error, "cannot write " + localPath, errno);
    ns::fileops::close(fd);
    if (!copied) return false;
    // Set after the last write, which would otherwise move the modification time to now. The times
    // were read before the copy, so a source saved during it does not lend its newer time to the
    // older bytes.
    return GsSetLocalTimes(localPath, info.modTime, info.createTime, error);
}

bool GsLocalFileSys::UploadFile(GsFileToRead& source, const std::string& path, SibTermErr* error) {
    std::string destination;
    if (!resolve(path, &destination, error)) return false;
    std::string temporary;
    const int fd = GsMakeKitTemporary(ns::fileops::folderOf(destination), &temporary, error);
    if (fd < 0) return false;
    std::int64_t bytes = 0;
    bool ok = GsCopyFileToDescriptor(source.path, fd, progress_, &bytes, error);
    if (ok && ns::fileops::fsync(fd) != 0) ok = posixFailure(error, "cannot write " + path, errno);
    ns::fileops::close(fd);
    // Reported on failure too, so the caller learns how much of the source was read.
    source.bytesRead = bytes;
    CFileInfo sourceInfo;
    // The times go onto the temporary before the rename, so the destination never shows up under
    // its name with the time of the copy. Failing to set them does not fail the upload.
    if (ok && GsStatLocal(source.path, &sourceInfo)) GsSetLocalTimes(temporary, sourceInfo.modTime, sourceInfo.createTime, nullptr);
    // The rename replaces whatever file stands at the destination, without the comparison that
    // GsReplaceLocalFile makes.
    if (ok && ns::fileops::rename(temporary.c_str(), destination.c_str()) != 0) ok = posixFailure(error, "cannot write " + path, errno);
    if (!ok) {
        ns::fileops::unlink(temporary.c_str());
        return false;
    }
    ns::fileops::syncFolder(ns::fileops::folderOf(destination));
    return true;
}

bool GsLocalFileSys::GetFreeDiskSpace(const std::string& path, std::int64_t* freeForUser, std::int64_t* freeTotal,
                                      std::int64_t* total, SibTermErr* error) {
    std::string local;
    if (!resolve(path, &local, error)) return false;
    struct statvfs info {};
    if (::statvfs(local.c_str(), &info) != 0) return posixFailure(error, "cannot read free space", errno);
    // f_bavail leaves out the blocks reserved for privileged users, which f_bfree includes. Both
    // count in units of f_frsize, and the casts come before the product because it outgrows 32
    // bits: 2'000'000 blocks of 4096 are 8'192'000'000 bytes.
    if (freeForUser) *freeForUser = static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
    if (freeTotal) *freeTotal = static_cast<std::int64_t>(info.f_bfree) * static_cast<std::int64_t>(info.f_frsize);
    if (total) *total = static_cast<std::int64_t>(info.f_blocks) * static_cast<std::int64_t>(info.f_frsize);
    return true;
}

}  // namespace synckit
