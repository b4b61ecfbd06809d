#include "app/Classes/control/commands/save_page_task.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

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

void SavePageTask::start() { performStep(&SavePageTask::savePageStep); }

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
    if (givesWayToEdits_) {
        if (auto state = model->sketchEditingState(); state && (state->isStroking() || state->editInProgress())) {
            performStep(&SavePageTask::finishSaveStep);
            return;
        }
    }
    // A half-made stroke is never saved.
    SketchingOperations::cancelStrokeForPage(page);
    pageSaver_ = PageInstanceSaver::saverFor(page);
    // Recorded before anything is written, so that a crash or a failed pack afterwards cannot let the
    // start's clean-up take changes that are only in the cache.
    if (pageSaver_->writeThumb() || pageSaver_->writePage() || pageSaver_->writeTSE() || pageSaver_->writeArtwork()) {
        if (auto document = std::dynamic_pointer_cast<KPXDocument>(model->documentBeingEdited())) {
            document->markCacheChanged();
        }
    }
    if (isSynchronous()) {
        savePageOperation();
        performStep(&SavePageTask::saveDocumentStep);
        return;
    }
    performStepAfter(&SavePageTask::saveDocumentStep, ns::BlockOperation::make([this] { savePageOperation(); }));
}

void SavePageTask::savePageOperation() {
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

ns::ErrorPtr SavePageTask::reasonFor(const ns::ErrorPtr& error) {
    // A failed system call is told in words: the disk is full, or the system's own text.
    const int err = ns::posixErrorOf(error);
    const bool full = err == ENOSPC || err == EDQUOT ||
                      (error && error->domain() == ns::NSCocoaErrorDomain && error->code() == ns::NSFileWriteOutOfSpaceError);
    if (full) {
        return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileWriteOutOfSpaceError,
                               {{ns::NSLocalizedDescriptionKey, kpx::LocalizeZString(kDiskFullText)}}, error);
    }
    if (err == 0) return error;
    return ns::Error::make(error->domain(), error->code(), {{ns::NSLocalizedDescriptionKey, std::string(std::strerror(err)) + "."}},
                           error);
}
