/*
 * Builds the three layers of the status row and switches between them. `init` creates them all
 * hidden, and the show, reset and battery calls dereference what it made, so it has to run first.
 * The three show-or-hide calls share one helper for text and label placement; none of them hides
 * the other two layers, so a change of state starts with a reset. The battery is read from the
 * stylus manager only when `updateBatteryLevel` runs.
 */
#include "framework/Classes/uikit/stylus/kpx_stylus_drop_down_status_view.h"

#include <cmath>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/uikit/kpx_progress_view.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/format.h"
#include "platform/graphics/text.h"
#include "platform/uikit/image.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {

constexpr float kRowHeight = 54;
// Below this battery level the charge shows red.
constexpr int kLowBatteryLevel = 16;
// Up to this level the charge shows a quarter full, so that a low battery stays visible.
constexpr int kSmallestFillLevel = 24;

std::shared_ptr<ui::Label> makeStatusLabel(const cg::Rect& frame, float size) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(KPXViewConstants::uiBoldFontWithSize(size));
    label->setTextColor(kpx::UIColorWithHex(0x303030, 1));
    return label;
}

}  // namespace

KPXStylusDropDownStatusView::KPXStylusDropDownStatusView(const cg::Rect& frame) : ui::View(frame) {}

// An image that is not found gives a view of zero size, which is still added and returned, so
// callers can go on reading its frame.
std::shared_ptr<ui::ImageView> KPXStylusDropDownStatusView::createImageView(cg::Point origin, const std::string& name,
                                                                            const ui::ViewPtr& parent) {
    auto image = ui::Image::imageNamed(name);
    const cg::Size size = image ? image->size() : cg::Size{};
    auto view = std::make_shared<ui::ImageView>(cg::Rect{origin.x, origin.y, size.width, size.height});
    view->setImage(image);
    parent->addSubview(view);
    return view;
}

void KPXStylusDropDownStatusView::init() {
    stylusScanningView_ = ui::View::make({20, 0, 320, kRowHeight});
    stylusScanningView_->setHidden(true);
    // The x and width here are provisional: `showHide` replaces both when a text is shown and
    // keeps only y and height.
    stylusScanningLabel_ = makeStatusLabel({40, 20, 100, 14}, 13);
    stylusScanningView_->addSubview(stylusScanningLabel_);
    activityIndicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    activityIndicator_->setCenter({10, kRowHeight / 2});
    activityIndicator_->setHidden(true);
    stylusScanningView_->addSubview(activityIndicator_);
    addSubview(stylusScanningView_);

    stylusReadyView_ = ui::View::make({20, 0, 320, kRowHeight});
    stylusReadyView_->setHidden(true);
    auto tick = ui::Image::imageNamed("kpx_icon_checkmark.png");
    const cg::Size tickSize = tick ? tick->size() : cg::Size{};
    // Rounding keeps the tick on whole points: one 21 high goes to y 17, not 16.5.
    checkboxButton_ = std::make_shared<ui::Button>(
        cg::Rect{0, std::round((kRowHeight - tickSize.height) * 0.5f), tickSize.width, tickSize.height});
    checkboxButton_->setImage(tick, ui::ControlStateNormal);
    stylusReadyView_->addSubview(checkboxButton_);
    stylusReadyLabel_ = makeStatusLabel({40, 20, 100, 14}, 13);
    stylusReadyView_->addSubview(stylusReadyLabel_);
    batteryView_ = createImageView({260, 22}, "kpx_icon_battery.png", stylusReadyView_);
    const cg::Rect outline = batteryView_->frame();
    // The bar lies inside the battery outline, 3 points in from the left, top and bottom and 5
    // from the right. An outline of 30 by 12 at (260, 22) gives a bar of 22 by 6 at (263, 25).
    batteryProgressView_ = std::make_shared<KPXStraightCornersProgressView>(
        cg::Rect{outline.minX() + 3, outline.minY() + 3, outline.width() - 8, outline.height() - 6});
    batteryProgressView_->setTrackTintColor(cg::Color::gray(1));
    batteryProgressView_->setProgressTintColor(kpx::UIColorWithHex(0xFF0000, 1));
    batteryProgressView_->setProgress(0);
    stylusReadyView_->addSubview(batteryProgressView_);
    percentageLabel_ = makeStatusLabel({0, 23, 100, 8}, 10);
    stylusReadyView_->addSubview(percentageLabel_);
    // This reads the battery outline, the bar, the percentage label and the ready view, so it
    // comes after all four exist.
    updateBatteryLevel();
    addSubview(stylusReadyView_);

    // This layer starts at x 0 and its image at x 20, which lines the image up with the other two
    // layers, themselves placed at x 20.
    bluetoothWarningView_ = ui::View::make({0, 0, 320, kRowHeight});
    bluetoothWarningView_->setHidden(true);
    bluetoothWarningLabel_ = makeStatusLabel({0, 20, 100, 14}, 13);
    bluetoothWarningView_->addSubview(bluetoothWarningLabel_);
    auto warning = ui::Image::imageNamed("ic_bluetooth_alert.png");
    const float warningHeight = warning ? warning->size().height : 0;
    bluetoothWarningImageView_ = createImageView({20, std::round((kRowHeight - warningHeight) * 0.5f)},
                                                 "ic_bluetooth_alert.png", bluetoothWarningView_);
    addSubview(bluetoothWarningView_);
}

void KPXStylusDropDownStatusView::resetStylusStatusView() {
    showHideStylusScanningView(false, "");
    showHideStylusReadyView(false, "");
    showHideBluetoothWarningView(false, "");
}

// `before` must share the label's parent, because its right edge is used directly as the label's
// x: a tick 20 wide at x 0 puts the text at x 30. The text is replaced even when hiding, so no old
// name remains; measuring is left for the shown case.
void KPXStylusDropDownStatusView::showHide(const ui::ViewPtr& view, ui::Label& label, const ui::View& before, bool show,
                                          const std::string& text) {
    label.setText(text);
    view->setHidden(!show);
    if (!show) return;
    const auto& f = label.frame();
    const float width = cg::measureText(text, label.font()).width;
    label.setFrame({before.frame().maxX() + 10, f.minY(), width, f.height()});
}

void KPXStylusDropDownStatusView::showHideStylusScanningView(bool show, const std::string& text) {
    // The spinner has a hidden flag of its own, set in `init`, so unhiding the layer alone would
    // show the text without it.
    if (show) showActivityIndicator(true);
    showHide(stylusScanningView_, *stylusScanningLabel_, *activityIndicator_, show, text);
}

void KPXStylusDropDownStatusView::showHideStylusReadyView(bool show, const std::string& text) {
    showHide(stylusReadyView_, *stylusReadyLabel_, *checkboxButton_, show, text);
}

void KPXStylusDropDownStatusView::showHideBluetoothWarningView(bool show, const std::string& text) {
    showHide(bluetoothWarningView_, *bluetoothWarningLabel_, *bluetoothWarningImageView_, show, text);
}

void KPXStylusDropDownStatusView::showActivityIndicator(bool show) {
    activityIndicator_->setHidden(!show);
    if (show) {
        activityIndicator_->startAnimating();
    } else {
        activityIndicator_->stopAnimating();
    }
}

// Level 0 also stands for no active stylus: the text is emptied, and the bar and the label's frame
// stay as they were.
void KPXStylusDropDownStatusView::updateBatteryLevel() {
    const auto stylus = STYStylusManager::instance()->activeStylus();
    const int level = stylus ? stylus->batteryLevel() : 0;
    const std::string text = level >= 1 ? ns::format("%i%%", level) : std::string();
    percentageLabel_->setText(text);
    if (level == 0) return;
    batteryProgressView_->setProgressTintColor(level < kLowBatteryLevel ? kpx::UIColorWithHex(0xFF0000, 1)
                                                                        : cg::Color::gray(0));
    // Level 15 shows red and a quarter full, 16 a quarter full but no longer red, and 60 fills 0.6
    // of the bar.
    batteryProgressView_->setProgress(level >= 1 && level <= kSmallestFillLevel ? 0.25f : level / 100.0f);
    const float width = cg::measureText(text, percentageLabel_->font()).width;
    const auto& f = percentageLabel_->frame();
    // Keeps the text's right end 4 points left of the battery whatever its width: with the battery
    // at x 260, a text 24 wide starts at x 232.
    percentageLabel_->setFrame({batteryView_->frame().minX() - 4 - width,
                                std::round((stylusReadyView_->frame().height() - 8 + 1) * 0.5f), width, f.height()});
}
