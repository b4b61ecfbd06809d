/*
 * Keeps a list of pens and moves one of them, the stylus manager's current pressure stylus,
 * through connecting, connected and disconnected. Kit callbacks enter through the pogoManager
 * methods, which first match the reported pen to the current stylus or to a list entry by
 * comparing peripherals. Work that should not run inside a callback is queued by name on the main
 * run loop and comes back through the selectors registered in the constructor. Scanning creates
 * the kit manager; shutdown releases it only once the current stylus has no pen, and otherwise
 * keeps looking again.
 */
#include "shared/stylus/Classes/sty_pogo_stylus_manager.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"
#include "shared/stylus/Classes/sty_stylus_brand_manager_classes.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {
const char* const kCheckAvailableStyli = "checkAvailableStyli";
const char* const kPogoCompleteConnectedStylus = "completeConnectedStylus:";
const char* const kDisconnectPen = "disconnectPen:";
const char* const kCompleteStylusDisconnect = "completeStylusDisconnect";
const char* const kShutdownPogoSDK = "shutdownPogoSDK";

// The kit's pressure response setting Dorvo draws with.
constexpr int kPressureResponse = 1;
// How often a shutdown waiting for the connected pen to go looks again.
constexpr double kPogoShutdownRetryDelay = 1.0;

// The stylus manager's current pressure stylus when it is of brand 1; a missing stylus counts as brand 0.
STYPogoStylusPtr currentPogoStylus() {
    auto current = STYStylusManager::instance()->currentPressureStylus();
    if (!current || current->brand() != STYStylusBrandPogo) return nullptr;
    // The brand number alone does not prove the type, so the cast may still give null, which
    // callers treat as no Pogo stylus.
    return std::dynamic_pointer_cast<STYPogoStylus>(current);
}
}  // namespace

void STYPogoStylusManager::registerBrandClass() {
    STYStylusBrandManagerClasses::registerClass(
        STYStylusBrandPogo, {&STYPogoStylusManager::isSupported, [] { return std::make_shared<STYPogoStylusManager>(); }});
}

bool STYPogoStylusManager::isSupported() { return STYStylusManager::isBluetoothLEiPad(); }

STYPogoStylusManager::STYPogoStylusManager() {
    // Delayed performs find their method by these names, so a step that is scheduled but not
    // registered here has nothing to run. The steps that take an argument unpack it from the
    // variant to the type they need.
    registerSelector(kCheckAvailableStyli, [this] { checkAvailableStyli(); });
    registerSelector(kPogoCompleteConnectedStylus,
                     [this](const ns::Variant& stylus) { completeConnectedStylus(stylus.objectAs<STYPogoStylus>()); });
    registerSelector(kDisconnectPen, [this](const ns::Variant& pen) { disconnectPen(pen.objectAs<T1PogoPen>()); });
    registerSelector(kCompleteStylusDisconnect, [this] { completeStylusDisconnect(); });
    registerSelector(kShutdownPogoSDK, [this] { shutdownPogoSDK(); });
}

STYPogoStylusManager::~STYPogoStylusManager() = default;

std::shared_ptr<STYPogoStylusManager> STYPogoStylusManager::sharedSelf() {
    // This needs an owning shared pointer to exist already, so nothing that calls it, such as
    // initPogoSDK or schedule, may run in the constructor.
    return std::static_pointer_cast<STYPogoStylusManager>(shared_from_this());
}

void STYPogoStylusManager::schedule(const char* step, const ns::Variant& argument) {
    // A delay of 0 still waits for a later run-loop turn, so the caller, often a kit callback,
    // returns before the step runs.
    ns::RunLoop::main().performAfterDelay(sharedSelf(), step, argument, 0.0);
}

STYStylusPtr STYPogoStylusManager::availableStylusAtIndex(int index) const {
    // The index is checked while it is still signed; a negative one would turn into a huge size_t
    // in the cast below.
    if (index < 0 || index >= availableStyliCount()) return nullptr;
    return availablePogoStyli_[static_cast<std::size_t>(index)];
}

// --- The kit ----------------------------------------------------------------------------------------------

void STYPogoStylusManager::initPogoSDK() {
    // Every scan start comes through here, so a kit manager that already exists is kept along with
    // its connections.
    if (stylusControl_) return;
    stylusControl_ = T1PogoManager::pogoManagerWithDelegate(std::static_pointer_cast<T1PogoDelegate>(sharedSelf()));
    if (!stylusControl_) return;
    stylusControl_->setEnablePenInputOverNetworkIfIncompatiblePad(false);
    // This has to follow the assignment of stylusControl_, because registerView does nothing
    // without it.
    registerView();
}

void STYPogoStylusManager::shutdownPogoSDK() {
    auto self = sharedSelf();
    // Drops a retry that is still queued, so a direct call during the wait leaves at most one
    // retry pending.
    ns::RunLoop::main().cancelPreviousPerformRequests(self, kShutdownPogoSDK);
    if (!stylusControl_) return;
    if (auto current = currentPogoStylus(); current && current->pen()) {
        // Releasing the kit under a connected pen would leave the pen connected with nobody listening.
        ns::RunLoop::main().performAfterDelay(self, kShutdownPogoSDK, kPogoShutdownRetryDelay);
        return;
    }
    // The view must be deregistered while stylusControl_ is still set; after the reset
    // unregisterView would do nothing.
    unregisterView();
    stylusControl_.reset();
    // The entries belong to the kit just released, so a later scan starts from an empty list.
    clearStyliCache();
}

void STYPogoStylusManager::disableStylusSupport() {
    // The flag is cleared first because the shutdown may have to wait for a pen;
    // completeStylusDisconnect reads it to try the shutdown again as soon as that pen is gone.
    isEnabled_ = false;
    shutdownPogoSDK();
}

void STYPogoStylusManager::registerView() {
    auto view = STYStylusManager::instance()->registeredView();
    // Either side may come first: with no view or no kit this does nothing, and initPogoSDK calls
    // it again once the kit exists.
    if (view && stylusControl_) stylusControl_->registerView(view);
}

void STYPogoStylusManager::unregisterView() {
    auto view = STYStylusManager::instance()->registeredView();
    if (view && stylusControl_) stylusControl_->deregisterView(view);
}

// --- The list ---------------------------------------------------------------------------------------------

void STYPogoStylusManager::startScanningForAvailableStyli() {
    initPogoSDK();
    canScanForStyli_ = true;
    auto self = sharedSelf();
    // Cancelling the queued check first means several scan starts in one turn lead to a single
    // announcement.
    ns::RunLoop::main().cancelPreviousPerformRequests(self, kCheckAvailableStyli);
    schedule(kCheckAvailableStyli);
}

void STYPogoStylusManager::announceListChange() {
    // The list is kept up to date even when scanning is off; only the announcement is held back.
    if (!canScanForStyli_) return;
    if (auto d = delegate()) d->availableStyliChangedForBrand(brand());
}

void STYPogoStylusManager::checkAvailableStyli() {
    // Pens found while scanning was off were added without notice, so a new scan announces them
    // here. An empty list has nothing to tell.
    if (!availablePogoStyli_.empty()) announceListChange();
}

void STYPogoStylusManager::clearStyliCache() {
    availablePogoStyli_.clear();
    announceListChange();
}

STYPogoStylusPtr STYPogoStylusManager::availableStylusForPeripheral(
    const std::shared_ptr<T1Peripheral>& peripheral) const {
    // Without this test a null argument would match an entry whose weak peripheral has expired,
    // since both sides would be null.
    if (!peripheral) return nullptr;
    for (const auto& stylus : availablePogoStyli_)
        if (stylus->peripheral() == peripheral) return stylus;
    return nullptr;
}

void STYPogoStylusManager::addDiscoveredPeripheral(const std::shared_ptr<T1Peripheral>& peripheral,
                                                   const std::shared_ptr<T1PogoPen>& pen) {
    if (!peripheral) return;
    // One peripheral has at most one entry. A repeated discovery without a pen changes nothing,
    // while a connection report adds its pen to the entry that discovery made.
    if (auto entry = availableStylusForPeripheral(peripheral)) {
        if (!pen) return;
        entry->setPen(pen);
    } else {
        availablePogoStyli_.push_back(std::make_shared<STYPogoStylus>(peripheral, pen, stylusControl_));
        // Set once, when the peripheral first enters the list; a pen that is removed and found
        // again gets a new entry and passes here again.
        if (stylusControl_) stylusControl_->setEnableAutoconnectForPeripheral(true, peripheral);
    }
    announceListChange();
}

void STYPogoStylusManager::removeDisconnectedStylus(const STYPogoStylusPtr& stylus) {
    // Erasing a stylus that is not in the list leaves the list as it was, but the change is
    // announced all the same.
    std::erase(availablePogoStyli_, stylus);
    announceListChange();
}

// --- Connection -------------------------------------------------------------------------------------------

void STYPogoStylusManager::startConnectingToAvailableStylus(const STYStylusPtr& stylus,
                                                            std::weak_ptr<STYStylusDelegate> delegate) {
    // A stylus of another class, or a null one, gives null here and is ignored.
    auto pogo = std::dynamic_pointer_cast<STYPogoStylus>(stylus);
    if (!pogo) return;
    // The delegate goes in before the state change, so it also hears about the connecting state.
    pogo->setDelegate(std::move(delegate));
    pogo->changeStylusState(STYStylusStateConnecting);
    // A pen object already at hand means the kit needs no connect request, so only the completion
    // is queued. Otherwise the kit is asked to connect, and pogoManagerDidConnectPen completes the
    // connection when the pen arrives.
    if (pogo->pen()) {
        schedule(kPogoCompleteConnectedStylus, ns::Variant(pogo));
    } else if (stylusControl_) {
        if (auto peripheral = pogo->peripheral()) stylusControl_->connectPeripheral(peripheral);
    }
}

void STYPogoStylusManager::completeConnectedStylus(const STYPogoStylusPtr& stylus) {
    if (!stylus) return;
    // The stylus is connected but stopped at this point; it becomes active only when start is
    // called on it.
    stylus->changeStylusState(STYStylusStateConnectedStopped);
    if (stylusControl_) stylusControl_->setPressureResponseForPen(kPressureResponse, stylus->pen());
    // The loop walks a copy, so the list may change meanwhile without breaking the iteration.
    const auto entries = availablePogoStyli_;
    for (const auto& other : entries) {
        if (other == stylus) continue;
        // Entries without a pen are not connected and need no disconnection. The others each get
        // their own queued step, so that the kit is not called from within this loop.
        if (auto pen = other->pen()) schedule(kDisconnectPen, ns::Variant(pen));
    }
}

STYPogoStylusPtr STYPogoStylusManager::getStylusObjectForPenIfConnected(const std::shared_ptr<T1PogoPen>& pen) const {
    auto current = currentPogoStylus();
    if (!current || !pen) return nullptr;
    auto peripheral = current->peripheral();
    // Peripherals are compared rather than pens, so a new pen object for the same peripheral still
    // finds its stylus. A null peripheral matches nothing.
    return peripheral && peripheral == pen->peripheral() ? current : nullptr;
}

// Only the current stylus's own pen: a second pen the kit connects meanwhile (to be sent away) must not take
// the place of the pen the stylus is connected with.
void STYPogoStylusManager::pogoManagerWillConnectPen(T1PogoManager&, const std::shared_ptr<T1PogoPen>& pen) {
    auto current = currentPogoStylus();
    if (current && pen && current->peripheral() && current->peripheral() == pen->peripheral()) current->setPen(pen);
}

void STYPogoStylusManager::pogoManagerDidConnectPen(T1PogoManager&, const std::shared_ptr<T1PogoPen>& pen) {
    if (!pen) return;
    auto current = STYStylusManager::instance()->currentPressureStylus();
    // There are three outcomes. If the current stylus is connecting and owns this peripheral, the
    // connection is completed at once. If the current stylus, of whatever brand, is in any other
    // state but disconnected, or the peripheral is not its own, the new pen is sent away. With no
    // current stylus, or a disconnected one, the pen joins the list for the user to choose.
    if (current && current->stylusState() != STYStylusStateDisconnected) {
        auto pogo = currentPogoStylus();
        if (pogo && pogo->stylusState() == STYStylusStateConnecting && pogo->peripheral() &&
            pogo->peripheral() == pen->peripheral()) {
            // The pen must be stored before the completion, which reads it back to set the
            // pressure response.
            pogo->setPen(pen);
            completeConnectedStylus(pogo);
        } else {
            schedule(kDisconnectPen, ns::Variant(pen));
        }
        return;
    }
    addDiscoveredPeripheral(pen->peripheral(), pen);
}

// --- Disconnection ----------------------------------------------------------------------------------------

void STYPogoStylusManager::disconnectBrandStylus(const STYStylusPtr& stylus) {
    auto pogo = std::dynamic_pointer_cast<STYPogoStylus>(stylus);
    // The state is not changed here. It stays as it is until the kit reports the disconnection and
    // completeStylusDisconnect runs, so a second call before then simply asks the kit again.
    if (!pogo || pogo->stylusState() == STYStylusStateDisconnected) return;
    if (stylusControl_) {
        if (auto peripheral = pogo->peripheral()) stylusControl_->disconnectPeripheral(peripheral);
    }
    // With the radio off the kit never reports the disconnection.
    if (STYStylusManager::instance()->bluetoothState() == cb::CentralManagerStatePoweredOff) stylusDisconnected();
}

void STYPogoStylusManager::disconnectPen(const std::shared_ptr<T1PogoPen>& pen) {
    // A pen may have been queued more than once; this removes the remaining requests for the same
    // pen and leaves those for other pens.
    ns::RunLoop::main().cancelPreviousPerformRequests(sharedSelf(), kDisconnectPen, ns::Variant(pen));
    if (!pen || !stylusControl_) return;
    if (auto peripheral = pen->peripheral()) stylusControl_->disconnectPeripheral(peripheral);
}

void STYPogoStylusManager::pogoManagerDidDisconnectPen(T1PogoManager&, const std::shared_ptr<T1PogoPen>& pen) {
    if (!pen) return;
    // Losing the current stylus's pen takes the full deferred path with its state change. Any
    // other pen only loses its list entry, and that happens at once.
    if (getStylusObjectForPenIfConnected(pen)) {
        stylusDisconnected();
        return;
    }
    if (auto entry = availableStylusForPeripheral(pen->peripheral())) {
        entry->setPen(nullptr);
        removeDisconnectedStylus(entry);
    }
}

void STYPogoStylusManager::stylusDisconnected() { schedule(kCompleteStylusDisconnect); }

void STYPogoStylusManager::completeStylusDisconnect() {
    // The radio-off path and the kit's own report can both queue this step; whichever runs first
    // removes the other.
    ns::RunLoop::main().cancelPreviousPerformRequests(sharedSelf(), kCompleteStylusDisconnect);
    auto stylus = currentPogoStylus();
    if (!stylus) return;
    stylus->changeStylusState(STYStylusStateDisconnected);
    // The pen has to go before the shutdown below, which would otherwise see it on the current
    // stylus and wait for another retry.
    stylus->setPen(nullptr);
    removeDisconnectedStylus(stylus);
    // This finishes a shutdown that disableStylusSupport had to put off because of the connected
    // pen.
    if (!isEnabled_) shutdownPogoSDK();
}

// --- Pen reports ------------------------------------------------------------------------------------------

void STYPogoStylusManager::pogoManagerDidDiscoverPeripheral(T1PogoManager&,
                                                            const std::shared_ptr<T1Peripheral>& peripheral) {
    // A discovered pen is not connected yet, so it is listed without a pen object;
    // pogoManagerDidConnectPen supplies that later.
    addDiscoveredPeripheral(peripheral, nullptr);
}

void STYPogoStylusManager::pogoManagerDidUpdatePeripheral(T1PogoManager&,
                                                          const std::shared_ptr<T1Peripheral>& peripheral) {
    auto entry = availableStylusForPeripheral(peripheral);
    // Updates for peripherals outside the list are dropped. A null peripheral also ends here, so
    // the calls below can use it.
    if (!entry) return;
    // Both setters compare with the stored value first, so an update that repeats the name or
    // level causes no change notice.
    entry->setName(peripheral->productName());
    entry->setBatteryLevel(peripheral->batteryLevel());
}

// Every Pogo button is button 1: the kit's event does not say which was pressed.
void STYPogoStylusManager::pogoManagerDidDetectButtonDownForPen(T1PogoManager&, const T1PogoEvent&,
                                                                const std::shared_ptr<T1PogoPen>& pen) {
    if (auto stylus = getStylusObjectForPenIfConnected(pen)) stylus->changeStylusButtonPressed(1, true);
}

void STYPogoStylusManager::pogoManagerDidDetectButtonUpForPen(T1PogoManager&, const T1PogoEvent&,
                                                              const std::shared_ptr<T1PogoPen>& pen) {
    if (auto stylus = getStylusObjectForPenIfConnected(pen)) stylus->changeStylusButtonPressed(1, false);
}

void STYPogoStylusManager::pogoManagerDidChangePressureForPen(T1PogoManager&, const T1PogoEvent& event,
                                                              const std::shared_ptr<T1PogoPen>& pen) {
    auto stylus = getStylusObjectForPenIfConnected(pen);
    if (!stylus) return;
    // The kit's value is stored unscaled in both fields; clipping and scaling to 0..1 wait until
    // the filtered pressure is asked for.
    stylus->setPressure(event.pressure);
    stylus->setRawPressure(event.pressure);
}

void STYPogoStylusManager::pogoManagerDidDetectTipDownForPen(T1PogoManager&, const T1PogoEvent&,
                                                             const std::shared_ptr<T1PogoPen>& pen) {
    auto stylus = getStylusObjectForPenIfConnected(pen);
    // A repeated tip-down report is ignored, so the delegate is told once per press.
    if (stylus && !stylus->isApplyingPressure()) stylus->changeIsApplyingPressure(true);
}

void STYPogoStylusManager::pogoManagerDidDetectTipUpForPen(T1PogoManager&, const T1PogoEvent&,
                                                           const std::shared_ptr<T1PogoPen>& pen) {
    auto stylus = getStylusObjectForPenIfConnected(pen);
    if (!stylus) return;
    if (stylus->isApplyingPressure()) stylus->changeIsApplyingPressure(false);
    // The pressure is cleared even if no tip-down was seen, so the last value of one stroke cannot
    // leak into the next.
    stylus->setRawPressure(0.0f);
    stylus->setPressure(0.0f);
}

void STYPogoStylusManager::pogoManagerDidChangeTouchTypeForPen(T1PogoManager&, const T1PogoEvent& event,
                                                               const std::shared_ptr<T1PogoPen>& pen) {
    auto stylus = getStylusObjectForPenIfConnected(pen);
    // Reports that repeat the type are skipped, so the counter grows by exactly one for each real
    // change.
    if (stylus && event.touchType != event.previousTouchType)
        stylus->setTouchTypeChangedCounter(stylus->touchTypeChangedCounter() + 1);
}
