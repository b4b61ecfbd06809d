#pragma once
// Writes the open page into its package folder from a snapshot taken on the main thread (in the
// background when queued), then saves the framework document, packing the folder into the document's
// file only when something was written. With closeDocument it closes the document instead and takes
// the page out of the application model, which takes the drawing screen away.
//
// A page that could not be written stays open with its document and its unsaved drawing, so the user
// can try again. A save that landed in a conflict copy is reported with the copy's new name.

#include <memory>

#include "app/Classes/model/page_instance_saver.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "platform/foundation/error.h"

class SavePageTask : public KPXModelTask {
public:
    static constexpr const char* kFailedText = "$$$/ClosePageHandler/Failed=Could not save the page";
    static constexpr const char* kCloseSavedToNewFileText =
        "$$$/ClosePageHandler/SavedToNewFile=The document you were editing was modified outside your session. "
        "It has been re-saved with the name \"%@\".";
    static constexpr const char* kSuspendSavedToNewFileText =
        "$$$/SuspendApplicationHandler/SavedToNewFile=The document you are editing was modified outside your "
        "session. It has been re-saved with the name \"%@\".";

    // A suspension never cancels the task: it runs to its end before the application is suspended.
    static std::shared_ptr<SavePageTask> taskWithResponderCloseDocument(std::shared_ptr<KPXCommandResponder> responder,
                                                                        bool closeDocument);
    SavePageTask(std::shared_ptr<KPXCommandResponder> responder, bool closeDocument);

    void start() override;
    void savePageStep();
    // Background when queued.
    void savePageOperation();
    void saveDocumentStep();
    // Background when queued and the page was written.
    void saveDocumentOperation();
    void closeDocumentStep();
    void finishSaveStep();

    bool closeDocument() const { return closeDocument_; }
    bool didSave() const { return didSave_; }
    const std::shared_ptr<KPXCommandResponder>& responder() const { return responder_; }
    const ns::ErrorPtr& error() const { return error_; }
    const std::shared_ptr<PageInstanceSaver>& pageSaver() const { return pageSaver_; }
    const std::shared_ptr<KPXDocument>& document() const { return document_; }

private:
    bool closeDocument_;
    bool didSave_ = false;
    std::shared_ptr<KPXCommandResponder> responder_;
    ns::ErrorPtr error_;
    std::shared_ptr<PageInstanceSaver> pageSaver_;
    std::shared_ptr<KPXDocument> document_;
    // Writing the page failed: the page stays open whatever was asked.
    bool pageWriteFailed_ = false;
};
