#pragma once
// The stylus menu's status row: one of three overlaid states, or none - a spinner with a text while a stylus
// is looked for, paired or connected; a tick with the connected stylus's name and its battery; a warning that
// Bluetooth is off.

#include <memory>
#include <string>

#include "platform/uikit/button.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/small_controls.h"
#include "platform/uikit/view.h"

class KPXStraightCornersProgressView;

class KPXStylusDropDownStatusView : public ui::View {
public:
    explicit KPXStylusDropDownStatusView(const cg::Rect& frame);
    // Builds the three sub-views, all hidden.
    void init();

    void resetStylusStatusView();
    void showHideStylusScanningView(bool show, const std::string& text);
    void showHideStylusReadyView(bool show, const std::string& text);
    void showHideBluetoothWarningView(bool show, const std::string& text);
    void showActivityIndicator(bool show);
    // The battery from the active stylus's level.
    void updateBatteryLevel();
    // An image view at `origin` as large as the image, added to `parent`.
    static std::shared_ptr<ui::ImageView> createImageView(cg::Point origin, const std::string& name,
                                                          const ui::ViewPtr& parent);

    const ui::ViewPtr& stylusScanningView() const { return stylusScanningView_; }
    const std::shared_ptr<ui::Label>& stylusScanningLabel() const { return stylusScanningLabel_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    const ui::ViewPtr& stylusReadyView() const { return stylusReadyView_; }
    const std::shared_ptr<ui::Button>& checkboxButton() const { return checkboxButton_; }
    const std::shared_ptr<ui::Label>& stylusReadyLabel() const { return stylusReadyLabel_; }
    const std::shared_ptr<ui::ImageView>& batteryView() const { return batteryView_; }
    const std::shared_ptr<KPXStraightCornersProgressView>& batteryProgressView() const { return batteryProgressView_; }
    const std::shared_ptr<ui::Label>& percentageLabel() const { return percentageLabel_; }
    const ui::ViewPtr& bluetoothWarningView() const { return bluetoothWarningView_; }
    const std::shared_ptr<ui::ImageView>& bluetoothWarningImageView() const { return bluetoothWarningImageView_; }
    const std::shared_ptr<ui::Label>& bluetoothWarningLabel() const { return bluetoothWarningLabel_; }

private:
    // Sets the text and hides the sub-view when not shown; when shown, the label starts 10 points right of
    // `before` and is as wide as its text.
    static void showHide(const ui::ViewPtr& view, ui::Label& label, const ui::View& before, bool show,
                         const std::string& text);

    ui::ViewPtr stylusScanningView_;
    std::shared_ptr<ui::Label> stylusScanningLabel_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
    ui::ViewPtr stylusReadyView_;
    std::shared_ptr<ui::Button> checkboxButton_;
    std::shared_ptr<ui::Label> stylusReadyLabel_;
    std::shared_ptr<ui::ImageView> batteryView_;
    std::shared_ptr<KPXStraightCornersProgressView> batteryProgressView_;
    std::shared_ptr<ui::Label> percentageLabel_;
    ui::ViewPtr bluetoothWarningView_;
    std::shared_ptr<ui::ImageView> bluetoothWarningImageView_;
    std::shared_ptr<ui::Label> bluetoothWarningLabel_;
};
