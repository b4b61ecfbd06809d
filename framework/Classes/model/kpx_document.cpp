/*
 * Opens, saves, renames and thumbnails a document that is packed in one file but worked on in an
 * unpacked cache folder. Opening locks the cache and unpacks into it; saving packs the cache into
 * a temporary file for the file object to take over; closing optionally saves, then unlocks. When
 * a save meets a conflict, the cache moves to a newly titled file and is packed again. The mutex
 * guards just the file, type and swap error, so methods copy the pointer and call out unlocked.
 * The completion-handler forms of open, save and close queue the same blocking calls.
 */
#include "framework/Classes/model/kpx_document.h"

#include <utility>

#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_call_block_on_main_thread.h"
#include "framework/Classes/model/kpx_document_thumbnail_request.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/model/kpx_sync_paths.h"
#include "framework/Classes/model/kpx_valid_document_name.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_dates.h"
#include "platform/foundation/file_errors.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/strings.h"

namespace {

constexpr long kInvalidFileNameError = 514;

// The mutex and the source below are function-local statics, built at first use, so a call made
// during another file's static initialisation still finds them constructed.
std::mutex& organizerSourceMutex() {
    static std::mutex mutex;
    return mutex;
}

KPXDocument::OrganizerModelSource& organizerSource() {
    static KPXDocument::OrganizerModelSource source;
    return source;
}

std::shared_ptr<KPXOrganizerModel> currentOrganizerModel() {
    KPXDocument::OrganizerModelSource source;
    {
        // Only the copy is made under the lock; the source runs after it is released and may
        // therefore call setOrganizerModelSource itself.
        std::lock_guard lock(organizerSourceMutex());
        source = organizerSource();
    }
    return source ? source() : nullptr;
}

bool isError(const ns::ErrorPtr& error, const std::string& domain, long code) {
    return error && error->domain() == domain && error->code() == code;
}

}  // namespace

KPXDocument::KPXDocument(std::shared_ptr<KPXFile> file, std::shared_ptr<KPXDocumentType> type)
    : file_(std::move(file)), type_(std::move(type)) {}

KPXDocument::~KPXDocument() = default;

bool KPXDocument::isValidName(const std::string& name) { return kpx::isValidDocumentName(name); }

std::shared_ptr<KPXDocument> KPXDocument::documentForFile(std::shared_ptr<KPXFile> file,
                                                          std::shared_ptr<KPXDocumentType> type) {
    return std::make_shared<KPXDocument>(std::move(file), std::move(type));
}

void KPXDocument::setOrganizerModelSource(OrganizerModelSource source) {
    std::lock_guard lock(organizerSourceMutex());
    organizerSource() = std::move(source);
}

// Hands out a shared pointer copied under the lock, so a rename or swap on another thread cannot
// destroy the file while a caller is using it. Callers take it once and keep that copy for the
// whole operation.
std::shared_ptr<KPXFile> KPXDocument::file() const {
    std::lock_guard lock(mutex_);
    return file_;
}

void KPXDocument::setFile(std::shared_ptr<KPXFile> file) {
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
}

std::shared_ptr<KPXDocumentType> KPXDocument::type() const {
    std::lock_guard lock(mutex_);
    return type_;
}

void KPXDocument::setType(std::shared_ptr<KPXDocumentType> type) {
    std::lock_guard lock(mutex_);
    type_ = std::move(type);
}

ns::ErrorPtr KPXDocument::swapCacheError() const {
    std::lock_guard lock(mutex_);
    return swapCacheError_;
}

void KPXDocument::setSwapCacheError(ns::ErrorPtr error) {
    std::lock_guard lock(mutex_);
    swapCacheError_ = std::move(error);
}

bool KPXDocument::exists() const {
    auto current = file();
    return current && current->exists();
}

std::optional<ns::Date> KPXDocument::creationDate() const {
    auto current = file();
    return current ? current->creationDate() : std::nullopt;
}

std::string KPXDocument::path() const {
    auto current = file();
    return current ? current->path() : std::string();
}

std::string KPXDocument::name() const {
    auto current = file();
    return current ? kpx::withoutExtension(current->name()) : std::string();
}

std::optional<std::string> KPXDocument::localPath() const {
    auto current = file();
    return current ? current->cachePath() : std::nullopt;
}

bool KPXDocument::isOpen() const {
    auto current = file();
    return current && current->isLocked();
}

std::shared_ptr<KPXDocumentPackager> KPXDocument::makePackager() const {
    auto documentType = type();
    return documentType ? documentType->createPackagerInstance() : nullptr;
}

ns::ErrorPtr KPXDocument::open() {
    auto current = file();
    if (!current) return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileNoSuchFileError);
    // Locked before unpacking; isOpen reports this lock, and closeAndSave releases it.
    current->lockCache();
    return validateCache();
}

ns::ErrorPtr KPXDocument::validateCache() {
    auto current = file();
    if (!current) return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileNoSuchFileError);
    auto self = std::static_pointer_cast<KPXDocument>(shared_from_this());
    // The packager is made only when the file calls back to unpack, so a type without one causes
    // an error just in that case. The block holds the document strongly for as long as it is kept.
    return current->acquireContents([self](const std::string& packedPath, const std::string& cachePath) {
        auto packager = self->makePackager();
        if (!packager) return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileWriteUnknownError);
        return packager->unpackageContentsFromTo(packedPath, cachePath);
    });
}

ns::ErrorPtr KPXDocument::save() { return packageCache(); }

std::optional<std::string> KPXDocument::tmpFileForCacheCreationDate(const std::string& cachePath,
                                                                   std::optional<ns::Date> creationDate,
                                                                   ns::ErrorPtr* error) {
    const auto& files = ns::FileManager::defaultManager();
    const std::string destination = kpx::NSTemporaryFilePath();
    // A document with no date of its own takes that of its cache folder, when the folder exists.
    if (!creationDate && files->fileExistsAtPath(cachePath)) creationDate = ns::creationDateOfItem(cachePath);
    auto packager = makePackager();
    ns::ErrorPtr packError = packager ? packager->packageContentsFromTo(cachePath, destination)
                                      : ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileWriteUnknownError);
    // Written on success as well, so null tells the caller that the pack worked.
    if (error) *error = packError;
    if (packError) {
        // A failed pack must never be put in place of the document's package.
        files->removeItemAtPath(destination);
        return std::nullopt;
    }
    if (creationDate) ns::setCreationDateOfItem(destination, *creationDate);  // the date is a courtesy
    return destination;
}

// Packs until the update succeeds or fails for good. Error 0 of the file system's domain means the
// cache must move to a new file: the swap runs and the loop packs again. If that round succeeds,
// the result is error 0 of the model's domain, which isSaveFailure counts as saved; a save without
// a swap returns null.
ns::ErrorPtr KPXDocument::packageCache() {
    auto current = file();
    if (!current) return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileNoSuchFileError);
    // Read once before the loop, so that a package written after a swap still carries the original
    // document's creation date.
    const std::optional<ns::Date> keptDate = current->exists() ? current->creationDate() : std::nullopt;
    auto self = std::static_pointer_cast<KPXDocument>(shared_from_this());
    ns::ErrorPtr pending;
    while (true) {
        // Fetched again in each round because a swap replaces the document's file.
        current = file();
        const auto error = current->updateData([self, keptDate](const std::string& cachePath, ns::ErrorPtr* packError) {
            return self->tmpFileForCacheCreationDate(cachePath, keptDate, packError);
        });
        if (!error) {
            // The changes are packed now, so the marker goes; localPath is asked afresh and, after
            // a swap, belongs to the new file.
            if (auto folder = localPath()) {
                ns::FileManager::defaultManager()->removeItemAtPath(kpx::joinDevicePath(*folder, kpx::kUnpackedChangesMarker));
            }
            return pending;
        }
        if (!isError(error, kKPXFileSystemErrorDomain, 0)) return error;
        // Waits for the swap to finish. The block returns nothing, so its outcome travels through
        // swapCacheError, which the swap clears when it starts; the read below therefore sees this
        // round's result.
        kpx::callBlockOnMainThread(false, [self] { self->swapCacheToNewFile(); });
        if (auto swapError = swapCacheError()) return swapError;
        pending = ns::Error::make(kKPXModelErrorDomain, 0);
    }
}

void KPXDocument::swapCacheToNewFile() {
    setSwapCacheError(nullptr);
    auto current = file();
    auto organizer = currentOrganizerModel();
    auto documentType = type();
    auto fileSystem = current ? current->fileSystem() : nullptr;
    if (!organizer || !documentType || !fileSystem) {
        setSwapCacheError(ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileWriteUnknownError));
        return;
    }
    auto parent = current->parent();
    // A file without a parent is treated as lying in the root folder.
    const std::string folderPath = parent ? parent->path() : std::string("/");
    const std::string originalTitle = kpx::withoutExtension(current->name());
    while (true) {
        const std::string title = organizer->conflictDocumentTitleInFolderWithOriginalFileName(parent, originalTitle);
        auto newFile = fileSystem->fileAtPath(kpx::joinDevicePath(folderPath, title + "." + documentType->extension()));
        const auto error = current->swapCache(newFile);
        if (!error) {
            // Lock and file change hands only after a successful swap; on an error the document
            // keeps its old file, still locked.
            current->unlockCache();
            setFile(newFile);
            return;
        }
        // The title was free when made but taken before the swap: make another.
        if (isError(error, ns::NSCocoaErrorDomain, ns::NSFileWriteFileExistsError)) continue;
        setSwapCacheError(error);
        return;
    }
}

// Null and the model's error 0 both mean that the contents were written, the latter under a new
// title. A caller testing merely for a non-null error would take such a save for a failure.
bool KPXDocument::isSaveFailure(const ns::ErrorPtr& error) { return error && !isError(error, kKPXModelErrorDomain, 0); }

// Leaves a marker file inside the unpacked folder, where needsPacking looks for it and a
// successful packageCache removes it. Being on disk, it outlives this object. An existing marker
// is left as it is, so repeated changes cost one existence check each.
void KPXDocument::markCacheChanged() {
    auto folder = localPath();
    if (!folder) return;
    const std::string marker = kpx::joinDevicePath(*folder, kpx::kUnpackedChangesMarker);
    if (ns::FileManager::defaultManager()->fileExistsAtPath(marker)) return;
    const std::string text = path();
    ns::writeFileAtomically(marker, ns::Data(text.begin(), text.end()));
}

bool KPXDocument::needsPacking() const {
    auto folder = localPath();
    return folder && ns::FileManager::defaultManager()->fileExistsAtPath(kpx::joinDevicePath(*folder, kpx::kUnpackedChangesMarker));
}

ns::ErrorPtr KPXDocument::closeAndSave(bool save) {
    ns::ErrorPtr result;
    if (save) result = packageCache();
    // After a real failure the cache stays locked and nothing is posted, so the document remains
    // open with its changes and the close can be tried again.
    if (isSaveFailure(result)) return result;
    if (auto current = file()) current->unlockCache();
    // Posted on the main thread even when nothing was saved, and waited for, so a worker returns
    // only after the post is done.
    kpx::callBlockOnMainThread(false, [] { ns::NotificationCenter::defaultCenter()->post(kKPXDocumentSavedNotification); });
    return result;
}

ns::ErrorPtr KPXDocument::rename(const std::string& title) {
    if (!isValidName(title)) return ns::Error::make(ns::NSCocoaErrorDomain, kInvalidFileNameError);
    auto current = file();
    if (!current) return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileNoSuchFileError);
    auto fileSystem = current->fileSystem();
    if (!fileSystem) return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileNoSuchFileError);
    const std::string currentPath = current->path();
    // "/Work/Old.ext" with the title "New" becomes "/Work/New.ext"; folder and extension are kept.
    const std::string newPath =
        kpx::joinDevicePath(kpx::syncParentPath(currentPath), title + kpx::dottedExtension(currentPath));
    // A rename that changes only case, such as "logo" to "Logo", skips the check, which ignores
    // case and would find the document itself.
    if (ns::lowercased(currentPath) != ns::lowercased(newPath) &&
        fileSystem->fileExistsAtPathCaseInsensitive(newPath)) {
        return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileWriteFileExistsError);
    }
    auto newFile = fileSystem->fileAtPath(newPath);
    // An unchanged name can lead back to the file object already held; there is nothing to move
    // then.
    if (newFile == current) return nullptr;
    if (!newFile) return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileWriteUnknownError);
    // The new file is locked before the move and the old one unlocked after it, so there is no
    // moment without a locked cache. A failed move takes the new lock back and leaves the document
    // on its old file.
    newFile->lockCache();
    if (auto error = current->moveTo(newFile)) {
        newFile->unlockCache();
        return error;
    }
    current->unlockCache();
    setFile(newFile);
    return nullptr;
}

std::optional<std::string> KPXDocument::copyToTemporaryDirectory() {
    auto current = file();
    return current ? current->duplicateToTemporaryDirectory() : std::nullopt;
}

cg::ImagePtr KPXDocument::extractThumbnail(ns::ErrorPtr* error) {
    // The contents must be unpacked first, because the packager reads the thumbnail from the cache
    // folder. This blocks as open does but takes no cache lock.
    if (auto unpackError = validateCache()) {
        if (error) *error = unpackError;
        return nullptr;
    }
    auto packager = makePackager();
    auto folder = localPath();
    // Null comes back here without the error being written, so callers have to check the image
    // too.
    if (!packager || !folder) return nullptr;
    return packager->extractThumbnailFromContents(*folder, error);
}

// Runs the work on the file system's queue and passes its error to the handler on the main queue;
// an empty handler is allowed. The main thread must not wait for this work: a save may need it for
// the swap, and a close needs it for the notification.
void KPXDocument::enqueue(std::function<ns::ErrorPtr()> work, int priority, CompletionHandler handler) {
    auto operation = ns::BlockOperation::make([work = std::move(work), handler = std::move(handler)] {
        auto error = work();
        if (!handler) return;
        ns::OperationQueue::mainQueue()->addOperationWithBlock([handler, error] { handler(error); });
    });
    // Set before the operation is added, since the queue may start it at once.
    operation->setQueuePriority(priority);
    KPXFileSystem::operationQueue()->addOperation(operation);
}

void KPXDocument::openWithCompletionHandler(CompletionHandler handler) {
    auto self = std::static_pointer_cast<KPXDocument>(shared_from_this());
    enqueue([self] { return self->open(); }, ns::NSOperationQueuePriorityHigh, std::move(handler));
}

void KPXDocument::saveWithCompletionHandler(CompletionHandler handler) {
    auto self = std::static_pointer_cast<KPXDocument>(shared_from_this());
    enqueue([self] { return self->save(); }, ns::NSOperationQueuePriorityHigh, std::move(handler));
}

void KPXDocument::closeAndSaveWithCompletionHandler(bool save, CompletionHandler handler) {
    auto self = std::static_pointer_cast<KPXDocument>(shared_from_this());
    // Opening and saving are queued at high priority, so among waiting operations they go ahead of
    // a close.
    enqueue([self, save] { return self->closeAndSave(save); }, ns::NSOperationQueuePriorityNormal, std::move(handler));
}

std::shared_ptr<KPXDocumentThumbnailRequest> KPXDocument::extractThumbnailWithCompletionHandler(
    ThumbnailListener listener) {
    return KPXDocumentThumbnailRequest::thumbnailRequestForDocument(
        std::static_pointer_cast<KPXDocument>(shared_from_this()), std::move(listener));
}
