// The header's stylus controls: the button's image from the connection state, the indicator that blinks
// while a stylus pairs or connects, the stylus menu, and the diagnostic pressure readouts whose sliders set
// the active stylus's idle and maximum pressure directly.

#include "app/Classes/model/model.h"
#include "app/Classes/view/nav/header/nav_sketch_header_view.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "framework/Classes/uikit/stylus/kpx_stylus_drop_down_menu.h"
#include "platform/foundation/format.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/image.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {

// Keeps the header's stylus controls in step with the shared stylus manager.
// updateStylusComponents reads the connection state, picks the button's image, shows or hides the
// readouts and starts or stops the blinking indicator. The button's selected flag doubles as the
// record of whether the stylus menu is open: a tap toggles it, and the menu's closing clears it.
// Pressure values travel both ways, from the active stylus to the readouts through the update
// methods and from the sliders back to the stylus through the didChange methods.
constexpr const char* kAnimateStylusButton = "animateStylusButton";
constexpr int kBluetoothPoweredOff = 4;

// Counts as off while there is no model or no app data yet.
bool pressureIndicatorEnabled() {
    auto model = Model::instance();
    return model && model->appData() && model->appData()->isStylusPressureIndicatorEnabled();
}

// One clear pixel, made on the first call and shared by the later ones.
ui::ImagePtr emptyImage() {
    const unsigned char clear[4] = {0, 0, 0, 0};
    static const auto image =
        std::make_shared<ui::Image>(cg::Image::fromPixels(clear, 1, 1, 4, cg::PixelFormat::RGBAPremultiplied));
    return image;
}

}  // namespace

void NavSketchHeaderView::updateStylusComponents() {
    updateStylusButtonAnimation();
    auto manager = STYStylusManager::instance();
    const int state = manager->pressureStylusState();
    // This test comes first, so the alert image wins over the connected one when Bluetooth is off
    // and the manager is meant to connect to the first stylus it finds.
    if (manager->bluetoothState() == kBluetoothPoweredOff && manager->shouldConnectToFirstAvailableStylus())
        outlets_.stylusButton->setImagePrefix("btn_stylus_alert_disconnected");
    else if (state == STYStylusStateConnectedActive)
        outlets_.stylusButton->setImagePrefix("btn_stylus_connected");
    else
        outlets_.stylusButton->setImagePrefix("btn_stylus_disconnected");

    // The readouts need both an active connection and the setting; losing either hides them.
    const bool hidden = !(state == STYStylusStateConnectedActive && pressureIndicatorEnabled());
    if (outlets_.pressureIndicatorsView->isHidden() != hidden) outlets_.pressureIndicatorsView->setHidden(hidden);
}

void NavSketchHeaderView::updateStylusButtonAnimation() {
    const int state = STYStylusManager::instance()->pressureStylusState();
    const bool connecting = state == STYStylusStatePairing || state == STYStylusStateConnecting;
    // Set before the early return below, because it also depends on the button's selected flag,
    // which can change while the connecting state does not.
    outlets_.connectedView->setHidden(!connecting || outlets_.stylusButton->isSelected());
    // Going from pairing to connecting leaves the flag true, so a running blink carries on instead
    // of starting again.
    if (connecting == isAnimatingStylusIcon_) return;
    isAnimatingStylusIcon_ = connecting;
    auto& loop = ns::RunLoop::main();
    if (connecting) {
        std::weak_ptr<NavSketchHeaderView> weak = selfPtr();
        // The blink starts from the run loop, not inside this call. Target and name together
        // identify the request, and the cancel below must use the same pair.
        loop.performBlockAfterDelay(shared_from_this(), kAnimateStylusButton, [weak] {
            if (auto header = weak.lock()) header->animateStylusButton();
        }, 0);
        return;
    }
    outlets_.connectedView->layer()->removeAllAnimations();
    // Drops a start that is still waiting, which would otherwise set the indicator blinking after
    // the connecting state had ended.
    loop.cancelPreviousPerformRequests(shared_from_this(), kAnimateStylusButton);
}

void NavSketchHeaderView::animateStylusButton() { fadeStylusButtonAnimation(outlets_.connectedView); }

void NavSketchHeaderView::fadeStylusButtonAnimation(const ui::ViewPtr& view) {
    // The fade needs a starting value: from 0 it runs to 1, reverses and repeats until the layer's
    // animations are removed.
    view->setAlpha(0);
    ui::View::animateWithDuration(
        kBlinkDuration, 0,
        ui::ViewAnimationOptionRepeat | ui::ViewAnimationOptionAutoreverse | ui::ViewAnimationOptionCurveEaseIn,
        [view] { view->setAlpha(1); });
}

void NavSketchHeaderView::didTapStylusButton() {
    if (fullScreenAnimationInProgress_) return;
    showStylusMenuAnimated(!outlets_.stylusButton->isSelected(), true);
    // Closes the other panels and spares the stylus menu that was just toggled.
    NavMainView::hideAllPanelsExcept(NavNotification::kStylusPanel);
}

// The menu is made on first use and kept. It is placed again on each call, before it shows, since
// the header's width may have changed in the meantime.
void NavSketchHeaderView::showStylusMenuAnimated(bool show, bool animated) {
    if (!stylusMenuView_) {
        stylusMenuView_ = KPXStylusDropDownMenu::make();
        stylusMenuView_->setCloseTargetSelector(weak_from_this(), "styleMenuWillClose");
        addSubview(stylusMenuView_);
    }
    updateStylusMenuDisplay();
    outlets_.stylusButton->setSelected(show);
    stylusMenuView_->showDialogAnimated(show, animated);
}

// Without this the button would stay selected after the menu closed itself, and the next tap would
// ask to close it again instead of opening it.
void NavSketchHeaderView::styleMenuWillClose() { outlets_.stylusButton->setSelected(false); }

// Needs stylusMenuView_ to exist already. The menu's top right corner goes to the right end of the
// bar's lower edge, for example (1024, 44) on a pad header at its design size.
void NavSketchHeaderView::updateStylusMenuDisplay() {
    stylusMenuView_->setTopRightPosition({bounds().width(), outlets_.headerToolbar->frame().height()});
    stylusMenuView_->updateStylusMenuOrientation();
    outlets_.connectedView->setFrame(outlets_.stylusButton->frame());
}

// --- Pressure readouts ---------------------------------------------------------------------------------

void NavSketchHeaderView::initializeSliders() {
    for (const auto& slider : {outlets_.idlePressureSlider, outlets_.maxPressureSlider}) {
        // Clear track images leave just the thumbs visible.
        slider->setMinimumTrackImage(emptyImage(), ui::ControlStateNormal);
        slider->setMaximumTrackImage(emptyImage(), ui::ControlStateNormal);
    }
    updatePressureIndicator();
    updateIdlePressureIndicator();
    updateMaxPressureIndicator();
}

// With no active stylus both figures fall back to 0 and the label reads "raw:0.00  mapped:0.00".
void NavSketchHeaderView::updatePressureIndicator() {
    auto stylus = STYStylusManager::instance()->activeStylus();
    const float raw = stylus ? stylus->rawPressure() : 0;
    const float mapped = stylus ? stylus->pressure() : 0;
    // The observed value is the mapped pressure; the bar shows the raw one.
    outlets_.currentPressureIndicator->setProgress(raw);
    outlets_.currentPressureLabel->setText(ns::format("raw:%1.2f  mapped:%1.2f", raw, mapped));
}

void NavSketchHeaderView::updateIdlePressureIndicator() {
    auto stylus = STYStylusManager::instance()->activeStylus();
    const float idle = stylus ? stylus->idlePressure() : 0;
    outlets_.idlePressureSlider->setValue(idle, true);
    outlets_.idlePressureLabel->setText(ns::format("idle:%1.2f", idle));
}

void NavSketchHeaderView::updateMaxPressureIndicator() {
    auto stylus = STYStylusManager::instance()->activeStylus();
    const float max = stylus ? stylus->maxPressure() : 0;
    outlets_.maxPressureSlider->setValue(max, true);
    outlets_.maxPressureLabel->setText(ns::format("max:%1.2f", max));
}

// The slider's value goes straight to the active stylus, and with none connected the move has no
// effect on any stylus. The label is left to updateIdlePressureIndicator.
void NavSketchHeaderView::didChangeIdleSliderValue() {
    if (auto stylus = STYStylusManager::instance()->activeStylus())
        stylus->changeIdlePressure(outlets_.idlePressureSlider->value());
}

void NavSketchHeaderView::didChangeMaxSliderValue() {
    if (auto stylus = STYStylusManager::instance()->activeStylus())
        stylus->changeMaxPressure(outlets_.maxPressureSlider->value());
}
