/*
 * Renders the open page, wraps it with the share text in a system sheet and shows that in a
 * popover or modally. A popover ends in one of two ways: the sheet's completion handler reaches
 * sheetDidFinish, or a dismissal reaches the popover delegate method. Both clear sharePopover_ and
 * the showing flag and tell the host. The host is held weakly and locked anew for each use, so it
 * may go away while a sheet is up.
 */
#include "app/Classes/view/social/share_sheet_presenter.h"

#include <utility>
#include <vector>

#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/social/share_analytics.h"
#include "app/Classes/view/social/social_share_text.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/photo_library.h"

namespace {

// The page as it is viewed, at the drawing screen's size; nothing when it cannot be rendered.
ui::ImagePtr renderOpenPage(const cg::Rect& bounds) {
    auto model = Model::instance();
    auto page = model && model->sketchEditingState() ? model->sketchBeingEdited() : nullptr;
    if (!page) return nullptr;
    cg::ImagePtr rendered;
    // Fractions of the bounds are cut off by the casts. The renderer and the image object below
    // are given the same scale, so the two have to change together.
    ns::ErrorPtr error = page->createImage(&rendered, static_cast<unsigned>(bounds.size.width),
                                           static_cast<unsigned>(bounds.size.height), ShareSheetPresenter::kImageScale);
    if (error || !rendered) return nullptr;
    return std::make_shared<const ui::Image>(rendered, ShareSheetPresenter::kImageScale);
}

}  // namespace

std::shared_ptr<ShareSheetPresenter> ShareSheetPresenter::make(std::weak_ptr<ShareSheetHost> host) {
    return std::make_shared<ShareSheetPresenter>(std::move(host));
}

ShareSheetPresenter::ShareSheetPresenter(std::weak_ptr<ShareSheetHost> host) : host_(std::move(host)) {}

ShareSheetPresenter::~ShareSheetPresenter() {
    // By now the sheet's completion handler can no longer lock its weak pointer, so it does not
    // call into a presenter being destroyed.
    if (sharePopover_) sharePopover_->dismissPopoverAnimated(false);
}

void ShareSheetPresenter::presentIOSSharePopover() {
    auto host = host_.lock();
    ui::ImagePtr image = host ? renderOpenPage(host->shareParentBounds()) : nullptr;
    if (image) {
        std::vector<ui::ActivityItem> items{ui::ActivityItem::image(image),
                                            ui::ActivityItem::text(SocialShareText::socialDefaultText())};
        auto anchor = host->shareAnchorView();
        const cg::Rect buttonFrame = host->shareButtonFrame();
        openInActivity_ = OpenInActivity::make(buttonFrame, anchor);
        auto sheet = std::make_shared<KPXActivityViewController>(items, std::vector<ui::ActivityPtr>{openInActivity_});
        sheet_ = sheet;
        if (kpx::CurrentOSVersionIs7_0OrLater())
            sheet->setExcludedActivityTypes({ui::ActivityTypeMail, ui::ActivityTypeAssignToContact});
        else
            sheet->setExcludedActivityTypes({ui::ActivityTypeMail, ui::ActivityTypeMessage});
        // Weak, because the presenter owns the popover, which is built around the sheet, and the
        // sheet is given this handler: an owning capture could keep them all alive.
        std::weak_ptr<ShareSheetPresenter> weak = std::static_pointer_cast<ShareSheetPresenter>(shared_from_this());
        sheet->setCompletionHandler([weak](const std::string& type, bool completed) {
            if (auto self = weak.lock()) self->sheetDidFinish(type, completed);
        });
        // Only layout type 1 gets a popover; every other value takes the modal path, which needs a
        // controller from the host.
        if (KPXViewConstants::layoutType() == 1) {
            sharePopover_ = std::make_shared<ui::PopoverController>(sheet);
            sharePopover_->setDelegate(weak);
            sharePopover_->presentPopoverFromRect(buttonFrame, anchor, ui::PopoverArrowDirectionUp, true);
            setSharePopoverShowing(true);
        } else if (auto owner = host->shareOwningViewController()) {
            owner->presentViewController(sheet, true);
        }
    }
    // Kept outside the branches: returning early for a missing host or image would leave the
    // blocker up.
    KPXActivityBlocker::hide();
}

void ShareSheetPresenter::sheetDidFinish(const std::string& activityType, bool completed) {
    // OpenInActivity reports an empty type, so it is not counted here; it counts the program
    // itself when sending begins. Cancelled shares are not counted either.
    if (completed && !activityType.empty())
        AnalyticService::trackActionWithId(ShareAnalytics::shareToAction(activityType));
    setSharePopoverShowing(false);
    sharePopover_.reset();
    // This check does not depend on `completed`. NotDetermined raises no alert because the user
    // has not refused anything yet; a status such as a refusal does.
    if (activityType == ui::ActivityTypeSaveToCameraRoll) {
        const auto status = ui::photoLibraryAuthorizationStatus();
        if (status != ui::AuthorizationStatus::Authorized && status != ui::AuthorizationStatus::NotDetermined)
            showCameraRollAccessAlert();
    }
}

void ShareSheetPresenter::popoverControllerDidDismissPopover(ui::PopoverController& popover) {
    // Ignores a popover that is no longer the current one, including after sheetDidFinish has
    // cleared the pointer, so the host is not told twice.
    if (sharePopover_.get() != &popover) return;
    setSharePopoverShowing(false);
    sharePopover_.reset();
}

void ShareSheetPresenter::setSharePopoverShowing(bool showing) {
    // The flag changes before the host hears of it, so a host that asks sharePopoverShowing() in
    // the callback gets the new value.
    sharePopoverShowing_ = showing;
    if (auto host = host_.lock()) host->sharePopoverShowingChanged(showing);
}

void ShareSheetPresenter::showCameraRollAccessAlert() {
    // Built on first use, then shown again for later refusals.
    if (!cameraRollAccessAlert_) {
        cameraRollAccessAlert_ = ui::AlertView::make(kpx::LocalizeZString(kAccessAlertTitle),
                                                     kpx::LocalizeZString(kAccessAlertMessage), {},
                                                     kpx::LocalizeZString(kAccessAlertCancel));
    }
    cameraRollAccessAlert_->show();
}

void ShareSheetPresenter::didRotate() {
    auto host = host_.lock();
    if (!host) return;
    const cg::Rect buttonFrame = host->shareButtonFrame();
    if (sharePopover_ && sharePopoverShowing_)
        sharePopover_->presentPopoverFromRect(buttonFrame, host->shareAnchorView(), ui::PopoverArrowDirectionUp, true);
    // Updated even with no popover up, since the activity may still be waiting out its menu delay.
    if (openInActivity_) {
        openInActivity_->setPresentFromRect(buttonFrame);
        openInActivity_->setPresentInView(host->shareAnchorView());
    }
}
