#pragma once
// The system share sheet for the open page: renders the page, offers it with the share text and the
// Open-In activity in a popover at the share button on the pad or modally on the phone, records where
// the page went, and tells the user when the photo library refused a save.

#include <memory>
#include <string>

#include "app/Classes/view/social/open_in_activity.h"
#include "app/Classes/view/social/share_sheet_host.h"
#include "framework/Classes/uikit/kpx_activity_view_controller.h"
#include "platform/foundation/object.h"
#include "platform/uikit/alert_view.h"
#include "platform/uikit/popover_controller.h"

class ShareSheetPresenter : public ns::Object, public ui::PopoverControllerDelegate {
public:
    static constexpr float kImageScale = 2.0f;
    static constexpr const char* kAccessAlertTitle = "$$$/BrowseToolsView/authAlert/alertTitle=Need Camera Roll Access";
    static constexpr const char* kAccessAlertMessage =
        "$$$/BrowseToolsView/authAlert/alertMessage=Could not save to Camera Roll.\nPlease enable Photos access in "
        "iOS Privacy Settings.";
    static constexpr const char* kAccessAlertCancel = "$$$/BrowseToolsView/authAlert/alertCancel=OK";

    static std::shared_ptr<ShareSheetPresenter> make(std::weak_ptr<ShareSheetHost> host);
    explicit ShareSheetPresenter(std::weak_ptr<ShareSheetHost> host);
    ~ShareSheetPresenter() override;

    // Renders the page and presents the sheet; hides the activity blocker in every case.
    void presentIOSSharePopover();
    // The sheet's completion.
    void sheetDidFinish(const std::string& activityType, bool completed);
    // After a rotation: the popover and the Open-In menu follow the share button.
    void didRotate();

    const std::shared_ptr<ui::PopoverController>& sharePopover() const { return sharePopover_; }
    bool sharePopoverShowing() const { return sharePopoverShowing_; }
    const std::shared_ptr<OpenInActivity>& openInActivity() const { return openInActivity_; }
    const std::shared_ptr<ui::AlertView>& cameraRollAccessAlert() const { return cameraRollAccessAlert_; }
    // The sheet last presented, while it may still be up.
    std::shared_ptr<KPXActivityViewController> sheet() const { return sheet_.lock(); }

    // A tap outside the popover closed the sheet without an answer.
    void popoverControllerDidDismissPopover(ui::PopoverController&) override;

private:
    void showCameraRollAccessAlert();
    void setSharePopoverShowing(bool showing);

    std::weak_ptr<ShareSheetHost> host_;
    std::shared_ptr<ui::PopoverController> sharePopover_;
    bool sharePopoverShowing_ = false;
    std::shared_ptr<OpenInActivity> openInActivity_;
    std::shared_ptr<ui::AlertView> cameraRollAccessAlert_;
    std::weak_ptr<KPXActivityViewController> sheet_;
};
