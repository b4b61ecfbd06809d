#include "platform/synckit/local_file_sys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_dates.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/file_operations.h"

namespace synckit {

namespace {

bool posixFailure(SibTermErr* error, const std::string& what, int err) {
    if (error) error->set(kSibErrLocal, what + ": " + std::strerror(err));
    return false;
}

std::int64_t unixSeconds(const ns::Value& date) { return static_cast<std::int64_t>(std::floor(date.dateValue().unixTime())); }

}  // namespace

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
    SetProgress(progress);
    connectInfo_ = info;
    GsUrlParts parts;
    if (!BreakURL(info.url, &parts, error)) return false;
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

bool GsLocalFileSys::resolve(const std::string& path, std::string* local, SibTermErr* error) const {
    if (rootDir_.empty()) {
        if (error) error->set(kSibErrLocal, "not connected");
        return false;
    }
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
    if (items) items->clear();
    for (const auto& name : *names) {
        auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(folder + "/" + name);
        if (!attributes) continue;  // gone meanwhile
        std::string type = (*attributes)[ns::NSFileType].stringValue();
        CFileInfo info;
        info.name = name;
        if (type == ns::NSFileTypeDirectory) {
            info.attributes = kAttrFolder;
        } else if (type == ns::NSFileTypeRegular) {
            info.attributes = kAttrFile;
            info.size = (*attributes)[ns::NSFileSize].integerValue();
        } else {
            continue;  // links and devices are not synchronised
        }
        info.modTime = unixSeconds((*attributes)[ns::NSFileModificationDate]);
        info.createTime = unixSeconds((*attributes)[ns::NSFileCreationDate]);
        if (items) items->push_back(std::move(info));
    }
    return true;
}

bool GsLocalFileSys::GetInfo(const std::string& path, CFileInfo* info, bool* notFound, SibTermErr* error) {
    if (info) *info = CFileInfo{};
    if (notFound) *notFound = false;
    std::string local;
    if (!resolve(path, &local, error)) return false;
    ns::ErrorPtr statError;
    auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(local, &statError);
    if (!attributes) {
        if (notFound) *notFound = true;
        return true;
    }
    std::string type = (*attributes)[ns::NSFileType].stringValue();
    if (info) {
        info->name = GsPathName(path);
        info->attributes = type == ns::NSFileTypeDirectory ? kAttrFolder : kAttrFile;
        info->size = type == ns::NSFileTypeDirectory ? 0 : (*attributes)[ns::NSFileSize].integerValue();
        info->modTime = unixSeconds((*attributes)[ns::NSFileModificationDate]);
        info->createTime = unixSeconds((*attributes)[ns::NSFileCreationDate]);
    }
    return true;
}

bool GsSetLocalTimes(const std::string& localPath, std::int64_t modTime, std::int64_t createTime, SibTermErr* error) {
    ns::Dictionary dates;
    dates[ns::NSFileModificationDate] = ns::Date::fromUnixTime(static_cast<double>(modTime));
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

bool GsLocalFileSys::MoveFile(const std::string& from, const std::string& to, SibTermErr* error) {
    std::string source, destination;
    if (!resolve(from, &source, error) || !resolve(to, &destination, error)) return false;
    ns::ErrorPtr moveError;
    if (!ns::FileManager::defaultManager()->moveItemAtPath(source, destination, &moveError)) {
        if (error) error->set(kSibErrLocal, "cannot move " + from + " to " + to + ": " +
                                                (moveError ? moveError->localizedDescription() : std::string()));
        return false;
    }
    return true;
}

bool GsLocalFileSys::MoveFolder(const std::string& from, const std::string& to, SibTermErr* error) {
    return MoveFile(from, to, error);
}

bool GsLocalFileSys::DeleteFile(const std::string& path, SibTermErr* error) {
    std::string local;
    if (!resolve(path, &local, error)) return false;
    if (ns::fileops::unlink(local.c_str()) != 0 && errno != ENOENT) return posixFailure(error, "cannot delete " + path, errno);
    return true;
}

bool GsLocalFileSys::DeleteFolder(const std::string& path, SibTermErr* error) {
    std::string local;
    if (!resolve(path, &local, error)) return false;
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
    if (ns::fileops::mkdir(local.c_str(), 0755) != 0 && errno != EEXIST) return posixFailure(error, "cannot make " + path, errno);
    return true;
}

bool GsCopyFileToDescriptor(const std::string& sourcePath, int fd, ICopyProgress* progress, std::int64_t* bytes,
                            SibTermErr* error) {
    int in = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return posixFailure(error, "cannot open " + sourcePath, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    std::int64_t total = 0;
    {
        struct stat info {};
        if (::fstat(in, &info) == 0) total = info.st_size;
    }
    std::int64_t done = 0;
    if (bytes) *bytes = 0;
    std::vector<char> buffer(256 * 1024);
    while (true) {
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
        if (bytes) *bytes = done;
    }
    if (progress) progress->cbCopyProgress(done, total);
    return true;
}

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
    return GsSetLocalTimes(localPath, info.modTime, info.createTime, error);
}

bool GsLocalFileSys::UploadFile(GsFileToRead& source, const std::string& path, SibTermErr* error) {
    std::string destination;
    if (!resolve(path, &destination, error)) return false;
    ns::ErrorPtr fileError;
    auto file = ns::AtomicFile::create(destination, &fileError);
    if (!file) return posixFailure(error, "cannot create a file beside " + path, EIO);
    std::int64_t bytes = 0;
    if (!GsCopyFileToDescriptor(source.path, file->fileDescriptor(), progress_, &bytes, error)) return false;
    source.bytesRead = bytes;
    auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(source.path);
    if (attributes) {
        GsSetLocalTimes(file->temporaryPath(), unixSeconds((*attributes)[ns::NSFileModificationDate]),
                        unixSeconds((*attributes)[ns::NSFileCreationDate]), nullptr);
    }
    if (!file->commit(&fileError)) {
        if (error) error->set(kSibErrLocal, "cannot write " + path + ": " + (fileError ? fileError->localizedDescription() : ""));
        return false;
    }
    return true;
}

bool GsLocalFileSys::GetFreeDiskSpace(const std::string& path, std::int64_t* freeForUser, std::int64_t* freeTotal,
                                      std::int64_t* total, SibTermErr* error) {
    std::string local;
    if (!resolve(path, &local, error)) return false;
    struct statvfs info {};
    if (::statvfs(local.c_str(), &info) != 0) return posixFailure(error, "cannot read free space", errno);
    if (freeForUser) *freeForUser = static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
    if (freeTotal) *freeTotal = static_cast<std::int64_t>(info.f_bfree) * static_cast<std::int64_t>(info.f_frsize);
    if (total) *total = static_cast<std::int64_t>(info.f_blocks) * static_cast<std::int64_t>(info.f_frsize);
    return true;
}

}  // namespace synckit
