#include "app/Classes/control/commands/migration_from_1_x_task.h"

#include <utility>

#include "app/Classes/control/commands/migration_errors.h"
#include "app/Classes/model/model_storage_models.h"
#include "app/Classes/model/page_instance.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_model.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/operation_queue.h"
#include "platform/store/fetch_request.h"
#include "platform/store/store_errors.h"

namespace {
constexpr const char* kDocumentExtension = "dorvo";
constexpr const char* kLegacyPageExtension = "sketch";
// Beside a page folder while its page is being packed: the path of the document it goes into. A run that
// ended after the pack and before the record was gone finds the document there, and makes no second one.
constexpr const char* kDocumentNoteSuffix = ".document";

// The record's name names exactly one folder inside the Documents folder.
bool isOnePathComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}
}  // namespace

MigrationFrom_1_x_Task::MigrationFrom_1_x_Task(std::shared_ptr<KPXCommandResponder> responder,
                                               ModelStoragePtr modelStorage,
                                               std::shared_ptr<MigrationProgress> progress)
    : responder_(std::move(responder)), modelStorage_(std::move(modelStorage)), progress_(std::move(progress)) {}

void MigrationFrom_1_x_Task::start() { performStep(&MigrationFrom_1_x_Task::startPageMigration); }

void MigrationFrom_1_x_Task::startPageMigration() {
    if (!error_ && progress_->total() < 0) {
        const auto& context = modelStorage_ ? modelStorage_->context() : nullptr;
        if (!context) {
            error_ = migration_errors::noStore();
        } else {
            ns::ErrorPtr error;
            const std::int64_t count = context->countForFetchRequest(store::FetchRequest(model_storage_models::kPageEntity), &error);
            if (count == store::NSNotFound)
                error_ = error ? error : migration_errors::noStore();
            else if (count > 0)
                progress_->setTotal(static_cast<std::int32_t>(count));
        }
    }
    performStep(&MigrationFrom_1_x_Task::continuePageMigration);
}

void MigrationFrom_1_x_Task::continuePageMigration() {
    if (error_ || isCancelled() || progress_->completed() >= progress_->total()) {
        performStep(&MigrationFrom_1_x_Task::finishPageMigration);
        return;
    }
    store::FetchRequest oldest(model_storage_models::kPageEntity);
    oldest.setSortDescriptors({{"creationDate", true}});
    oldest.setFetchLimit(1);
    auto records = modelStorage_->context()->executeFetchRequest(oldest, &error_);
    curPage_ = records && !records->empty() ? records->front() : nullptr;
    if (error_ || !curPage_) {
        performStep(&MigrationFrom_1_x_Task::finishPageMigration);
        return;
    }
    curPageName_ = curPage_->valueForKey("guid").stringValue();
    const ns::Value created = curPage_->valueForKey("creationDate").value();
    curPageCreated_ = created.isDate() ? std::optional<ns::Date>(created.dateValue()) : std::nullopt;
    // The name is used as one folder name and nothing more: a name that could reach elsewhere has no
    // folder, as the store's own migration wrote none for it.
    curPagePath_ = isOnePathComponent(curPageName_)
                       ? modelStorage_->documentsDirectory() + "/" + curPageName_ + "." + kLegacyPageExtension
                       : std::string();
    if (!curPagePath_.empty() && ns::FileManager::defaultManager()->fileExistsAtPath(curPagePath_)) {
        performStepAfter(&MigrationFrom_1_x_Task::packagePage,
                         ns::BlockOperation::make([this] { migratePageArtwork(); }));
        return;
    }
    // Its note, when an earlier run packed it and ended before the record went, goes first.
    const auto& files = ns::FileManager::defaultManager();
    if (!curPagePath_.empty() && files->fileExistsAtPath(documentNotePath()))
        files->removeItemAtPath(documentNotePath(), &error_);
    if (!error_) deleteCurrentRecord();
    progress_->setCompleted(progress_->completed() + 1);
    performStep(&MigrationFrom_1_x_Task::continuePageMigration);
}

void MigrationFrom_1_x_Task::migratePageArtwork() {
    // What the conversion could not do stays as it was; the page goes on with it.
    ns::ErrorPtr ignored;
    PageInstance::migratePageArtworkToFXG(curPagePath_, &ignored);
}

std::shared_ptr<KPXDocument> MigrationFrom_1_x_Task::documentForCurrentPage() const {
    auto framework = KPXModel::instance();
    if (!framework) return nullptr;
    // The document an earlier run chose, whether or not its pack was done.
    if (auto noted = ns::readFile(documentNotePath())) {
        const std::string path(noted->begin(), noted->end());
        if (!path.empty() && path.front() == '/') return framework->documentForPath(path);
    }
    if (!kpx::isGuidString(curPageName_) && KPXDocument::isValidName(curPageName_)) {
        auto named = framework->documentForPath("/" + curPageName_ + "." + kDocumentExtension);
        if (named && !named->exists()) return named;
    }
    return framework->createDocument();
}

std::string MigrationFrom_1_x_Task::documentNotePath() const { return curPagePath_ + kDocumentNoteSuffix; }

void MigrationFrom_1_x_Task::packagePage() {
    if (error_ || isCancelled()) {
        performStep(&MigrationFrom_1_x_Task::finishPageMigration);
        return;
    }
    auto document = documentForCurrentPage();
    auto* files = ns::FileManager::defaultManager().get();
    if (document && document->exists() && files->fileExistsAtPath(documentNotePath())) {
        // An earlier run packed this page and ended before its record was gone: only the clean-up is left.
        finishCurrentPage();
        return;
    }
    bool opened = false;
    if (!document) {
        error_ = migration_errors::noDocument();
    } else {
        error_ = document->open();
        opened = true;
    }
    const std::string localPath = document ? document->localPath().value_or(std::string()) : std::string();
    if (!error_) {
        // The new document's cache is empty; a copy of the page folder takes its place. The page folder
        // itself stays until the document is packed and the record gone: a failure or a crash before
        // then leaves the page where the next run finds it.
        if (files->fileExistsAtPath(localPath)) files->removeItemAtPath(localPath, &error_);
        if (!error_) files->copyItemAtPath(curPagePath_, localPath, &error_);
    }
    if (!error_ && curPageCreated_) {
        ns::Dictionary attributes;
        attributes[ns::NSFileCreationDate] = ns::Value(*curPageCreated_);
        files->setAttributes(attributes, localPath, &error_);
    }
    if (!error_) {
        const std::string path = document->path();
        ns::writeFileAtomically(documentNotePath(), ns::Data(path.begin(), path.end()), &error_);
    }
    if (!error_) {
        error_ = document->closeAndSave(true);
        // A pack that failed keeps the cache locked; its content is a copy of the page folder, which stays.
        opened = KPXDocument::isSaveFailure(error_);
    }
    // A document left open would stay locked for good.
    if (opened) document->closeAndSave(false);
    ns::NotificationCenter::defaultCenter()->post(kKPXIgnoreDocumentSavedNotification);
    if (!error_) {
        finishCurrentPage();
        return;
    }
    progress_->setCompleted(progress_->completed() + 1);
    performStep(&MigrationFrom_1_x_Task::continuePageMigration);
}

void MigrationFrom_1_x_Task::finishCurrentPage() {
    // The page lives in its document now. Its folder goes first, then the note, then the record: a run
    // that ends on the way finds the record again, and with it either the note (and only finishes this)
    // or no folder (and only drops the record).
    auto* files = ns::FileManager::defaultManager().get();
    ns::ErrorPtr error;
    for (const std::string& path : {curPagePath_, documentNotePath()}) {
        if (!error && files->fileExistsAtPath(path)) files->removeItemAtPath(path, &error);
    }
    if (error) {
        error_ = error;
    } else {
        deleteCurrentRecord();
    }
    progress_->setCompleted(progress_->completed() + 1);
    performStep(&MigrationFrom_1_x_Task::continuePageMigration);
}

void MigrationFrom_1_x_Task::deleteCurrentRecord() {
    const auto& context = modelStorage_->context();
    context->deleteObject(curPage_);
    ns::ErrorPtr error;
    if (!context->save(&error) && !error_) error_ = error ? error : migration_errors::noStore();
}

void MigrationFrom_1_x_Task::finishPageMigration() {
    migration_errors::report(responder_, error_);
    finish();
}
