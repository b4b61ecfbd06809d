/*
 * Turns a caller's path into one normalised key and the matching place on disk, and serves name,
 * dates and size from a cache filled on first request. Objects are obtained through the engine,
 * and the constructor calls back into it for the starting status and activity. Those two are
 * atomics, while the cached values share one non-recursive mutex that dictates the order of calls
 * in several methods. A change empties the cache before the engine hears of it.
 */
#include "sync/tse_sync_file.h"

#include <stdexcept>

#include "platform/foundation/exception.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/system_log.h"
#include "sync/tse_constants.h"
#include "sync/tse_sync_engine.h"

namespace tse {
namespace {

// Drops "." and empty components and resolves ".." without climbing above the root, so that a sync path can
// never name anything outside the tree.
std::string resolveRootedPath(const std::string& path) {
    std::vector<std::string> components;
    // Starting at 1 skips the leading slash the caller has checked for. "/a/./b//../c/" collects a
    // and b, drops b at "..", adds c and gives "/a/c"; "/" collects nothing and falls back to "/".
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string component = path.substr(start, end - start);
        if (component == "..") {
            if (!components.empty()) components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const auto& component : components) resolved += "/" + component;
    return resolved.empty() ? "/" : resolved;
}

std::string lastComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

std::optional<std::string> TSESyncFile::getFileSystemRepresentation(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    std::string normalised;
    try {
        normalised = ns::FileManager::defaultManager()->fileSystemRepresentationWithPath(*path);
    } catch (const std::invalid_argument&) {
        ns::NSLog("WARN: failed to get file system represntation for path: %@", *path);
        return path;
    }
    if (normalised.empty() || normalised.front() != '/') return normalised;
    return resolveRootedPath(normalised);
}

TSESyncFilePtr TSESyncFile::create(const std::optional<std::string>& path) {
    return TSESyncEngine::get()->createFileWithPath(path);
}

TSESyncFilePtr TSESyncFile::root() { return create(std::string("/")); }

TSESyncFile::TSESyncFile(const std::optional<std::string>& path) {
    if (!path) ns::raise(kArgumentError, "The path is nil.");
    if (path->empty()) ns::raise(kArgumentError, "The path is empty.");
    if (path->front() != '/') ns::raise(kArgumentError, "The path is not rooted in '/'");
    if (path->find('\0') != std::string::npos) ns::raise(kArgumentError, "The path contains a NUL character.");
    path_ = *getFileSystemRepresentation(path);
    auto engine = TSESyncEngine::get();
    // Held weakly, since the engine's registry keeps the files and a strong reference back would
    // form a cycle.
    engine_ = engine;
    engine->logDebug("Sync File allocated: %@", path_);
    // The root maps to the folder itself; appending its "/" would leave a trailing slash.
    file_ = path_ == "/" ? engine->filesDirectory() : engine->filesDirectory() + path_;
    // The engine gets a raw pointer to an object still under construction, so path_ and file_ must
    // be set before these two calls.
    status_ = engine->getFileStatusWithFile(this);
    activity_ = engine->getFileActivityWithFile(this);
}

TSESyncFile::~TSESyncFile() {
    if (auto engine = engine_.lock(); engine && engine->debug()) ns::NSLog("Sync File deallocated: %@", path_);
}

void TSESyncFile::setStatus(int status) {
    if (auto engine = engine_.lock()) engine->logDebug("Sync File status: %d %d %@", int(status_), status, path_);
    status_ = status;
}

void TSESyncFile::setActivity(int activity) {
    if (auto engine = engine_.lock()) engine->logDebug("Sync File activity: %d %d %@", int(activity_), activity, path_);
    activity_ = activity;
}

bool TSESyncFile::exists() const { return ns::FileManager::defaultManager()->fileExistsAtPath(file_); }

bool TSESyncFile::isDirectory() const {
    bool directory = false;
    return ns::FileManager::defaultManager()->fileExistsAtPath(file_, &directory) && directory;
}

TSESyncFilePtr TSESyncFile::parent() {
    if (path_ == "/") return nullptr;
    {
        // The lock covers only the look at the cache and is not held while create() runs in the
        // engine. The cached parent is weak; once expired, it is fetched again.
        std::lock_guard lock(cacheMutex_);
        if (auto parent = parent_.lock()) return parent;
    }
    const auto slash = path_.rfind('/');
    // "/a/b" gives "/a". For "/a" the slash is at 0 and the cut would be empty, which the
    // constructor refuses, hence the explicit "/".
    auto parent = create(slash == 0 ? std::string("/") : path_.substr(0, slash));
    std::lock_guard lock(cacheMutex_);
    parent_ = parent;
    return parent;
}

std::string TSESyncFile::name() {
    std::lock_guard lock(cacheMutex_);
    // Taken from file_, not path_, so the root answers with the name of the files folder instead
    // of an empty text.
    if (!name_) name_ = lastComponent(file_);
    return *name_;
}

std::string TSESyncFile::basename() {
    // name() locks the same non-recursive mutex, so it has to return before the lock here is
    // taken.
    const std::string full = name();
    std::lock_guard lock(cacheMutex_);
    if (!basename_) {
        const auto dot = full.rfind('.');
        basename_ = dot == std::string::npos || dot == 0 ? full : full.substr(0, dot);
    }
    return *basename_;
}

std::string TSESyncFile::extension() {
    const std::string full = name();
    std::lock_guard lock(cacheMutex_);
    if (!extension_) {
        // "a.tar.gz" gives "gz" here and "a.tar" as basename. A dot in first place starts no
        // extension, so ".profile" is all basename and gives an empty text here.
        const auto dot = full.rfind('.');
        extension_ = dot == std::string::npos || dot == 0 ? std::string() : full.substr(dot + 1);
    }
    return *extension_;
}

std::optional<ns::Dictionary> TSESyncFile::attributes() const {
    return ns::FileManager::defaultManager()->attributesOfItemAtPath(file_);
}

std::optional<ns::Date> TSESyncFile::creationDate() {
    std::lock_guard lock(cacheMutex_);
    if (!creationDate_) {
        // attributes() takes no lock, so it may run under this one. A missing item or attribute is
        // not cached, and the next call asks the file manager again.
        if (auto attributes = this->attributes(); attributes && attributes->count(ns::NSFileCreationDate)) {
            creationDate_ = attributes->at(ns::NSFileCreationDate).dateValue();
        }
    }
    return creationDate_;
}

std::optional<ns::Date> TSESyncFile::modificationDate() {
    std::lock_guard lock(cacheMutex_);
    if (!modificationDate_) {
        if (auto attributes = this->attributes(); attributes && attributes->count(ns::NSFileModificationDate)) {
            modificationDate_ = attributes->at(ns::NSFileModificationDate).dateValue();
        }
    }
    return modificationDate_;
}

std::optional<std::int64_t> TSESyncFile::size() {
    std::lock_guard lock(cacheMutex_);
    if (!size_) {
        if (auto attributes = this->attributes(); attributes && attributes->count(ns::NSFileSize)) {
            size_ = attributes->at(ns::NSFileSize).integerValue();
        }
    }
    return size_;
}

void TSESyncFile::notifyChanged() {
    {
        // Released before the engine is told, because a getter called on this file from there
        // would otherwise block on this mutex.
        std::lock_guard lock(cacheMutex_);
        parent_.reset();
        name_.reset();
        basename_.reset();
        extension_.reset();
        creationDate_.reset();
        modificationDate_.reset();
        size_.reset();
    }
    TSESyncEngine::get()->notifyChanged(this);
}

std::string TSESyncFile::description() const {
    return ns::format(R"(TSESyncFile: path="%@" status="%d" activity="%d")", path_, int(status_), int(activity_));
}

}  // namespace tse
