/*
 * Turns a shared image into a JPEG on disk and offers it through the Open-In menu.
 * prepareWithActivityItems first gathers the image and texts; performActivity then writes the
 * file, sets up the document controller and schedules the menu. The controller's callbacks later
 * count the chosen program and delete the file. tempFilePath_ links the writing to the deletion,
 * so it has to stay unchanged until sending has ended.
 */
#include "app/Classes/view/social/open_in_activity.h"

#include <utility>

#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/social/share_analytics.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/format.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"

namespace {

// Longest file name the file systems we run on take, in bytes.
constexpr std::size_t kMaximumFileNameBytes = 255;

const char* const kTags[] = {"tavexdorvo", "Tavex Dorvo"};

// Empty when there is no model, no document, or one that is not a KPXDocument;
// fileNameForDocumentName then returns its fallback.
std::string editedDocumentName() {
    auto model = Model::instance();
    auto document = model ? std::dynamic_pointer_cast<KPXDocument>(model->documentBeingEdited()) : nullptr;
    return document ? document->name() : std::string();
}

// The same caption goes under three keys and the same tag list under two, five entries in all.
ns::Value annotationFor(const std::string& caption) {
    ns::Array tags;
    for (const char* tag : kTags) tags.push_back(ns::Value(tag));
    ns::Dictionary annotation;
    annotation["TumblrCaption"] = ns::Value(caption);
    annotation["TumblrTags"] = ns::Value(tags);
    annotation["InstagramCaption"] = ns::Value(caption);
    annotation["caption"] = ns::Value(caption);
    annotation["tags"] = ns::Value(tags);
    return ns::Value(std::move(annotation));
}

}  // namespace

std::shared_ptr<OpenInActivity> OpenInActivity::make(const cg::Rect& presentFromRect, const ui::ViewPtr& presentInView) {
    auto activity = std::make_shared<OpenInActivity>(presentFromRect, presentInView);
    // The selector captures a raw pointer, since an activity holding an owning pointer to itself
    // would never be freed. performActivity schedules the call by this name, so the two strings
    // must match.
    activity->registerSelector("showOpenInShare", [raw = activity.get()] { raw->showOpenInShare(); });
    return activity;
}

OpenInActivity::OpenInActivity(const cg::Rect& presentFromRect, const ui::ViewPtr& presentInView)
    : presentFromRect_(presentFromRect), presentInView_(presentInView) {}

std::string OpenInActivity::activityTitle() const { return kpx::LocalizeZString(kTitle); }

ui::ImagePtr OpenInActivity::activityImage() const {
    return ui::Image::imageNamed(kpx::CurrentOSVersionIs7_0OrLater() ? kImageName : kOlderSystemImageName);
}

bool OpenInActivity::canPerformWithActivityItems(const std::vector<ui::ActivityItem>& items) const {
    for (const auto& item : items)
        if (item.isImage()) return true;
    return false;
}

void OpenInActivity::prepareWithActivityItems(const std::vector<ui::ActivityItem>& items) {
    for (const auto& item : items) {
        if (item.isImage()) {
            shareImage_ = item.imageValue();
        } else if (item.kind() == ui::ActivityItem::Kind::Text) {
            // The separator depends on whether a text came before, not on its length: "one", ""
            // and "three" give "one  three" with two spaces.
            const std::string separator = shareString_ ? " " : "";
            shareString_ = shareString_.value_or(std::string()) + ns::format("%@%@", separator, item.textValue());
        }
    }
}

std::string OpenInActivity::fileNameForDocumentName(const std::string& name) {
    // The size limit includes the five bytes of the extension: a 250-byte name makes 255 and is
    // kept, 251 makes 256 and gets the fallback.
    const std::string fileName = name + ".jpeg";
    // The page's name is the user's text: it must not reach another folder or make an unusable name.
    const bool oneComponent = !name.empty() && name.find('/') == std::string::npos &&
                              name.find('\0') == std::string::npos && fileName.size() <= kMaximumFileNameBytes;
    return oneComponent ? fileName : kFallbackFileName;
}

void OpenInActivity::performActivity() {
    auto jpeg = ui::imageJPEGRepresentation(shareImage_, kJPEGQuality);
    tempFilePath_ = ns::paths::temporaryDirectory() + "/" + fileNameForDocumentName(editedDocumentName());
    const auto& files = *ns::FileManager::defaultManager();
    // An earlier file at this path has to go first; if it cannot be removed, nothing is written
    // and no menu is scheduled.
    if (files.fileExistsAtPath(tempFilePath_) && !files.removeItemAtPath(tempFilePath_)) {
        activityDidFinish(false);
        return;
    }
    // A missing JPEG is caught before it is dereferenced. The controller is created only past this
    // point, so it refers to a file that was written.
    if (!jpeg || !ns::writeFileAtomically(tempFilePath_, *jpeg)) {
        activityDidFinish(false);
        return;
    }
    documentController_ = ui::DocumentInteractionController::interactionControllerWithURL(tempFilePath_);
    documentController_->setDelegate(std::static_pointer_cast<OpenInActivity>(shared_from_this()));
    documentController_->setUTI(kJPEGTypeIdentifier);
    if (shareString_) documentController_->setAnnotation(annotationFor(*shareString_));
    // The menu is only scheduled here: the true reported next means the file is ready, not that a
    // program took it.
    ns::RunLoop::main().performAfterDelay(shared_from_this(), "showOpenInShare", kMenuDelay);
    activityDidFinish(true);
}

void OpenInActivity::showOpenInShare() {
    // Rectangle and view are read when the delay ends, so a rotation in the meantime still moves
    // the menu.
    if (documentController_) documentController_->presentOpenInMenuFromRect(presentFromRect_, presentInView(), true);
}

void OpenInActivity::documentInteractionControllerWillBeginSendingToApplication(ui::DocumentInteractionController&,
                                                                                const std::string& application) {
    if (!application.empty()) AnalyticService::trackActionWithId(ShareAnalytics::shareToAction(application));
}

void OpenInActivity::documentInteractionControllerDidEndSendingToApplication(ui::DocumentInteractionController&,
                                                                              const std::string&) {
    const auto& files = *ns::FileManager::defaultManager();
    // The existence check lets a repeated call pass once the file is gone.
    if (files.fileExistsAtPath(tempFilePath_)) files.removeItemAtPath(tempFilePath_);
}
