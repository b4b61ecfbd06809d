#include "app/Classes/control/commands/save_page_task.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "app/Classes/control/commands/page_command_errors.h"
#include "app/Classes/control/commands/sketching_operations.h"
#include "app/Classes/model/model.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/file_errors.h"
#include "platform/foundation/format.h"
#include "platform/foundation/operation_queue.h"

std::shared_ptr<SavePageTask> SavePageTask::taskWithResponderCloseDocument(
    std::shared_ptr<KPXCommandResponder> responder, bool closeDocument) {
    return std::make_shared<SavePageTask>(std::move(responder), closeDocument);
}

SavePageTask::SavePageTask(std::shared_ptr<KPXCommandResponder> responder, bool closeDocument)
    : closeDocument_(closeDocument), responder_(std::move(responder)) {
    setCancelOnSuspend(false);
}

namespace {

std::shared_ptr<SavePageTask>& backgroundSaveSlot() {
    static std::shared_ptr<SavePageTask> task;
    return task;
}

}  // namespace

void SavePageTask::start() { performStep(&SavePageTask::savePageStep); }

void SavePageTask::startInBackground() {
    givesWayToEdits_ = true;
    model_ = Model::instance();
    backgroundSaveSlot() = std::static_pointer_cast<SavePageTask>(shared_from_this());
    startRunning();
}

std::shared_ptr<SavePageTask> SavePageTask::backgroundSave() { return backgroundSaveSlot(); }

void SavePageTask::finishBackgroundSave() {
    // Held here: finishing drops the slot's reference.
    auto task = backgroundSaveSlot();
    if (!task) return;
    // A save started for a model that has since been replaced (the application set up again) has nothing
    // left to write: it is let go, never finished against the pages of today's model.
    if (task->model_.lock() != Model::instance()) {
        backgroundSaveSlot() = nullptr;
        return;
    }
    task->runToCompletion();
}

void SavePageTask::savePageStep() {
    if (isCancelled()) {
        performStep(&SavePageTask::finishSaveStep);
        return;
    }
    didSave_ = false;
    auto model = Model::instance();
    auto page = model ? model->sketchBeingEdited() : nullptr;
    if (!page) {
        performStep(&SavePageTask::saveDocumentStep);
        return;
    }
    const graphics::Graphic* strokeUnderWay = nullptr;
    if (givesWayToEdits_) {
        // A stroke under way is left out of the snapshot; any other edit under way may be half made,
        // and the save waits for it to end.
        strokeUnderWay = SketchingOperations::strokeUnderWayForPage(page);
        if (auto state = model->sketchEditingState(); state && state->editInProgress() && !strokeUnderWay) {
            gaveWay_ = true;
            performStep(&SavePageTask::finishSaveStep);
            return;
        }
    } else {
        // One save at a time: this one starts from what the background save left.
        finishBackgroundSave();
        // A half-made stroke is never saved.
        SketchingOperations::cancelStrokeForPage(page);
    }
    pageSaver_ = PageInstanceSaver::saverFor(page, strokeUnderWay);
    const bool writes =
        pageSaver_->writeThumb() || pageSaver_->writePage() || pageSaver_->writeTSE() || pageSaver_->writeArtwork();
    auto document = writes ? std::dynamic_pointer_cast<KPXDocument>(model->documentBeingEdited()) : nullptr;
    if (isSynchronous()) {
        savePageOperation(document);
        performStep(&SavePageTask::saveDocumentStep);
        return;
    }
    performStepAfter(&SavePageTask::saveDocumentStep,
                     ns::BlockOperation::make([this, document] { savePageOperation(document); }));
}

void SavePageTask::savePageOperation(const std::shared_ptr<KPXDocument>& changedDocument) {
    // Recorded before anything is written, so that a crash or a failed pack afterwards cannot let the
    // start's clean-up take changes that are only in the cache.
    if (changedDocument) changedDocument->markCacheChanged();
    ns::ErrorPtr error;
    didSave_ = pageSaver_->savePage(&error);
    if (error) {
        pageWriteFailed_ = true;
        if (!error_) error_ = std::move(error);
    }
}

void SavePageTask::saveDocumentStep() {
    if (isCancelled() && !didSave_) {
        performStep(&SavePageTask::finishSaveStep);
        return;
    }
    if (!error_ && didSave_) pageSaver_->finishSave();
    auto model = Model::instance();
    document_ = model ? std::dynamic_pointer_cast<KPXDocument>(model->documentBeingEdited()) : nullptr;
    packDue_ = didSave_ || (document_ && document_->needsPacking());
    if (!error_ && !isSynchronous() && packDue_) {
        performStepAfter(&SavePageTask::closeDocumentStep,
                         ns::BlockOperation::make([this] { saveDocumentOperation(); }));
        return;
    }
    if (!error_) saveDocumentOperation();
    performStep(&SavePageTask::closeDocumentStep);
}

void SavePageTask::saveDocumentOperation() {
    if (!document_) return;
    if (closeDocument_) {
        error_ = document_->closeAndSave(packDue_);
    } else if (packDue_) {
        error_ = document_->save();
    }
    packFailed_ = KPXDocument::isSaveFailure(error_);
}

void SavePageTask::closeDocumentStep() {
    if (closeDocument_ && !pageWriteFailed_ && !packFailed_) {
        if (auto model = Model::instance()) {
            model->setSketchEditingState(nullptr);
            model->setSketchBeingEdited(nullptr);
            model->setDocumentBeingEdited(nullptr);
        }
    }
    performStep(&SavePageTask::finishSaveStep);
}

void SavePageTask::finishSaveStep() {
    // Out of the slot before anyone hears of the outcome, so that the answer may start the next save.
    if (backgroundSaveSlot().get() == this) backgroundSaveSlot() = nullptr;
    if (!responder_) {
    } else if (!error_) {
        responder_->result(ns::Variant());
    } else if (error_->domain() == kKPXModelErrorDomain && error_->code() == 0) {
        const std::string name = document_ ? document_->name() : std::string();
        const std::string text =
            ns::format(kpx::LocalizeZString(closeDocument_ ? kCloseSavedToNewFileText : kSuspendSavedToNewFileText),
                       name);
        responder_->fault(kpx::NSCommandFailed(text, std::string(), nullptr));
    } else {
        responder_->fault(kpx::NSCommandFailed(kFailedText, reasonFor(error_)));
    }
    finish();
}

ns::ErrorPtr SavePageTask::reasonFor(const ns::ErrorPtr& error) { return page_commands::inWords(error, kDiskFullText); }
