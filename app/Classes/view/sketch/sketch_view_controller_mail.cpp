// The open page sent by e-mail as a one-page PDF, turned as the screen shows it.

#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/sketch/sketch_view_controller.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/paths.h"

// Exports the page being edited to a temporary PDF, attaches its bytes to a mail composer and
// presents the composer over this screen. The composer holds this controller as a weak delegate
// and reports back to the finish handler, which counts a sent mail and dismisses it. A missing
// model, page or document does not stop the mail: it goes out with no attachment or an empty name.
void SketchViewController::composeEmail() {
    auto composer = ui::MailComposeViewController::make();
    composer->setMailComposeDelegate(std::weak_ptr<ui::MailComposeViewControllerDelegate>(selfPtr()));
    const std::string path = ns::paths::temporaryDirectory() + "/" + kMailTemporaryFileName;

    auto model = Model::instance();
    auto page = model ? model->sketchBeingEdited() : nullptr;
    auto document = model ? std::dynamic_pointer_cast<KPXDocument>(model->documentBeingEdited()) : nullptr;
    const std::string name = document ? document->name() : std::string();

    // A failed export sends the mail without the page; the error is not shown.
    if (page && drawingView_ &&
        !page->exportToPDF(path, drawingView_->worldFromViewTransform(drawingView_->targetToViewTransform()))) {
        // An unreadable file also means no attachment.
        if (auto data = ns::readFile(path)) composer->addAttachmentData(*data, "application/pdf", name + ".pdf");
    }
    KPXActivityBlocker::hide();
    composer->setSubject(kpx::LocalizeZString("$$$/MailComposer/Subject=My dorvo - ") + name);
    composer->setMessageBody(kpx::LocalizeZString("$$$/MailComposer/Body=Created using Tavex® Dorvo"), false);
    presentViewController(composer, true);
    // The attachment was read into memory above, so the file can go while the composer is still
    // open.
    ns::FileManager::defaultManager()->removeItemAtPath(path);
}

void SketchViewController::mailComposeControllerDidFinishWithResult(ui::MailComposeViewController& controller,
                                                                     ui::MailComposeResult result, ns::ErrorPtr) {
    // Other results are not counted, but each one closes the composer.
    if (result == ui::MailComposeResult::Sent) AnalyticService::trackActionWithId(kAnalyticTrackSendEmail);
    controller.dismissViewControllerAnimated(true);
}
