#pragma once
// The application's preferences page: the drawing toolbar's side, when strokes are smoothed, taking part
// in usage tracking, and the about block with its links. Every change is stored at once.

#include <memory>
#include <optional>
#include <string>

#include "app/Classes/view/settings/preferences_toggle_control.h"
#include "framework/Classes/view/settings/kpx_settings_view_controller.h"
#include "platform/uikit/small_controls.h"

class PreferencesViewController : public KPXSettingsViewController {
public:
    static std::shared_ptr<PreferencesViewController> createController();

    std::optional<std::string> viewTitle() const override;
    void loadView() override;
    void viewDidLoad() override;

    // Both return the y below the section.
    float createToolbarLeftRightPrefSectionAtPoint(cg::Point p);
    float createSmoothingPrefSectionAtPoint(cg::Point p);

    void leftRightSegmentedToolsAction();
    void finishSmoothingValueChange();
    void allowUsageTrackingAction();
    void termsOfUseLinkAction();
    void thirdPartyLinkAction();
    void privacyPolicyLinkAction();

    const std::shared_ptr<ui::Button>& allowUsageTrackingCheckboxButton() const { return checkbox_; }
    const std::shared_ptr<ui::SegmentedControl>& leftRightSegmentedControl() const { return segmented_; }
    const std::shared_ptr<PreferencesToggleControl>& strokeSmoothingSlider() const { return toggle_; }
    // The pad's banner; null on the phone.
    const std::shared_ptr<ui::View>& bannerView() const { return banner_; }

private:
    std::shared_ptr<ui::Label> addLabel(const cg::Rect& frame, const std::string& text, const cg::Font& font,
                                        unsigned autoresizing, int lines = 1);
    std::shared_ptr<ui::Button> addLink(const cg::Rect& frame, const std::string& title,
                                        void (PreferencesViewController::*action)());
    void addAction(ui::Control& control, void (PreferencesViewController::*action)(), unsigned events);

    std::shared_ptr<ui::Button> checkbox_;
    std::shared_ptr<ui::SegmentedControl> segmented_;
    std::shared_ptr<PreferencesToggleControl> toggle_;
    std::shared_ptr<ui::View> banner_;
};
