/*
 * Follows the kit's state and turns it into the state of one stylus object. A scan starts the kit
 * and hooks up its notifications; a status change picks a step that runs later on the main run
 * loop, and these steps create the stylus, complete its connection or drop it. Touch callbacks go
 * straight to the stylus without that detour. Steps that change the stylus first cancel their own
 * pending repeats, so a burst of status changes does its work once. Code that uses the kit checks
 * stylusControl_, which is empty before the first scan and after shutdown.
 */
#include "shared/stylus/Classes/sty_jot_stylus_manager.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "shared/stylus/Classes/sty_jot_writing_style.h"
#include "shared/stylus/Classes/sty_stylus_brand_manager_classes.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {
const char* const kShutdownJotSDK = "shutdownJotSDK";
const char* const kHandlePreconnectedStylus = "handlePreconnectedStylus";
const char* const kJotCompleteConnectedStylus = "completeConnectedStylus:";
const char* const kHandleStylusOff = "handleStylusOffNotification";
const char* const kHandleStylusPairing = "handleStylusPairingNotification";
const char* const kHandleStylusConnected = "handleStylusConnectedNotification";
const char* const kHandleStylusDisconnect = "handleStylusDisconnectNotification";

// How often a shutdown waiting for the current Jot stylus to go looks again.
constexpr double kJotShutdownRetryDelay = 1.0;
// The kit's pressure for no stylus: none, or full for the Script, which reads full until its first touch.
constexpr unsigned kJotNoPressure = 0;
constexpr unsigned kFullKitPressure = 2047;
constexpr unsigned kJotScriptModel = 3;

STYStylusPtr currentPressureStylus() { return STYStylusManager::instance()->currentPressureStylus(); }

// Goes by brand and not by theStylus_, because the list's stylus may already have been dropped
// while the stylus manager still holds it as current.
bool jotIsCurrent() {
    auto current = currentPressureStylus();
    return current && current->brand() == STYStylusBrandJot;
}
}  // namespace

void STYJotStylusManager::registerBrandClass() {
    // The factory must hand out a shared_ptr, as sharedSelf cannot work on an object without one.
    STYStylusBrandManagerClasses::registerClass(
        STYStylusBrandJot, {&STYJotStylusManager::isSupported, [] { return std::make_shared<STYJotStylusManager>(); }});
}

bool STYJotStylusManager::isSupported() { return STYStylusManager::isBluetoothLEiPad(); }

STYJotStylusManager::STYJotStylusManager() {
    registerSelector(kShutdownJotSDK, [this] { shutdownJotSDK(); });
    registerSelector(kHandlePreconnectedStylus, [this] { handlePreconnectedStylus(); });
    registerSelector(kJotCompleteConnectedStylus,
                     [this](const ns::Variant& stylus) { completeConnectedStylus(stylus.objectAs<STYJotStylus>()); });
    registerSelector(kHandleStylusOff, [this] { handleStylusOffNotification(); });
    registerSelector(kHandleStylusPairing, [this] { handleStylusPairingNotification(); });
    registerSelector(kHandleStylusConnected, [this] { handleStylusConnectedNotification(); });
    registerSelector(kHandleStylusDisconnect, [this] { handleStylusDisconnectNotification(); });
}

STYJotStylusManager::~STYJotStylusManager() = default;

std::shared_ptr<STYJotStylusManager> STYJotStylusManager::sharedSelf() {
    return std::static_pointer_cast<STYJotStylusManager>(shared_from_this());
}

void STYJotStylusManager::schedule(const char* step, const ns::Variant& argument, double delay) {
    ns::RunLoop::main().performAfterDelay(sharedSelf(), step, argument, delay);
}

// A request is matched by step and argument, so a step scheduled with a stylus has to be cancelled
// with the same stylus.
void STYJotStylusManager::cancelDuplicates(const char* step, const ns::Variant& argument) {
    ns::RunLoop::main().cancelPreviousPerformRequests(sharedSelf(), step, argument);
}

void STYJotStylusManager::announceListChange() {
    if (auto d = delegate()) d->availableStyliChangedForBrand(brand());
}

void STYJotStylusManager::ensureStylus() {
    if (!theStylus_) theStylus_ = std::make_shared<STYJotStylus>(stylusControl_);
}

// --- The kit ----------------------------------------------------------------------------------------------

void STYJotStylusManager::initJotSDK() {
    // Later scans stop here; if the kit could not be had, stylusControl_ stays empty and the next
    // scan tries again.
    if (stylusControl_) return;
    stylusControl_ = JotStylusManager::sharedInstance();
    if (!stylusControl_) return;
    stylusControl_->setUnconnectedPressure(kJotNoPressure);
    stylusControl_->setPalmRejectorDelegate(std::static_pointer_cast<JotPalmRejectionDelegate>(sharedSelf()));
    // Starts from a known mode: updatePalmRejectionMode below compares with the kit's own and
    // turns rejection on when the stylus manager's setting asks for it.
    stylusControl_->setRejectMode(false);
    stylusControl_->setEnabled(true);
    observeKitNotifications();
    registerView();
    updatePalmRejectionMode();
    updateWritingStyle();
}

void STYJotStylusManager::observeKitNotifications() {
    auto& centre = ns::NotificationCenter::defaultCenter();
    auto on = [&](const char* name, std::function<void()> handler) {
        // The handler captures the manager as a bare pointer, so the tokens are kept here and
        // shutdown drops them before letting go of the kit.
        observations_.push_back(centre->addObserver(name, nullptr, [handler](const ns::Notification&) { handler(); }));
    };
    on(kJotConnectionStatusNotification, [this] { handleConnectionChangeNotification(); });
    on(kJotPairNotification, [] {});
    on(kJotBatteryLevelNotification, [this] { handleBatteryChangeNotification(); });
    on(kJotButton1DownNotification, [this] { handleButton(1, true); });
    on(kJotButton1UpNotification, [this] { handleButton(1, false); });
    on(kJotButton2DownNotification, [this] { handleButton(2, true); });
    on(kJotButton2UpNotification, [this] { handleButton(2, false); });
}

void STYJotStylusManager::shutdownJotSDK() {
    // Support can be disabled again while a retry is waiting; cancelling it keeps a single chain
    // of retries.
    cancelDuplicates(kShutdownJotSDK);
    if (!stylusControl_) return;
    if (jotIsCurrent()) {
        // Turning the kit off under a current stylus would leave the stylus manager following a dead one.
        schedule(kShutdownJotSDK, {}, kJotShutdownRetryDelay);
        return;
    }
    observations_.clear();
    // Needs stylusControl_, so it comes before the reset below.
    unregisterView();
    theStylus_.reset();
    stylusControl_->setEnabled(false);
    stylusControl_.reset();
}

void STYJotStylusManager::registerView() {
    auto view = STYStylusManager::instance()->registeredView();
    if (view && stylusControl_) stylusControl_->registerView(view);
}

void STYJotStylusManager::unregisterView() {
    auto view = STYStylusManager::instance()->registeredView();
    if (view && stylusControl_) stylusControl_->unregisterView(view);
}

void STYJotStylusManager::updatePalmRejectionMode() {
    if (!stylusControl_) return;
    const bool on = STYStylusManager::instance()->isPalmRejectionOn();
    if (stylusControl_->rejectMode() == on) return;
    stylusControl_->setRejectMode(on);
    // Ended touches are removed only while rejection is on, so those remembered when it goes off
    // would otherwise stay in the set.
    if (theStylus_) theStylus_->clearStylusTouches();
}

void STYJotStylusManager::updateWritingStyle() {
    if (!stylusControl_) return;
    stylusControl_->setWritingStyle(jotWritingStyle(STYStylusManager::instance()->isLeftHanded()));
    // The name may carry the style's suffix, so it is built again after the kit has the new style.
    if (theStylus_) theStylus_->setName(std::nullopt);
}

void STYJotStylusManager::resetPressureToIdle() {
    if (theStylus_) theStylus_->resetPressureToIdle(stylusControl_ ? stylusControl_->unconnectedPressure() : 0);
}

// --- The list and connection ------------------------------------------------------------------------------

void STYJotStylusManager::startScanningForAvailableStyli() {
    initJotSDK();
    // On a first scan there is no stylus yet, and the list is announced once the kit reports
    // pairing or a connection. A stylus already known is announced from the run loop, after this
    // call has returned.
    if (theStylus_) schedule(kHandlePreconnectedStylus);
}

void STYJotStylusManager::startConnectingToAvailableStylus(const STYStylusPtr& stylus,
                                                           std::weak_ptr<STYStylusDelegate> delegate) {
    auto jot = std::dynamic_pointer_cast<STYJotStylus>(stylus);
    if (!jot) return;
    jot->setDelegate(std::move(delegate));
    // No completion is scheduled in this case: handleStylusConnectedNotification does it when it
    // finds this stylus current and still pairing.
    if (stylusControl_ && stylusControl_->connectionStatus() == JotConnectionStatusPairing) {
        jot->changeStylusState(STYStylusStatePairing);
        return;
    }
    jot->changeStylusState(STYStylusStateConnecting);
    schedule(kJotCompleteConnectedStylus, ns::Variant(std::static_pointer_cast<ns::Object>(jot)));
}

void STYJotStylusManager::completeConnectedStylus(const STYJotStylusPtr& stylus) {
    cancelDuplicates(kJotCompleteConnectedStylus, ns::Variant(std::static_pointer_cast<ns::Object>(stylus)));
    if (!stylus) return;
    stylus->setName(std::nullopt);
    // Left stopped here; STYJotStylus::start takes it on to active.
    stylus->changeStylusState(STYStylusStateConnectedStopped);
    if (stylusControl_) {
        // This must come before the reset below, which reads the value back: a Script then rests
        // at 2047, pressure 1.0, other models at 0.
        const bool script = stylusControl_->preferredStylusModel() == kJotScriptModel;
        stylusControl_->setUnconnectedPressure(script ? kFullKitPressure : kJotNoPressure);
    }
    stylus->resetPressureToIdle(stylusControl_ ? stylusControl_->unconnectedPressure() : 0);
    if (stylusControl_) stylus->setBatteryLevel(static_cast<int>(stylusControl_->batteryLevel()));
    updateWritingStyle();
}

void STYJotStylusManager::disconnectBrandStylus(const STYStylusPtr& stylus) {
    if (!std::dynamic_pointer_cast<STYJotStylus>(stylus)) return;
    // Dropped before the state changes, so whoever reacts to the change already finds no available
    // stylus; the caller's pointer keeps the object for the next line.
    theStylus_.reset();
    stylus->changeStylusState(STYStylusStateDisconnected);
    if (stylusControl_) stylusControl_->forgetAndTurnOffStylus();
}

// --- Kit notifications ------------------------------------------------------------------------------------

void STYJotStylusManager::handleConnectionChangeNotification() {
    if (!stylusControl_) return;
    // The status only picks the step. The step checks the current stylus again when it runs, since
    // things may have moved on by then.
    switch (stylusControl_->connectionStatus()) {
        case JotConnectionStatusOff: schedule(kHandleStylusOff); break;
        case JotConnectionStatusPairing: schedule(kHandleStylusPairing); break;
        case JotConnectionStatusConnected: schedule(kHandleStylusConnected); break;
        case JotConnectionStatusDisconnected: schedule(kHandleStylusDisconnect); break;
        default: break;
    }
}

void STYJotStylusManager::handleBatteryChangeNotification() {
    if (theStylus_ && stylusControl_) theStylus_->setBatteryLevel(static_cast<int>(stylusControl_->batteryLevel()));
}

void STYJotStylusManager::handleButton(int button, bool pressed) {
    if (theStylus_) theStylus_->changeStylusButtonPressed(button, pressed);
}

void STYJotStylusManager::handleStylusOffNotification() {
    cancelDuplicates(kHandleStylusOff);
    // The copy keeps the object alive past the reset, for the state change that follows.
    auto stylus = theStylus_;
    // Off counts only as the end of a pairing attempt; a stylus that is connected or not current
    // keeps its state and its place in the list.
    if (!stylus || currentPressureStylus() != stylus || stylus->stylusState() != STYStylusStatePairing) return;
    theStylus_.reset();
    stylus->changeStylusState(STYStylusStateDisconnected);
}

void STYJotStylusManager::handleStylusPairingNotification() {
    cancelDuplicates(kHandleStylusPairing);
    if (theStylus_ && currentPressureStylus() == theStylus_ && theStylus_->stylusState() == STYStylusStatePairing)
        return;
    ensureStylus();
    announceListChange();
}

void STYJotStylusManager::handleStylusConnectedNotification() {
    cancelDuplicates(kHandleStylusConnected);
    // For the current stylus, pairing goes on to completion and active needs nothing. Any other
    // state, or a stylus that is not current, leads to the list being announced, from which a
    // connection can be started.
    if (theStylus_ && currentPressureStylus() == theStylus_) {
        if (theStylus_->stylusState() == STYStylusStatePairing) {
            schedule(kJotCompleteConnectedStylus, ns::Variant(std::static_pointer_cast<ns::Object>(theStylus_)));
            return;
        }
        if (theStylus_->stylusState() == STYStylusStateConnectedActive) return;
    }
    ensureStylus();
    announceListChange();
}

void STYJotStylusManager::handleStylusDisconnectNotification() {
    cancelDuplicates(kHandleStylusDisconnect);
    theStylus_.reset();
    if (jotIsCurrent()) currentPressureStylus()->changeStylusState(STYStylusStateDisconnected);
}

// --- Palm rejection and the tip ---------------------------------------------------------------------------

void STYJotStylusManager::jotStylusTouchBegan(const JotTouchSet& touches) {
    if (!theStylus_) return;
    // With rejection off the set stays empty, and getPalmRejectionStylusTouch finds nothing.
    if (stylusControl_ && stylusControl_->rejectMode()) theStylus_->addStylusTouches(touches);
    theStylus_->updatePressure(touches);
}

void STYJotStylusManager::jotStylusTouchMoved(const JotTouchSet& touches) {
    if (theStylus_) theStylus_->updatePressure(touches);
}

void STYJotStylusManager::jotStylusTouchEnded(const JotTouchSet& touches) {
    if (!theStylus_) return;
    // The last pressure is still taken from the ended touches; they leave the set afterwards.
    theStylus_->updatePressure(touches);
    if (stylusControl_ && stylusControl_->rejectMode()) theStylus_->removeStylusTouches(touches);
}

void STYJotStylusManager::jotStylusTouchCancelled(const JotTouchSet& touches) {
    if (theStylus_ && stylusControl_ && stylusControl_->rejectMode()) theStylus_->removeStylusTouches(touches);
}

void STYJotStylusManager::jotSuggestsToDisableGestures() {
    // The kit's suggestion is read as the tip being down, its counterpart below as the tip being
    // up.
    if (theStylus_) theStylus_->changeIsApplyingPressure(true);
}

// The pressure goes back to idle before anyone hears of the tip-up, so the stroke's end does not read the
// last touch's pressure.
void STYJotStylusManager::jotSuggestsToEnableGestures() {
    if (!theStylus_) return;
    resetPressureToIdle();
    theStylus_->changeIsApplyingPressure(false);
}
