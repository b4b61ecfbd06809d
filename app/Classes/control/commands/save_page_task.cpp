#include "app/Classes/control/commands/save_page_task.h"

#include <string>
#include <utility>

#include "app/Classes/control/commands/sketching_operations.h"
#include "app/Classes/model/model.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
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
    // A half-made stroke is never saved.
    SketchingOperations::cancelStrokeForPage(page);
    pageSaver_ = PageInstanceSaver::saverFor(page);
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
    if (!error_ && !isSynchronous() && didSave_) {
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
        error_ = document_->closeAndSave(didSave_);
    } else if (didSave_) {
        error_ = document_->save();
    }
}

void SavePageTask::closeDocumentStep() {
    if (closeDocument_ && !pageWriteFailed_) {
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
        responder_->fault(kpx::NSCommandFailed(kFailedText, error_));
    }
    finish();
}
