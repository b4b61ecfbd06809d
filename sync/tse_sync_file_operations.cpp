// The local operations on the synchronised tree: listing, making and removing, copying and moving in, out
// and within. Each runs under the item's own lock and reports its change to the facade.
#include "platform/foundation/file_manager.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/uuid.h"
#include "sync/tse_constants.h"
#include "sync/tse_sync_engine.h"
#include "sync/tse_sync_file.h"

namespace tse {
namespace {

constexpr const char* kNotAFolder = "File doesn't exist or is not a directory.";

void reportFileError(ns::ErrorPtr* error, long code, const std::string& description) {
    if (error) *error = ns::Error::make(ns::NSCocoaErrorDomain, code, {{ns::NSLocalizedDescriptionKey, description}});
}

// Errors of the file manager are passed on as new errors with the same domain, code, user info and cause.
void passOn(ns::ErrorPtr* error, const ns::ErrorPtr& cause) {
    if (error && cause) *error = ns::Error::make(cause->domain(), cause->code(), cause->userInfo(), cause->underlyingError());
}

std::string describe(const ns::ErrorPtr& error) { return error ? error->localizedDescription() : std::string(); }

std::string parentFolder(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Where a copy is made before it replaces `destination`: on the destination's file system, and out of
// sight of the synchronised tree's listings (an item going into the tree waits in the engine's own
// temporary folder, beside it).
std::string stagingPathFor(const std::string& destination) {
    auto engine = TSESyncEngine::get();
    std::string folder = parentFolder(destination);
    if (ns::hasPrefix(destination, engine->filesDirectory() + "/")) {
        const std::string temporary = engine->tmpDirectory();
        if (ns::FileManager::defaultManager()->createDirectoryAtPath(temporary, true)) folder = temporary;
    }
    return folder + "/.staged-" + ns::uuidString();
}

}  // namespace

std::optional<std::vector<TSESyncFilePtr>> TSESyncFile::getDirectoryListing(ns::ErrorPtr* error) {
    std::lock_guard lock(operationMutex_);
    auto engine = TSESyncEngine::get();
    if (!isDirectory()) {
        engine->logDebug("ERROR: File doesn't exist or is not a directory.");
        reportFileError(error, 2, kNotAFolder);
        return std::nullopt;
    }
    if (file_ == engine->gsDataDirectory()) return std::nullopt;
    engine->logDebug("Listing directory: %@", path_);
    std::vector<TSESyncFilePtr> listing;
    auto enumerator = ns::FileManager::defaultManager()->enumeratorAtPath(file_);
    while (auto name = enumerator->nextObject()) {
        if (enumerator->fileType() == ns::FileType::Directory) enumerator->skipDescendants();
        if (ns::lowercased(*name) == ".ds_store") continue;
        if (path_ == "/" && *name == "_gsdata_") continue;
        const std::string child = path_ == "/" ? "/" + *name : path_ + "/" + *name;
        engine->logDebug("   > %@", child);
        listing.push_back(create(child));
    }
    if (listing.empty()) return std::nullopt;
    return listing;
}

bool TSESyncFile::refuseRoot(const char* message, ns::ErrorPtr* error) {
    if (path_ != "/") return false;
    TSESyncEngine::get()->logDebug(std::string("ERROR: ") + message);
    reportFileError(error, 1, message);
    return true;
}

bool TSESyncFile::createDirectory(ns::ErrorPtr* error) {
    std::lock_guard lock(operationMutex_);
    if (refuseRoot("Cannot create the root directory.", error)) return false;
    const auto& fileManager = ns::FileManager::defaultManager();
    if (fileManager->fileExistsAtPath(file_)) return false;
    ns::ErrorPtr cause;
    if (!fileManager->createDirectoryAtPath(file_, true, {}, &cause)) {
        TSESyncEngine::get()->logDebug("ERROR: Failed to create directory %@: %@", file_, describe(cause));
        passOn(error, cause);
        return false;
    }
    notifyChanged();
    return true;
}

bool TSESyncFile::deleteDirectory(ns::ErrorPtr* error) {
    std::lock_guard lock(operationMutex_);
    if (refuseRoot("Cannot delete the root directory.", error)) return false;
    if (!isDirectory()) {
        TSESyncEngine::get()->logDebug("ERROR: File doesn't exist or is not a directory.");
        reportFileError(error, 2, kNotAFolder);
        return false;
    }
    ns::ErrorPtr cause;
    if (!ns::FileManager::defaultManager()->removeItemAtPath(file_, &cause)) {
        TSESyncEngine::get()->logDebug("ERROR: Failed to delete directory %@: %@", file_, describe(cause));
        passOn(error, cause);
        return false;
    }
    notifyChanged();
    return true;
}

bool TSESyncFile::deleteFile(ns::ErrorPtr* error) {
    std::lock_guard lock(operationMutex_);
    if (refuseRoot("Cannot delete the root directory.", error)) return false;
    if (!exists() || isDirectory()) {
        TSESyncEngine::get()->logDebug("ERROR: File doesn't exist or is a directory.");
        reportFileError(error, 2, "File doesn't exist or is a directory.");
        return false;
    }
    ns::ErrorPtr cause;
    if (!ns::FileManager::defaultManager()->removeItemAtPath(file_, &cause)) {
        TSESyncEngine::get()->logDebug("ERROR: Failed to delete file %@: %@", file_, describe(cause));
        passOn(error, cause);
        return false;
    }
    notifyChanged();
    return true;
}

bool TSESyncFile::transfer(const std::string& other, Transfer transfer, Direction direction, bool overwrite,
                           ns::ErrorPtr* error) {
    std::lock_guard lock(operationMutex_);
    auto engine = TSESyncEngine::get();
    const auto& fileManager = ns::FileManager::defaultManager();
    const std::string& source = direction == Direction::Out ? file_ : other;
    const std::string& destination = direction == Direction::Out ? other : file_;

    const bool sourceExists = direction == Direction::Out ? exists() : fileManager->fileExistsAtPath(source);
    if (!sourceExists) {
        engine->logDebug("ERROR: Source file doesn't exist: %@", direction == Direction::Out ? path_ : other);
        reportFileError(error, 2, "Source file doesn't exist.");
        return false;
    }
    // Replacing an item by itself would remove the only copy before there is anything to put in its place.
    if (source == destination) {
        reportFileError(error, 17, "File exists.");
        engine->logDebug("WARN: Skipping... destination file exists at %@", destination);
        return false;
    }
    // A dangling link at the destination is still something in the way.
    const bool occupied = fileManager->fileExistsAtPath(destination) || fileManager->attributesOfItemAtPath(destination);
    if (occupied && !overwrite) {
        reportFileError(error, 17, "File exists.");
        engine->logDebug("WARN: Skipping... destination file exists at %@", destination);
        return false;
    }
    const std::string parent = parentFolder(destination);
    if (!fileManager->fileExistsAtPath(parent)) fileManager->createDirectoryAtPath(parent, true);

    // The destination is replaced in one step and only by a complete, synced copy: a crash at any moment
    // leaves the old item or the new one there, never neither and never half of one.
    ns::ErrorPtr cause;
    bool moved = false;
    if (transfer == Transfer::Move) {
        moved = fileManager->replaceItemAtPath(destination, source, &cause);
        if (!moved && ns::posixErrorOf(cause) != EXDEV) {
            passOn(error, cause);
            engine->logDebug("ERROR: Failed to move %@ to %@", source, destination);
            return false;
        }
    }
    if (!moved) {
        cause = nullptr;
        const std::string staged = stagingPathFor(destination);
        if (!fileManager->copyItemAtPath(source, staged, &cause) ||
            !fileManager->replaceItemAtPath(destination, staged, &cause)) {
            fileManager->removeItemAtPath(staged);
            passOn(error, cause);
            engine->logDebug("ERROR: Failed to copy %@ to %@: %@", source, destination, describe(cause));
            return false;
        }
        // A move across file systems lets the source go only once its copy is in place.
        if (transfer == Transfer::Move) fileManager->removeItemAtPath(source);
    }

    if (transfer == Transfer::Copy && direction == Direction::Out) {
        // A copy handed out is a new file: it carries the time it was made, not the document's.
        const ns::Date now = ns::Date::now();
        fileManager->setAttributes({{ns::NSFileModificationDate, now}}, destination);
        fileManager->setAttributes({{ns::NSFileCreationDate, now}}, destination);
    } else {
        notifyChanged();
    }
    return true;
}

bool TSESyncFile::copyToPath(const std::string& destination, bool overwrite, ns::ErrorPtr* error) {
    return transfer(destination, Transfer::Copy, Direction::Out, overwrite, error);
}

bool TSESyncFile::moveToPath(const std::string& destination, bool overwrite, ns::ErrorPtr* error) {
    return transfer(destination, Transfer::Move, Direction::Out, overwrite, error);
}

bool TSESyncFile::copyFromPath(const std::string& source, bool overwrite, ns::ErrorPtr* error) {
    return transfer(source, Transfer::Copy, Direction::In, overwrite, error);
}

bool TSESyncFile::moveFromPath(const std::string& source, bool overwrite, ns::ErrorPtr* error) {
    return transfer(source, Transfer::Move, Direction::In, overwrite, error);
}

bool TSESyncFile::copyToFile(const TSESyncFilePtr& other, bool overwrite, ns::ErrorPtr* error) {
    if (!other) return false;
    std::lock_guard lock(operationMutex_);
    if (!copyToPath(other->file(), overwrite, error)) return false;
    other->notifyChanged();
    return true;
}

bool TSESyncFile::moveToFile(const TSESyncFilePtr& other, bool overwrite, ns::ErrorPtr* error) {
    if (!other) return false;
    std::lock_guard lock(operationMutex_);
    if (!moveToPath(other->file(), overwrite, error)) return false;
    other->notifyChanged();
    return true;
}

}  // namespace tse
