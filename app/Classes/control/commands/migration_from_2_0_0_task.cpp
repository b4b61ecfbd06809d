/*
 * Walks the documents as a chain of steps: list the paths once, then open, convert and close one
 * document per round, then report and finish. Each step names its successor through performStep,
 * and the steps share the progress object, the current document and a single error field. An error
 * left in that field, or a cancel, steers the chain to finishPageMigration. The counters live in
 * the progress object and not in the task, so a second task given the same one goes on where the
 * first stopped.
 */
#include "app/Classes/control/commands/migration_from_2_0_0_task.h"

#include <utility>

#include "app/Classes/control/commands/migration_errors.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/page_instance.h"
#include "framework/Classes/model/kpx_model.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/operation_queue.h"

namespace {
// The Cocoa code of a file that is corrupt or of an unreadable format.
constexpr long kFileReadCorruptFileError = 259;
// The documents hold no legacy drawing any more.
constexpr std::int32_t kDocumentsConverted = 1;
}  // namespace

MigrationFrom_2_0_0_Task::MigrationFrom_2_0_0_Task(std::shared_ptr<KPXCommandResponder> responder,
                                                   std::shared_ptr<MigrationFrom_2_0_0_Progress> progress)
    : responder_(std::move(responder)), progress_(std::move(progress)) {}

// Domain and code must both match: a null error, or code 259 from another domain, gives false and
// so ends the migration.
bool MigrationFrom_2_0_0_Task::shouldIgnoreOpenError(const ns::ErrorPtr& error) {
    return error && error->domain() == ns::NSCocoaErrorDomain && error->code() == kFileReadCorruptFileError;
}

void MigrationFrom_2_0_0_Task::start() { performStep(&MigrationFrom_2_0_0_Task::startPageMigration); }

void MigrationFrom_2_0_0_Task::startPageMigration() {
    // Paths left by an earlier run are kept, because completed is an index into that very list.
    if (!error_ && !progress_->documentPaths()) {
        ns::ErrorPtr error;
        auto framework = KPXModel::instance();
        auto paths = framework ? framework->documentPathsAtPath(std::nullopt, &error) : std::nullopt;
        if (!framework) error = migration_errors::noFrameworkModel();
        // The size is read before the list is moved into the progress object; a failed listing
        // counts as 0 documents.
        const auto count = paths ? static_cast<std::int32_t>(paths->size()) : 0;
        progress_->setDocumentPaths(std::move(paths));
        progress_->setTotal(count);
        error_ = error;
    }
    performStep(&MigrationFrom_2_0_0_Task::continuePageMigration);
}

void MigrationFrom_2_0_0_Task::continuePageMigration() {
    const auto& paths = progress_->documentPaths();
    const std::int32_t completed = progress_->completed();
    // completed is the index of the next document: with a total of 3, rounds run for 0, 1 and 2,
    // and 3 leads to the finish.
    if (error_ || isCancelled() || !paths || completed >= progress_->total() ||
        completed >= static_cast<std::int32_t>(paths->size())) {
        performStep(&MigrationFrom_2_0_0_Task::finishPageMigration);
        return;
    }
    currentMigrated_ = false;
    auto framework = KPXModel::instance();
    currentDocument_ = framework ? framework->documentForPath((*paths)[completed]) : nullptr;
    error_ = currentDocument_ ? currentDocument_->open() : migration_errors::noDocument();
    currentPath_ = currentDocument_ ? currentDocument_->localPath().value_or(std::string()) : std::string();
    if (!error_) {
        // closePage is queued behind the conversion because it needs the currentMigrated_ flag
        // that the block sets.
        performStepAfter(&MigrationFrom_2_0_0_Task::closePage,
                         ns::BlockOperation::make([this] { migratePageArtwork(); }));
        return;
    }
    // A failed open still locked the document's cache.
    if (currentDocument_) currentDocument_->closeAndSave(false);
    // Any error still set here ends the chain in the next round. The document counts as handled
    // either way, so a later run does not try it again.
    if (shouldIgnoreOpenError(error_)) error_ = nullptr;
    progress_->setCompleted(completed + 1);
    performStep(&MigrationFrom_2_0_0_Task::continuePageMigration);
}

void MigrationFrom_2_0_0_Task::migratePageArtwork() {
    ns::ErrorPtr ignored;
    // The error is dropped; a false result merely makes closePage close the document without
    // saving.
    currentMigrated_ = PageInstance::migratePageArtworkToFXG(currentPath_, &ignored);
}

void MigrationFrom_2_0_0_Task::closePage() {
    // completed is not raised here, so a run resumed after a cancel opens this same document
    // again.
    if (error_ || isCancelled()) {
        currentDocument_->closeAndSave(false);
        performStep(&MigrationFrom_2_0_0_Task::finishPageMigration);
        return;
    }
    error_ = currentDocument_->closeAndSave(currentMigrated_);
    // A failed pack keeps the cache locked; the package still holds the drawing as it was, which opens.
    if (KPXDocument::isSaveFailure(error_)) currentDocument_->closeAndSave(false);
    ns::NotificationCenter::defaultCenter()->post(kKPXIgnoreDocumentSavedNotification);
    progress_->setCompleted(progress_->completed() + 1);
    performStep(&MigrationFrom_2_0_0_Task::continuePageMigration);
}

void MigrationFrom_2_0_0_Task::finishPageMigration() {
    migration_errors::report(responder_, error_);
    if (!isCancelled()) {
        auto model = Model::instance();
        if (model && model->appData()) model->appData()->setDocumentStorageVersion(kDocumentsConverted);
    }
    finish();
}
