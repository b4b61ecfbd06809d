/*
 * Runs as a chain of steps: start, openDocument, fetchPage, finishOpen. A failed or cancelled open
 * still walks the chain with the work skipped, so that finishOpen is the one place that withdraws,
 * reports and finishes. Loading the drawing, and opening the document unless the run is
 * synchronous, happen in block operations that hand their result to the next step through error_.
 * The flags refused_, documentOpened_ and published_ record how far the open got, which tells the
 * withdrawal what to undo.
 */
#include "app/Classes/control/commands/edit_page_task.h"

#include <utility>

#include "app/Classes/control/commands/page_command_errors.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/tintra_sync_engine.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/model/kpx_model.h"
#include "platform/foundation/file_errors.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/operation_queue.h"

namespace {
// The platform's "the user cancelled" code of the Cocoa domain.
constexpr long kUserCancelledError = 3072;
// Signed in, and some network reachable.
constexpr std::int32_t kSignedIn = 2;
constexpr std::int32_t kNoNetwork = 0;
}  // namespace

std::shared_ptr<EditPageTask> EditPageTask::taskForPageResponderNewPageWithImage(
    std::shared_ptr<KPXDocument> document, std::shared_ptr<KPXCommandResponder> responder, bool newPage,
    bool withImage) {
    return std::make_shared<EditPageTask>(std::move(document), std::move(responder), newPage, withImage);
}

EditPageTask::EditPageTask(std::shared_ptr<KPXDocument> document, std::shared_ptr<KPXCommandResponder> responder,
                           bool newPage, bool withImage)
    : newPage_(newPage), withImage_(withImage), responder_(std::move(responder)), document_(std::move(document)) {}

void EditPageTask::start() {
    if (!error_ && !isCancelled()) {
        auto model = Model::instance();
        if (!model) {
            error_ = kpx::NSLogicError("No application model to open the page in.");
        } else if (model->sketchEditingState()) {
            error_ = kpx::NSCommandFailed(kPageAlreadyOpenText, nullptr);
            refused_ = true;
        } else if (!document_) {
            error_ = ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileNoSuchFileError);
        }
    }
    performStep(&EditPageTask::openDocument);
}

void EditPageTask::openDocument() {
    if (error_ || isCancelled()) {
        performStep(&EditPageTask::fetchPage);
        return;
    }
    // Set before the open is tried, so that a failed open is also followed by a close in
    // withdrawPage.
    documentOpened_ = true;
    if (isSynchronous()) {
        openDocumentOperation();
        performStep(&EditPageTask::fetchPage);
        return;
    }
    performStepAfter(&EditPageTask::fetchPage, ns::BlockOperation::make([this] { openDocumentOperation(); }));
}

void EditPageTask::openDocumentOperation() { error_ = document_->open(); }

void EditPageTask::fetchPage() {
    if (isCancelled()) {
        performStep(&EditPageTask::finishOpen);
        return;
    }
    std::shared_ptr<PageInstance> page;
    if (!error_) {
        const auto localPath = document_->localPath();
        if (localPath) {
            // page_ is only a weak reference; the local pointer keeps the page alive until
            // publishPage hands it to the model.
            page = PageInstance::fetchPageAtPath(*localPath, &error_);
            page_ = page;
        }
        // A document without a local path, or a fetch that gives neither page nor error, counts as
        // a missing file. Past this line no error means there is a page, which the next line
        // relies on.
        if (!page && !error_) error_ = ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileNoSuchFileError);
    }
    if (!error_) error_ = page->contents()->open();
    if (!error_) {
        // The page is published before its drawing is loaded, so a failure or cancel during the
        // load has to be undone in the model as well.
        publishPage(page);
        fetcher_ = PageContentsFetcher::fetcherFor(page->contents());
        performStepAfter(&EditPageTask::finishOpen, ns::BlockOperation::make([this] { fetchPageContents(); }));
        return;
    }
    performStep(&EditPageTask::finishOpen);
}

void EditPageTask::publishPage(const std::shared_ptr<PageInstance>& page) {
    auto model = Model::instance();
    // Every page opens with the active brush slot in hand.
    if (const auto& appData = model->appData()) {
        const std::string tool = appData->activeBrushTool();
        appData->setToolSelected(tool);
        appData->setLastPaintingToolSelected(tool);
        appData->setLastPaintingOrEraserToolSelected(tool);
    }
    // Raised before the first write to the model, so that withdrawPage knows there may be
    // something to take back.
    published_ = true;
    model->setDocumentBeingEdited(document_);
    model->setSketchBeingEdited(page);
    // The edit state goes last because the drawing screen comes up on it and should find document
    // and page already in place.
    model->setSketchEditingState(page->editState());
}

void EditPageTask::fetchPageContents() { error_ = fetcher_->fetchContents(); }

void EditPageTask::finishOpen() {
    // The loaded drawing is installed only if no error or cancel came in during the load. A
    // refused open skips the withdrawal, since the page in the model belongs to another open.
    if (!error_ && !isCancelled() && fetcher_) {
        fetcher_->finishFetch();
    } else if (!refused_) {
        withdrawPage();
    }
    fetcher_.reset();
    reportOutcome();
    finish();
}

void EditPageTask::withdrawPage() {
    auto page = page_.lock();
    if (page) page->contents()->close();
    auto model = Model::instance();
    // The model is cleared only where it still holds this open's page, and the edit state goes
    // first, the reverse of publishing.
    if (model && published_ && model->sketchBeingEdited() == page) {
        model->setSketchEditingState(nullptr);
        model->setSketchBeingEdited(nullptr);
    }
    if (model && published_ && model->documentBeingEdited() == document_) model->setDocumentBeingEdited(nullptr);
    if (documentOpened_) {
        document_->closeAndSave(false);
        // The close announces a save; nothing of the user's was saved.
        ns::NotificationCenter::defaultCenter()->post(kKPXIgnoreDocumentSavedNotification);
    }
}

void EditPageTask::reportOutcome() {
    // An error wins over a cancel, so a task that failed and was then cancelled reports the
    // failure.
    if (error_) {
        if (responder_) responder_->fault(page_commands::commandErrorFor(error_, kFailedText));
        return;
    }
    if (isCancelled()) {
        if (responder_)
            responder_->fault(kpx::NSCommandFailed(
                kFailedText, ns::Error::make(ns::NSCocoaErrorDomain, kUserCancelledError)));
        return;
    }
    if (responder_) responder_->result(ns::Variant());
    // A new page without an image counts as a new sketch; withImage on an existing page has no
    // effect, and it counts as opening an existing one.
    AnalyticService::trackActionWithId(newPage_ && withImage_ ? kAnalyticTrackNewSketchWithPhoto
                                       : newPage_             ? kAnalyticTrackNewSketch
                                                              : kAnalyticTrackOpenExistingSketch);
    const auto framework = KPXModel::instance();
    const auto account = framework ? framework->accountData() : nullptr;
    if (account && account->authenticationState() == kSignedIn && account->networkState() != kNoNetwork)
        TintraSyncEngine::instance()->performSyncAfterDuration();
}
