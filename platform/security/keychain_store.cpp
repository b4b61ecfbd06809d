/*
 * Reads and rewrites one property-list file per access group under a single lock. open takes a
 * process-wide mutex, prepares the folder and locks a shared lock file; the returned store keeps
 * both locks until it is destroyed. A caller that changes items must therefore keep one store from
 * load through save.
 */
#include "platform/security/keychain_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/strings.h"

namespace sec {

namespace {

constexpr unsigned kFolderMode = 0700;
constexpr unsigned kFileMode = 0600;

std::mutex& keychainMutex() {
    static std::mutex mutex;
    return mutex;
}

bool ensureFolder(const std::string& folder) {
    auto& files = *ns::FileManager::defaultManager();
    if (!files.createDirectoryAtPath(folder, true, {{ns::NSFilePosixPermissions, static_cast<int>(kFolderMode)}})) {
        return false;
    }
    // lstat does not follow links, so a symbolic link in the folder's place is refused. The mask
    // also covers the setuid, setgid and sticky bits; a folder with any mode but 0700 is changed
    // to it.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return (info.st_mode & 07777) == kFolderMode || ::chmod(folder.c_str(), kFolderMode) == 0;
}

}  // namespace

std::string KeychainStore::folder() { return ns::paths::libraryDirectory() + "/Keychains"; }

// Any text can be a group name: encoded, no group can name a path outside the folder or another group's file.
std::string KeychainStore::fileName(const std::string& accessGroup) {
    // The prefix keeps a group called "application" in group-application.keychain, apart from the
    // application's own file.
    return accessGroup.empty() ? "application.keychain" : "group-" + ns::addingPercentEncoding(accessGroup, "-_") + ".keychain";
}

std::unique_ptr<KeychainStore> KeychainStore::open(const std::string& accessGroup, OSStatus* status) {
    // One mutex serves all groups, so a thread must let go of its store before it opens another,
    // even for a different group.
    std::unique_lock<std::mutex> threadLock(keychainMutex());
    std::string where = folder();
    if (!ensureFolder(where)) {
        *status = errSecIO;
        return nullptr;
    }
    int lockFile = ::open((where + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (lockFile < 0) {
        *status = errSecIO;
        return nullptr;
    }
    // A signal can interrupt the wait, which is then repeated. On other errors the descriptor is
    // closed here, because no store exists yet to do it.
    while (::flock(lockFile, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(lockFile);
            *status = errSecIO;
            return nullptr;
        }
    }
    *status = errSecSuccess;
    return std::unique_ptr<KeychainStore>(
        new KeychainStore(std::move(threadLock), lockFile, where + "/" + fileName(accessGroup)));
}

KeychainStore::KeychainStore(std::unique_lock<std::mutex> threadLock, int lockFile, std::string path)
    : threadLock_(std::move(threadLock)), lockFile_(lockFile), path_(std::move(path)) {}

// The file lock goes first; the mutex follows when threadLock_ is destroyed after this body.
KeychainStore::~KeychainStore() {
    ::flock(lockFile_, LOCK_UN);
    ::close(lockFile_);
}

OSStatus KeychainStore::load(ns::Array& items) const {
    items.clear();
    ns::ErrorPtr error;
    auto bytes = ns::readFile(path_, &error);
    // A file that does not exist yet is an empty keychain. Other read failures are reported, so
    // that a caller does not take them for an empty store and save over it.
    if (!bytes) return error && error->code() == ENOENT ? errSecSuccess : errSecIO;
    auto list = ns::propertyListFromData(*bytes);
    if (!list || !list->isArray()) return errSecDecode;
    items = list->arrayValue();
    return errSecSuccess;
}

OSStatus KeychainStore::save(const ns::Array& items) const {
    auto bytes = ns::dataFromPropertyList(ns::Value(items), ns::PropertyListFormat::Binary);
    if (!bytes) return errSecParam;
    auto file = ns::AtomicFile::create(path_, kFileMode);
    if (!file || !file->write(bytes->data(), bytes->size()) || !file->commit()) return errSecIO;
    return errSecSuccess;
}

}  // namespace sec
