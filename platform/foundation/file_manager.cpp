/*
 * Implements file operations on system calls, passing tree copies and removals to file_tree and
 * writing new files through AtomicFile. A failing call's errno goes through fail(), which fills
 * the caller's error if one was asked for. Folder listings and the enumerator share readEntries,
 * so both come in the same order. The enumerator keeps a stack of open folders, and nextObject()
 * enters the folder it handed out last only when it is called again. FileManager itself holds no
 * state, so no call prepares another.
 */
#include "platform/foundation/file_manager.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_dates.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/file_tree.h"
#include "platform/foundation/strings.h"

namespace ns {

namespace {

// Returns false so that a caller can report and leave in one statement; errno is passed by value,
// before building the text can change it.
bool fail(ErrorPtr* error, int err, const std::string& path, std::string_view action) {
    if (error) *error = fileError(err, path, action);
    return false;
}

FileType fileTypeOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileType::Regular;
    if (S_ISDIR(mode)) return FileType::Directory;
    if (S_ISLNK(mode)) return FileType::SymbolicLink;
    return FileType::Unknown;
}

Date dateOf(const timespec& time) { return Date::fromUnixTime(static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9); }

std::optional<mode_t> requestedMode(const Dictionary& attributes) {
    auto it = attributes.find(NSFilePosixPermissions);
    if (it == attributes.end() || !it->second.isInteger()) return std::nullopt;
    // The mask keeps the permission, set-id and sticky bits and drops file type bits: 0100644
    // becomes 0644.
    return static_cast<mode_t>(it->second.integerValue() & 07777);
}

std::optional<Date> dateAttribute(const Dictionary& attributes, const char* key) {
    auto it = attributes.find(key);
    if (it == attributes.end() || !it->second.isDate()) return std::nullopt;
    return it->second.dateValue();
}

int makeFolder(const std::string& path, mode_t mode, bool existingIsFine) {
    if (fileops::mkdir(path.c_str(), mode) == 0) return 0;
    int err = errno;
    struct stat info {};
    // stat follows links, so a link to a folder passes as an existing folder; a file in the way
    // gives ENOTDIR.
    if (err == EEXIST && existingIsFine) return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    return err;
}

std::vector<std::pair<std::string, FileType>> readEntries(int folder) {
    std::vector<std::pair<std::string, FileType>> entries;
    // closedir() closes the descriptor it was given, so the listing gets a duplicate and the
    // caller's stays open for openat().
    int listing = ::dup(folder);
    if (listing < 0) return entries;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return entries;
    }
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        FileType type = entry->d_type == DT_REG   ? FileType::Regular
                        : entry->d_type == DT_DIR ? FileType::Directory
                        : entry->d_type == DT_LNK ? FileType::SymbolicLink
                                                  : FileType::Unknown;
        // Some file systems leave the type out of the entry; without this lookup their folders
        // would not be entered.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) type = fileTypeOfMode(info.st_mode);
        }
        entries.emplace_back(std::move(name), type);
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace

const char* fileTypeName(FileType type) {
    switch (type) {
        case FileType::Regular:
            return NSFileTypeRegular;
        case FileType::Directory:
            return NSFileTypeDirectory;
        case FileType::SymbolicLink:
            return NSFileTypeSymbolicLink;
        case FileType::Unknown:
            break;
    }
    return NSFileTypeUnknown;
}

// ---- DirectoryEnumerator

struct DirectoryEnumerator::Frame {
    // Stays open while the frame is on the stack, because sub-folders are opened relative to it.
    int fd = -1;
    std::string prefix;  // "" or "a/b/"
    std::vector<std::pair<std::string, FileType>> entries;
    // Index of the entry to hand out next; once one has been handed out, it is at next - 1.
    std::size_t next = 0;
};

DirectoryEnumerator::DirectoryEnumerator(std::string root) : root_(std::move(root)) {
    // The folder given may itself be reached through a link; below it, nothing is followed.
    int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened leaves the stack empty, so the first nextObject() already
    // answers nothing.
    if (fd >= 0) frames_.push_back(Frame{fd, "", readEntries(fd), 0});
}

DirectoryEnumerator::~DirectoryEnumerator() {
    // Frames remain only when the walk was abandoned before its end; finished ones were closed as
    // they were popped.
    for (Frame& frame : frames_) ::close(frame.fd);
}

std::optional<std::string> DirectoryEnumerator::nextObject() {
    // Entering is put off until this call so that skipDescendants() can cancel it in between. For
    // a folder a holding b, next to a file c, the calls give "a", "a/b", "c".
    if (descendPending_ && !frames_.empty()) {
        descendPending_ = false;
        const Frame& parent = frames_.back();
        const std::string& name = parent.entries[parent.next - 1].first;
        // O_NOFOLLOW refuses an entry that was swapped for a link after the listing. A folder that
        // cannot be opened is passed over and the walk goes on with its siblings.
        int fd = ::openat(parent.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // push_back may move the frames, so parent is not used after it.
        if (fd >= 0) frames_.push_back(Frame{fd, current_ + "/", readEntries(fd), 0});
    }
    while (!frames_.empty()) {
        Frame& frame = frames_.back();
        if (frame.next == frame.entries.size()) {
            ::close(frame.fd);
            frames_.pop_back();
            continue;
        }
        const auto& [name, type] = frame.entries[frame.next++];
        current_ = frame.prefix + name;
        currentType_ = type;
        currentLevel_ = frames_.size();
        descendPending_ = type == FileType::Directory;
        return current_;
    }
    descendPending_ = false;
    return std::nullopt;
}

FileType DirectoryEnumerator::fileType() const { return currentType_; }

Dictionary DirectoryEnumerator::fileAttributes() const {
    if (current_.empty()) return {};
    return FileManager::defaultManager()->attributesOfItemAtPath(root_ + "/" + current_).value_or(Dictionary{});
}

std::size_t DirectoryEnumerator::level() const { return currentLevel_; }

// Takes effect only before the next nextObject(), which would otherwise open the folder.
void DirectoryEnumerator::skipDescendants() { descendPending_ = false; }

// ---- FileManager

const std::shared_ptr<FileManager>& FileManager::defaultManager() {
    static const std::shared_ptr<FileManager> manager = std::make_shared<FileManager>();
    return manager;
}

bool FileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const {
    struct stat info {};
    bool exists = !path.empty() && ::stat(path.c_str(), &info) == 0;
    if (isDirectory) *isDirectory = exists && S_ISDIR(info.st_mode);
    return exists;
}

bool FileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                                        const Dictionary& attributes, ErrorPtr* error) const {
    if (path.empty()) return fail(error, ENOENT, path, "created");
    mode_t mode = requestedMode(attributes).value_or(0777);
    if (!withIntermediateDirectories) {
        int err = makeFolder(path, mode, false);
        return err == 0 || fail(error, err, path, "created");
    }
    // Each missing folder from the top down; the ones that exist are passed through.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        // Doubled slashes give a prefix ending in a slash, which names nothing new: "a//b" yields
        // "a", then "a/", which is skipped.
        if (prefix.empty() || prefix.back() == '/') continue;
        if (int err = makeFolder(prefix, mode, true)) return fail(error, err, prefix, "created");
    }
    // The loop stops at the last slash, so the final name is made here. For "a/b/" the loop has
    // already made it and this call finds it existing.
    int err = makeFolder(path, mode, true);
    return err == 0 || fail(error, err, path, "created");
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectoryAtPath(const std::string& path,
                                                                               ErrorPtr* error) const {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, errno, path, "listed");
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (auto& entry : readEntries(fd)) names.push_back(std::move(entry.first));
    ::close(fd);
    return names;
}

std::unique_ptr<DirectoryEnumerator> FileManager::enumeratorAtPath(const std::string& path) const {
    return std::unique_ptr<DirectoryEnumerator>(new DirectoryEnumerator(path));
}

bool FileManager::removeItemAtPath(const std::string& path, ErrorPtr* error) const {
    std::string failedPath;
    int err = file_tree::removeTree(path, failedPath);
    return err == 0 || fail(error, err, failedPath, "removed");
}

bool FileManager::copyItemAtPath(const std::string& source, const std::string& destination, ErrorPtr* error) const {
    std::string failedPath;
    int err = file_tree::copyTree(source, destination, failedPath);
    return err == 0 || fail(error, err, failedPath, "copied");
}

bool FileManager::moveItemAtPath(const std::string& source, const std::string& destination, ErrorPtr* error) const {
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) return fail(error, errno, source, "moved");
    int err = 0;
    // RENAME_NOREPLACE makes the kernel refuse an existing destination, where a plain rename would
    // overwrite a file.
    if (fileops::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
        err = errno;
        // File systems without the no-replace flag: check, then rename.
        if (err == EINVAL || err == ENOSYS) {
            err = ::lstat(destination.c_str(), &info) == 0 ? EEXIST
                  : fileops::rename(source.c_str(), destination.c_str()) == 0 ? 0
                                                                       : errno;
        }
    }
    if (err == 0) {
        fileops::syncFolder(fileops::folderOf(destination));
        return true;
    }
    // The source was found above, so ENOENT is taken to mean a missing folder on the destination's
    // side.
    if (err != EXDEV) return fail(error, err, err == EEXIST || err == ENOENT ? destination : source, "moved");

    // EXDEV alone arrives here, as a rename cannot cross file systems; removal waits until the
    // copy has succeeded.
    std::string failedPath;
    if ((err = file_tree::copyTree(source, destination, failedPath)) != 0) return fail(error, err, failedPath, "moved");
    if ((err = file_tree::removeTree(source, failedPath)) != 0) return fail(error, err, failedPath, "moved");
    return true;
}

bool FileManager::replaceItemAtPath(const std::string& destination, const std::string& source, ErrorPtr* error) const {
    struct stat sourceInfo {};
    struct stat targetInfo {};
    if (::lstat(source.c_str(), &sourceInfo) != 0) return fail(error, errno, source, "moved");
    const std::string sourceFolder = fileops::folderOf(source);
    const std::string targetFolder = fileops::folderOf(destination);
    auto syncFolders = [&] {
        fileops::syncFolder(targetFolder);
        if (sourceFolder != targetFolder) fileops::syncFolder(sourceFolder);
    };
    if (::lstat(destination.c_str(), &targetInfo) != 0) {
        if (errno != ENOENT) return fail(error, errno, destination, "moved");
        // Nothing is there to replace, so this is a move; the flag keeps an item that appears
        // meanwhile from being overwritten.
        if (fileops::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
            return fail(error, errno, destination, "moved");
        }
        syncFolders();
        return true;
    }
    // A rename replaces a non-folder by a file in one step. A source that is a link, or a folder
    // on either side, goes to the exchange below.
    if (S_ISREG(sourceInfo.st_mode) && !S_ISDIR(targetInfo.st_mode)) {
        if (fileops::rename(source.c_str(), destination.c_str()) != 0) return fail(error, errno, destination, "moved");
        syncFolders();
        return true;
    }
    // A folder is involved: exchanged, so the old one stays whole until the new one is in its place.
    if (fileops::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0) {
        return fail(error, errno, destination, "moved");
    }
    syncFolders();
    std::string failedPath;
    // The result is ignored: the new item is already in place, so a leftover does not turn success
    // into failure.
    file_tree::removeTree(source, failedPath);  // the old item, now under the source's name
    return true;
}

std::optional<Dictionary> FileManager::attributesOfItemAtPath(const std::string& path, ErrorPtr* error) const {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        fail(error, errno, path, "read");
        return std::nullopt;
    }
    Dictionary attributes;
    attributes[NSFileType] = std::string(fileTypeName(fileTypeOfMode(info.st_mode)));
    attributes[NSFileSize] = static_cast<long long>(info.st_size);
    attributes[NSFileModificationDate] = dateOf(info.st_mtim);
    attributes[NSFileCreationDate] = creationDateOfItem(path).value_or(dateOf(info.st_mtim));
    attributes[NSFilePosixPermissions] = static_cast<long long>(info.st_mode & 07777);
    return attributes;
}

bool FileManager::setAttributes(const Dictionary& attributes, const std::string& path, ErrorPtr* error) const {
    struct stat info {};
    // Checked up front so that a missing item is an error even when no attribute is given.
    if (::lstat(path.c_str(), &info) != 0) return fail(error, errno, path, "changed");
    // The attributes are applied in turn, and a failure keeps the ones already set.
    if (auto mode = requestedMode(attributes); mode && ::chmod(path.c_str(), *mode) != 0) {
        return fail(error, errno, path, "changed");
    }
    if (auto created = dateAttribute(attributes, NSFileCreationDate)) {
        if (int err = setCreationDateOfItem(path, *created)) return fail(error, err, path, "changed");
    }
    if (auto modified = dateAttribute(attributes, NSFileModificationDate)) {
        if (int err = setModificationDateOfItem(path, *modified)) return fail(error, err, path, "changed");
    }
    return true;
}

bool FileManager::createFileAtPath(const std::string& path, const Data& contents, const Dictionary& attributes) const {
    auto mode = requestedMode(attributes);
    auto file = mode ? AtomicFile::create(path, *mode) : AtomicFile::create(path);
    if (!file || !file->write(contents.data(), contents.size())) return false;
    // Given to the temporary file, so the file appears with them.
    if (auto created = dateAttribute(attributes, NSFileCreationDate)) {
        if (setCreationDateOfDescriptor(file->fileDescriptor(), *created) != 0) return false;
    }
    // Set after the contents, since writing would move the modification date to the present.
    if (auto modified = dateAttribute(attributes, NSFileModificationDate)) {
        if (setModificationDateOfDescriptor(file->fileDescriptor(), *modified) != 0) return false;
    }
    return file->commit();
}

std::string FileManager::fileSystemRepresentationWithPath(const std::string& path) const {
    // System calls take the path as a C string, so "a\0b" would silently name "a".
    if (path.find('\0') != std::string::npos) {
        throw std::invalid_argument("a file path cannot contain a NUL character");
    }
    // Composes, for example, e followed by U+0301 into the single U+00E9.
    return precomposedStringWithCanonicalMapping(path);
}

std::string FileManager::stringWithFileSystemRepresentation(const char* bytes, std::size_t length) const {
    // The length is passed on, so the bytes need no terminator, and they are taken without
    // normalising.
    return bytes ? std::string(bytes, length) : std::string();
}

}  // namespace ns
