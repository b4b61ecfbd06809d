#pragma once
// One document of the organizer: the file that holds its package and the type that packs and unpacks
// it. Opening locks the file's cache folder and unpacks the package there; the application then works
// in localPath(). Saving packs that folder into a temporary package that the file system puts in
// place, keeping the document's creation date; when the file was being replaced from outside the
// save goes to a conflict copy that the organizer model names, and ends with the error of domain
// kKPXModelErrorDomain, code 0. Closing unlocks the cache and posts kKPXDocumentSavedNotification.
//
// The blocking operations may take long and are called off the main thread; the asynchronous forms
// queue them on the file systems' shared queue and call their handlers on the main operation queue.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/Classes/model/kpx_document_type.h"
#include "framework/Classes/model/kpx_file.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"
#include "platform/graphics/image.h"

class KPXOrganizerModel;
class KPXDocumentThumbnailRequest;

// Posted with no object on the default centre after every close, on the main thread.
inline constexpr const char* kKPXDocumentSavedNotification = "KPXDocumentSavedNotification";
// Posted by the application after closing documents it created or migrated itself.
inline constexpr const char* kKPXIgnoreDocumentSavedNotification = "KPXIgnoreDocumentSavedNotification";

class KPXDocument : public ns::Object {
public:
    using CompletionHandler = std::function<void(const ns::ErrorPtr& error)>;
    using ThumbnailListener = std::function<void(const cg::ImagePtr& image, const ns::ErrorPtr& error)>;
    // The organizer model that names conflict copies; the framework model fills this when it starts.
    // With none, a save that meets a file being replaced from outside fails instead of copying.
    using OrganizerModelSource = std::function<std::shared_ptr<KPXOrganizerModel>()>;

    KPXDocument(std::shared_ptr<KPXFile> file, std::shared_ptr<KPXDocumentType> type);
    ~KPXDocument() override;

    static bool isValidName(const std::string& name);
    // Opens nothing.
    static std::shared_ptr<KPXDocument> documentForFile(std::shared_ptr<KPXFile> file,
                                                        std::shared_ptr<KPXDocumentType> type);
    static void setOrganizerModelSource(OrganizerModelSource source);

    std::shared_ptr<KPXFile> file() const;
    void setFile(std::shared_ptr<KPXFile> file);
    std::shared_ptr<KPXDocumentType> type() const;
    void setType(std::shared_ptr<KPXDocumentType> type);
    ns::ErrorPtr swapCacheError() const;
    void setSwapCacheError(ns::ErrorPtr error);

    bool exists() const;
    std::optional<ns::Date> creationDate() const;
    // File-system path of the package.
    std::string path() const;
    // The file's name without its extension: the title.
    std::string name() const;
    // Device folder that holds the unpacked document.
    std::optional<std::string> localPath() const;
    bool isOpen() const;

    // --- Blocking ---------------------------------------------------------------------------------
    // Locks the cache (it stays locked even when unpacking fails) and makes it match the package.
    ns::ErrorPtr open();
    // Unpacks the package into the cache when needed, without locking.
    ns::ErrorPtr validateCache();
    ns::ErrorPtr save();
    // With `save`, saves first; then unlocks the cache and posts the saved notification on the main
    // thread, waiting for its observers. The save's result, or nil when none was asked for. A save that
    // failed leaves the cache locked and the document open: its changes live only there, and must be
    // packed again rather than lost to a clean-up.
    ns::ErrorPtr closeAndSave(bool save);
    // The cache holds changes its package does not have yet (recorded in the cache folder, so that the
    // next start knows too); a successful pack clears it.
    void markCacheChanged();
    bool needsPacking() const;
    // Whether a save's result is a failure: a save that went to a new conflict file is none.
    static bool isSaveFailure(const ns::ErrorPtr& error);
    // Renames the package to `title` plus its extension: 514 for an invalid title, 516 when another
    // item has that name in any letter case. The cache lock passes to the new file.
    ns::ErrorPtr rename(const std::string& title);
    // Device path of a fresh copy of the package in the temporary folder, or nothing.
    std::optional<std::string> copyToTemporaryDirectory();
    // The thumbnail of the unpacked document (unpacking into the cache when needed).
    cg::ImagePtr extractThumbnail(ns::ErrorPtr* error);

    // --- Asynchronous (shared file-system queue) --------------------------------------------------
    void openWithCompletionHandler(CompletionHandler handler);
    void saveWithCompletionHandler(CompletionHandler handler);
    void closeAndSaveWithCompletionHandler(bool save, CompletionHandler handler);
    std::shared_ptr<KPXDocumentThumbnailRequest> extractThumbnailWithCompletionHandler(ThumbnailListener listener);

    // Packs `cachePath` into a fresh temporary package and returns its device path; with no date given
    // the package takes the cache folder's creation date. Nothing, with the error, when packing failed.
    std::optional<std::string> tmpFileForCacheCreationDate(const std::string& cachePath,
                                                          std::optional<ns::Date> creationDate, ns::ErrorPtr* error);

private:
    std::shared_ptr<KPXDocumentPackager> makePackager() const;
    ns::ErrorPtr packageCache();
    // On the main thread: hands the locked cache to a new conflict file and makes it the document's.
    void swapCacheToNewFile();
    void enqueue(std::function<ns::ErrorPtr()> work, int priority, CompletionHandler handler);

    mutable std::mutex mutex_;
    std::shared_ptr<KPXFile> file_;
    std::shared_ptr<KPXDocumentType> type_;
    ns::ErrorPtr swapCacheError_;
};
