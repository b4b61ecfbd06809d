#pragma once
// Writes the open page into its package folder from a snapshot taken on the main thread (in the
// background when queued), then saves the framework document, packing the folder into the document's
// file only when something was written. With closeDocument it closes the document instead and takes
// the page out of the application model, which takes the drawing screen away.
//
// A save started in the background (startInBackground) takes its snapshot without stopping a stroke under
// way, leaving the stroke out, and runs off the task queue, so the user draws on while the page is
// written and packed. Every other save of the page, and every change to its files, its folder or its
// document, first drives that save to its end (finishBackgroundSave).
//
// A page that could not be written, or whose document could not be packed, stays open with its document
// and its edits, so the user can try again once the cause is gone: the document's cache stays locked and
// remembers that it must be packed, and the next save or close packs it even when the page has no new
// changes. A save that landed in a conflict copy is reported with the copy's new name; a full disk is
// said to be one.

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
    static constexpr const char* kDiskFullText =
        "$$$/ClosePageHandler/DiskFull=There is not enough space on the disk to save the page.";

    // A suspension never cancels the task: it runs to its end before the application is suspended.
    static std::shared_ptr<SavePageTask> taskWithResponderCloseDocument(std::shared_ptr<KPXCommandResponder> responder,
                                                                        bool closeDocument);
    SavePageTask(std::shared_ptr<KPXCommandResponder> responder, bool closeDocument);

    void start() override;
    void savePageStep();
    // Background when queued; a document given is marked as holding changes first.
    void savePageOperation(const std::shared_ptr<KPXDocument>& changedDocument);
    void saveDocumentStep();
    // Background when queued and the page was written.
    void saveDocumentOperation();
    void closeDocumentStep();
    void finishSaveStep();

    // Starts the task on the main run loop without a queue, as the background save: it gives way to
    // the user, saving nothing when an edit other than a stroke is under way as it starts (gaveWay()).
    void startInBackground();
    bool gaveWay() const { return gaveWay_; }
    // The background save started and not yet finished; none when none is under way.
    static std::shared_ptr<SavePageTask> backgroundSave();
    // Runs the background save under way (if any) to its end on the main thread, at once.
    static void finishBackgroundSave();

    bool closeDocument() const { return closeDocument_; }
    bool didSave() const { return didSave_; }
    const std::shared_ptr<KPXCommandResponder>& responder() const { return responder_; }
    const ns::ErrorPtr& error() const { return error_; }
    const std::shared_ptr<PageInstanceSaver>& pageSaver() const { return pageSaver_; }
    const std::shared_ptr<KPXDocument>& document() const { return document_; }

    // The error a failed save shows: one that says why, in words, over the error itself.
    static ns::ErrorPtr reasonFor(const ns::ErrorPtr& error);

private:
    bool closeDocument_;
    bool didSave_ = false;
    std::shared_ptr<KPXCommandResponder> responder_;
    ns::ErrorPtr error_;
    std::shared_ptr<PageInstanceSaver> pageSaver_;
    std::shared_ptr<KPXDocument> document_;
    // Writing the page or packing the document failed: the page stays open whatever was asked.
    bool pageWriteFailed_ = false;
    bool packFailed_ = false;
    bool givesWayToEdits_ = false;
    // The model a background save was started for.
    std::weak_ptr<class Model> model_;
    bool gaveWay_ = false;
    // The document is packed: the page was written now, or an earlier pack of its changes failed.
    bool packDue_ = false;
};
