// Hardware buttons: presses and releases become clicks, double clicks and long presses for the delegate.
// A stylus whose buttons act as tool modifiers ("magic mods") waits for the click window so two clicks can
// make a double click; the others deliver every click at once.

#include <algorithm>

#include "platform/foundation/run_loop.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {
// The same string registers, schedules and cancels a delayed call, so all three uses must go
// through these constants.
const char* const kResolveClick = "resolveHardwareButtonClick";
const char* const kResolveLongPress = "resolveHardwareButtonLongPress";
constexpr int kPressesCountedPerTip = 1;
}  // namespace

void STYStylusManager::registerButtonSelectors() {
    registerSelector(kResolveClick, [this] { resolveHardwareButtonClick(); });
    registerSelector(kResolveLongPress, [this] { resolveHardwareButtonLongPress(); });
}

// Only calls that are still waiting are dropped; the press flag and click count are left to
// resetHardwareButtonGesture.
void STYStylusManager::cancelHardwareButtonResolutions() {
    auto self = sharedSelf();
    ns::RunLoop::main().cancelPreviousPerformRequests(self, kResolveClick);
    ns::RunLoop::main().cancelPreviousPerformRequests(self, kResolveLongPress);
}

void STYStylusManager::resetHardwareButtonGesture() {
    wasStylusHardwareButtonPressed_ = false;
    numberOfClicksOnHardwareButton_ = 0;
    cancelHardwareButtonResolutions();
}

// The button states are read from the stylus itself, so activeStylus_ must be set and already
// updated when this runs.
void STYStylusManager::stylusButtonPressed(int button, bool) {
    auto self = sharedSelf();
    const auto stylus = activeStylus_;
    const bool button1 = stylus->isButton1Pressed();
    const bool button2 = stylus->isButton2Pressed();
    // Two buttons together, or a button used while the tip presses, make no gesture. The reset
    // clears the press flag, so the releases that follow count nothing.
    if ((button1 && button2) || stylus->isApplyingPressure()) {
        resetHardwareButtonGesture();
        lastHardwareButtonPressed_ = button;
        return;
    }

    // Any button number other than 1 is read as button 2.
    const bool isDown = button == 1 ? button1 : button2;
    if (isDown) {
        wasStylusHardwareButtonPressed_ = true;
        // Only the first press of a gesture starts the long press timer. A second press leaves the
        // click request running: released in time, it makes the count 2; still held when the
        // window ends, it leaves a single click, and its later release is ignored.
        if (numberOfClicksOnHardwareButton_ == 0) {
            ns::RunLoop::main().performAfterDelay(self, kResolveLongPress, kLongPressTime);
        } else if (button != lastHardwareButtonPressed_) {
            // Another button while a click waits: neither counts.
            ns::RunLoop::main().cancelPreviousPerformRequests(self, kResolveClick);
            numberOfClicksOnHardwareButton_ = 0;
            wasStylusHardwareButtonPressed_ = false;
        }
        lastHardwareButtonPressed_ = button;
    } else if (wasStylusHardwareButtonPressed_) {
        wasStylusHardwareButtonPressed_ = false;
        ++numberOfClicksOnHardwareButton_;
        ns::RunLoop::main().cancelPreviousPerformRequests(self, kResolveLongPress);
        if (stylus->supportsMagicMods()) {
            // After two quick clicks two requests wait. The first to fire sees both clicks, and
            // its reset cancels the other.
            ns::RunLoop::main().performAfterDelay(self, kResolveClick, kClickWindow);
        } else {
            // The count is back at 0 after each click here, so these styli get no double click.
            resolveHardwareButtonClick();
        }
    }
}

void STYStylusManager::resolveHardwareButtonClick() {
    auto keepAlive = sharedSelf();
    // The count is copied because the reset zeroes it. Resetting before the delegate is called
    // means that the delegate finds no gesture under way. Counts other than 1 and 2 report
    // nothing.
    const int clicks = numberOfClicksOnHardwareButton_;
    const int button = lastHardwareButtonPressed_;
    resetHardwareButtonGesture();
    auto d = delegate();
    if (!d) return;
    if (clicks == 1) d->stylusHardwareButtonClick(button);
    else if (clicks == 2) d->stylusHardwareButtonDoubleClick(button);
}

void STYStylusManager::resolveHardwareButtonLongPress() {
    auto keepAlive = sharedSelf();
    const int button = lastHardwareButtonPressed_;
    // Clearing the press flag here keeps the release that ends a long press from counting as a
    // click.
    resetHardwareButtonGesture();
    if (auto d = delegate()) d->stylusHardwareButtonLongPress(button);
}

void STYStylusManager::stylusTipPressed(bool) {
    if (!activeStylus_->isApplyingPressure()) return;
    // Drawing drops a click or long press that is still waiting.
    resetHardwareButtonGesture();
    if (currentPressureStylus_) {
        // The press is credited to the connected pressure stylus, up to the maximum that
        // pressCountForStylus also applies when reading.
        setPressCountForStylus(*currentPressureStylus_,
                               std::min(pressCountForStylus(*currentPressureStylus_) + kPressesCountedPerTip,
                                        kMaximumPressCount));
    }
}
