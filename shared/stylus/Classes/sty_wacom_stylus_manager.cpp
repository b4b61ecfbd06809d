/*
 * Turns the Wacom kit's discovery callbacks into a list of styli and into state changes of the
 * stylus manager's current stylus. A kit callback does no work itself: it queues a named step on
 * the main run loop, and the handler bound to that name in the constructor first cancels queued
 * repeats and then acts. Connecting marks a stylus as connecting and selects its device; the kit's
 * later report clears the list and registers the stylus for events. Disconnecting deselects the
 * device and leaves the state change to the kit's report. The kit's manager is fetched at each use
 * and may be null.
 */
#include "shared/stylus/Classes/sty_wacom_stylus_manager.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "shared/stylus/Classes/sty_stylus_brand_manager_classes.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {
// Each name must be the same where a step is registered, scheduled and cancelled, so use these
// constants throughout. As in Objective-C selectors, a trailing colon marks a step that takes an
// argument.
const char* const kRemoveAvailableStyli = "removeAvailableStyli";
const char* const kAddDiscoveredDevice = "addDiscoveredDevice:";
const char* const kWacomCompleteConnectedStylus = "completeConnectedStylus:";
const char* const kCompleteDeviceConnected = "completeDeviceConnected:";
const char* const kCompleteDeviceDisconnected = "completeDeviceDisconnected";

// The stylus manager's current pressure stylus when it is of brand 2; a missing stylus counts as brand 0.
STYWacomStylusPtr currentWacomStylus() {
    auto current = STYStylusManager::instance()->currentPressureStylus();
    if (!current || current->brand() != STYStylusBrandWacom) return nullptr;
    // A brand 2 stylus of some other class, such as a test's FakeStylus, also gives null here.
    return std::dynamic_pointer_cast<STYWacomStylus>(current);
}
}  // namespace

void STYWacomStylusManager::registerBrandClass() {
    // The table entry pairs a support test with a factory, so no manager has to exist before
    // support is known. The factory uses make_shared because sharedSelf() needs a shared owner.
    STYStylusBrandManagerClasses::registerClass(
        STYStylusBrandWacom,
        {&STYWacomStylusManager::isSupported, [] { return std::make_shared<STYWacomStylusManager>(); }});
}

bool STYWacomStylusManager::isSupported() { return STYStylusManager::isBluetoothLEiPad(); }

// The handlers capture a plain this, while the queued steps go through sharedSelf(). No step may
// be scheduled from in here: shared_from_this() has no owner to return until construction is over.
STYWacomStylusManager::STYWacomStylusManager() {
    registerSelector(kRemoveAvailableStyli, [this] { removeAvailableStyli(); });
    registerSelector(kAddDiscoveredDevice,
                     [this](const ns::Variant& device) { addDiscoveredDevice(device.objectAs<WacomDevice>()); });
    registerSelector(kWacomCompleteConnectedStylus, [this](const ns::Variant& stylus) {
        completeConnectedStylus(stylus.objectAs<STYWacomStylus>());
    });
    registerSelector(kCompleteDeviceConnected,
                     [this](const ns::Variant& device) { completeDeviceConnected(device.objectAs<WacomDevice>()); });
    registerSelector(kCompleteDeviceDisconnected, [this] { completeDeviceDisconnected(); });

    if (auto kit = WacomManager::getManager()) {
        // The offset is in microseconds, so 36000 makes the tracker wait 36 ms for a pressure.
        if (auto tracked = kit->currentlyTrackedTouches()) tracked->setPressureTimeOffset(kPressureTimeOffset);
    }
    updatePalmRejectionMode();
}

STYWacomStylusManager::~STYWacomStylusManager() = default;

// Throws std::bad_weak_ptr if the manager is not owned by a shared_ptr.
std::shared_ptr<STYWacomStylusManager> STYWacomStylusManager::sharedSelf() {
    return std::static_pointer_cast<STYWacomStylusManager>(shared_from_this());
}

// A delay of 0 still queues the step instead of running it here, so a kit callback returns before
// the list or a stylus changes.
void STYWacomStylusManager::schedule(const char* step, const ns::Variant& argument) {
    ns::RunLoop::main().performAfterDelay(sharedSelf(), step, argument, 0.0);
}

// Handlers call this first, so several equal requests queued together are carried out once. The
// argument is part of the request to cancel and must be wrapped the same way as it was for
// schedule().
void STYWacomStylusManager::cancelDuplicates(const char* step, const ns::Variant& argument) {
    ns::RunLoop::main().cancelPreviousPerformRequests(sharedSelf(), step, argument);
}

STYStylusPtr STYWacomStylusManager::availableStylusAtIndex(int index) const {
    // The negative test has to come before the cast, which would turn -1 into a huge index.
    if (index < 0 || index >= availableStyliCount()) return nullptr;
    return availableStyli_[static_cast<std::size_t>(index)];
}

// The Wacom list is announced whether or not scanning is on.
void STYWacomStylusManager::announceListChange() {
    if (auto d = delegate()) d->availableStyliChangedForBrand(brand());
}

// --- Support and the kit's registration -------------------------------------------------------------------

void STYWacomStylusManager::enableStylusSupport() {
    if (isRegisteredForNotifications_) return;
    auto kit = WacomManager::getManager();
    if (kit) kit->registerForNotifications(sharedSelf());
    isRegisteredForNotifications_ = true;
}

void STYWacomStylusManager::disableStylusSupport() {
    stopScanningForAvailableStyli();
    if (auto stylus = currentWacomStylus()) {
        if (auto kit = WacomManager::getManager()) {
            kit->deregisterForNotifications(stylus);
            kit->deregisterForNotifications(sharedSelf());
        }
        isRegisteredForNotifications_ = false;
        stylus->changeStylusState(STYStylusStateDisconnected);
    }
    // stopScanningForAvailableStyli() has already queued this step; whichever runs first cancels
    // the other.
    schedule(kRemoveAvailableStyli);
}

void STYWacomStylusManager::updatePalmRejectionMode() {
    auto kit = WacomManager::getManager();
    auto tracked = kit ? kit->currentlyTrackedTouches() : nullptr;
    if (!tracked) return;
    const bool on = STYStylusManager::instance()->isPalmRejectionOn();
    // Writes to the tracker only when the setting differs, so repeated calls with an unchanged
    // mode leave it alone.
    if (tracked->touchRejectionEnabled() != on) tracked->setTouchRejectionEnabled(on);
}

void STYWacomStylusManager::suspendBrandStylus() {
    // The news goes out as a notification, so no kit manager is needed to send it.
    ns::NotificationCenter::defaultCenter()->post(kWacomEnteredBackgroundNotification, sharedSelf());
}

void STYWacomStylusManager::resumeBrandStylus() {
    ns::NotificationCenter::defaultCenter()->post(kWacomEnteredForegroundNotification, sharedSelf());
}

// --- The list ---------------------------------------------------------------------------------------------

void STYWacomStylusManager::startScanningForAvailableStyli() {
    auto kit = WacomManager::getManager();
    if (!kit) return;
    kit->startDeviceDiscovery();
    // Each counts for the selected device, which joins the list once, marked connected.
    const auto connected = kit->getDevices().size();
    for (std::size_t i = 0; i < connected; ++i) addDiscoveredDevice(nullptr);
}

void STYWacomStylusManager::stopScanningForAvailableStyli() {
    if (auto kit = WacomManager::getManager()) kit->stopDeviceDiscovery();
    schedule(kRemoveAvailableStyli);
}

// Clears the list without telling the delegate. It runs both as a queued step and directly from
// completeConnectedStylus(), where the cancel also drops a clearing that is still waiting.
void STYWacomStylusManager::removeAvailableStyli() {
    cancelDuplicates(kRemoveAvailableStyli);
    availableStyli_.clear();
}

void STYWacomStylusManager::deviceDiscovered(const WacomDevicePtr& device) {
    schedule(kAddDiscoveredDevice, ns::Variant(std::static_pointer_cast<ns::Object>(device)));
}

// A null argument does two jobs: it picks the kit's selected device and it marks the entry as
// connected. A given device is listed as not connected, even if it is the selected one.
void STYWacomStylusManager::addDiscoveredDevice(const WacomDevicePtr& given) {
    cancelDuplicates(kAddDiscoveredDevice, given ? ns::Variant(std::static_pointer_cast<ns::Object>(given))
                                                 : ns::Variant());
    WacomDevicePtr device = given;
    if (!device) {
        auto kit = WacomManager::getManager();
        device = kit ? kit->getSelectedDevice() : nullptr;
    }
    if (!device) return;
    const std::string identifier = device->getUUIDAsNSString().value_or("");
    for (const auto& entry : availableStyli_) {
        if (entry->uuidString() != identifier) continue;
        // A device that was discovered first and connected later is upgraded in place and
        // announced. With two connected devices the scan makes two null calls: the first lists the
        // selected device, the second finds it already connected and returns without an
        // announcement.
        if (!given && !entry->isConnected()) {
            entry->setPen(nullptr);
            entry->setIsConnected(true);
            announceListChange();
        }
        return;
    }
    availableStyli_.push_back(std::make_shared<STYWacomStylus>(device, !given));
    announceListChange();
}

// --- Connection -------------------------------------------------------------------------------------------

void STYWacomStylusManager::startConnectingToAvailableStylus(const STYStylusPtr& stylus,
                                                             std::weak_ptr<STYStylusDelegate> delegate) {
    auto wacom = std::dynamic_pointer_cast<STYWacomStylus>(stylus);
    if (!wacom) return;
    // The delegate is set before the state changes below, so it is in place when the stylus
    // becomes connecting.
    wacom->setDelegate(std::move(delegate));
    // The kit will not report a new connection for a device that is already connected, so the
    // final step is queued directly.
    if (wacom->isConnected()) {
        schedule(kWacomCompleteConnectedStylus, ns::Variant(std::static_pointer_cast<ns::Object>(wacom)));
        return;
    }
    // The state must be connecting by the time the kit's report is handled, since
    // completeDeviceConnected() finishes no stylus in another state.
    wacom->changeStylusState(STYStylusStateConnecting);
    if (auto kit = WacomManager::getManager()) kit->selectDevice(wacom->pen());
}

void STYWacomStylusManager::deviceConnected(const WacomDevicePtr& device) {
    schedule(kCompleteDeviceConnected, ns::Variant(std::static_pointer_cast<ns::Object>(device)));
}

// Decides what a new connection means. With no current stylus, or a disconnected one of another
// brand, the device is just offered in the list as connected. Another brand's stylus in any other
// state wins, and the device is deselected. A current Wacom stylus is completed if it was
// connecting; otherwise nothing happens.
void STYWacomStylusManager::completeDeviceConnected(const WacomDevicePtr& device) {
    cancelDuplicates(kCompleteDeviceConnected, ns::Variant(std::static_pointer_cast<ns::Object>(device)));
    auto current = STYStylusManager::instance()->currentPressureStylus();
    if (!current) {
        addDiscoveredDevice(nullptr);
        return;
    }
    if (current->brand() != STYStylusBrandWacom) {
        if (current->stylusState() == STYStylusStateDisconnected) {
            addDiscoveredDevice(nullptr);
        } else {
            disconnectDevice(device);
        }
        return;
    }
    auto wacom = std::dynamic_pointer_cast<STYWacomStylus>(current);
    if (wacom && wacom->stylusState() == STYStylusStateConnecting) completeConnectedStylus(wacom);
}

// Pass a pointer the caller owns, not a reference to an element of availableStyli_: the list is
// cleared before the stylus is used.
void STYWacomStylusManager::completeConnectedStylus(const STYWacomStylusPtr& stylus) {
    cancelDuplicates(kWacomCompleteConnectedStylus, ns::Variant(std::static_pointer_cast<ns::Object>(stylus)));
    if (!stylus) return;
    removeAvailableStyli();
    if (auto kit = WacomManager::getManager()) kit->registerForNotifications(stylus);
    // From here pen() answers with the kit's selected device, so the stored one is dropped. Both
    // fields are set before the state change, so code reacting to it finds the stylus connected.
    stylus->setPen(nullptr);
    stylus->setIsConnected(true);
    stylus->changeStylusState(STYStylusStateConnectedStopped);
}

void STYWacomStylusManager::disconnectDevice(const WacomDevicePtr& device) {
    if (auto kit = WacomManager::getManager()) kit->deselectDevice(device);
}

// --- Disconnection ----------------------------------------------------------------------------------------

void STYWacomStylusManager::disconnectBrandStylus(const STYStylusPtr& stylus) {
    // The cast serves as a check that the stylus is one of ours. What gets deselected is the kit's
    // selected device, and the stylus keeps its state until the kit reports the disconnection.
    if (!std::dynamic_pointer_cast<STYWacomStylus>(stylus)) return;
    if (auto kit = WacomManager::getManager()) kit->deselectDevice(kit->getSelectedDevice());
}

void STYWacomStylusManager::deviceDisconnected(const WacomDevicePtr&) { schedule(kCompleteDeviceDisconnected); }

// The reported device is not passed on: the step acts on whichever Wacom stylus is current when it
// runs, and does nothing if there is none.
void STYWacomStylusManager::completeDeviceDisconnected() {
    cancelDuplicates(kCompleteDeviceDisconnected);
    auto stylus = currentWacomStylus();
    if (!stylus) return;
    stylus->setIsConnected(false);
    if (auto kit = WacomManager::getManager()) kit->deregisterForNotifications(stylus);
    stylus->changeStylusState(STYStylusStateDisconnected);
}
