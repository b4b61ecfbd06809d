// The connection policy: which stylus is wanted, which discovered stylus to connect and when, and how the
// manager follows the connection's states.

#include <algorithm>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/animation.h"
#include "shared/stylus/Classes/sty_stylus_brand_manager_classes.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {

const char* const kConnectToMostDesirableStyli = "connectToMostDesirableStyli";
const char* const kCancelConnectingStylus = "cancelConnectingStylus";

// Reconnection delays, in seconds. A stylus the user draws with often is connected sooner.
constexpr int kPressesForNoPreferenceDelay = 30;
// Scaled by the presses still short of 30: a stylus with 0 presses waits 3 seconds, one with 15
// waits 1.5, and one with 30 or more does not wait.
constexpr double kPreferenceDelay = 3.0;
// One cancelled attempt adds 5 seconds and two add 10; from four on the addition stays at 20.
constexpr double kBackOffPerCancelledAttempt = 5.0;
constexpr double kLongestBackOff = 20.0;
constexpr double kDistanceDelay = 2.0;
constexpr int kPressesLostOnDisconnection = 5;

}  // namespace

void STYStylusManager::registerConnectionSelectors() {
    registerSelector(kConnectToMostDesirableStyli, [this] { connectToMostDesirableStyli(); });
    registerSelector(kCancelConnectingStylus, [this] { cancelConnectingStylus(); });
}

// Brands that already have a manager are skipped, so a repeated call creates only what is missing.
// The result holds just the new managers, which lets joinNewlySupportedBrands bring those up
// without starting the others a second time.
std::vector<STYStylusBrandManagerPtr> STYStylusManager::initiateBrandManagers() {
    std::vector<STYStylusBrandManagerPtr> created;
    for (int brand : {STYStylusBrandPogo, STYStylusBrandWacom, STYStylusBrandJot}) {
        if (stylusBrandManagers_.count(brand)) continue;
        auto brandClass = STYStylusBrandManagerClasses::classForBrand(brand);
        if (!brandClass || !brandClass->isSupported || !brandClass->isSupported() || !brandClass->make) continue;
        auto manager = brandClass->make();
        if (!manager) continue;
        // The delegate is set before the manager enters the map, from where the rest of the class
        // can reach it.
        manager->setDelegate(sharedSelf());
        stylusBrandManagers_[brand] = manager;
        created.push_back(std::move(manager));
    }
    return created;
}

// A desktop supports a brand only once its pen tablet shows up, which it reports as the radio powering on;
// the brand's manager is created then, and joins what the others are already doing.
void STYStylusManager::joinNewlySupportedBrands() {
    const auto created = initiateBrandManagers();
    if (desiredStylusState_ != STYStylusStateConnectedActive) return;
    for (const auto& manager : created) {
        manager->enableStylusSupport();
        if (isScanningForAvailableStyli_) manager->startScanningForAvailableStyli();
    }
}

// --- Desired state ---------------------------------------------------------------------------------------

void STYStylusManager::changeDesiredStylusState(int state) {
    // With Bluetooth powered off, every request becomes a disconnection, whatever state was asked
    // for.
    if (bluetoothManager_ && bluetoothManager_->state() == cb::CentralManagerStatePoweredOff)
        state = STYStylusStateDisconnected;
    if (state == desiredStylusState_) return;
    // Support is switched on before the move below, which may start scanning. On the way down the
    // order is reversed: scanning stops and the stylus is disconnected first, and support is
    // switched off last.
    if (state == STYStylusStateConnectedActive)
        forEachBrandManager([](STYStylusBrandManager& manager) { manager.enableStylusSupport(); });
    desiredStylusState_ = state;
    movePressureStylusToDesiredState();
    if (state == STYStylusStateDisconnected)
        forEachBrandManager([](STYStylusBrandManager& manager) { manager.disableStylusSupport(); });
}

void STYStylusManager::movePressureStylusToDesiredState() {
    // While suspended, only a disconnection is carried out; other wishes stay recorded in
    // desiredStylusState_.
    if (isSuspended_ && desiredStylusState_ != STYStylusStateDisconnected) return;
    if (desiredStylusState_ == STYStylusStateConnectedActive) {
        // Each state needs a different step towards active: scan when there is no connection,
        // start a stopped stylus, and end the scan once one is active. stylusStateChanged calls
        // this again after each change, so the steps follow one another.
        switch (pressureStylusState_) {
            case STYStylusStateDisconnected: startScanningForAvailableStyli(); break;
            case STYStylusStateConnectedStopped:
                if (currentPressureStylus_) currentPressureStylus_->start();
                break;
            case STYStylusStateConnectedActive: stopScanningForAvailableStyli(); break;
            default: break;  // pairing or connecting: the kit is at work
        }
        return;
    }
    // Any desired state other than active ends here, with scanning stopped and a disconnection
    // asked for.
    stopScanningForAvailableStyli();
    if (pressureStylusState_ != STYStylusStateDisconnected) disconnectPressureStylus();
}

void STYStylusManager::startScanningForAvailableStyli() {
    // The flag keeps starts and stops paired, so a repeated call does not reach the brand
    // managers.
    if (isScanningForAvailableStyli_) return;
    forEachBrandManager([](STYStylusBrandManager& manager) { manager.startScanningForAvailableStyli(); });
    setIsScanningForAvailableStyli(true);
}

void STYStylusManager::stopScanningForAvailableStyli() {
    if (!isScanningForAvailableStyli_) return;
    forEachBrandManager([](STYStylusBrandManager& manager) { manager.stopScanningForAvailableStyli(); });
    setIsScanningForAvailableStyli(false);
}

// --- The list of available styli -------------------------------------------------------------------------

int STYStylusManager::availableStyliCount() const {
    int count = 0;
    // A negative count from a brand is taken as 0, here and in availableStylusAtIndex, so that the
    // total and the indexes agree.
    for (const auto& [brand, manager] : stylusBrandManagers_) count += std::max(0, manager->availableStyliCount());
    return count;
}

// Treats the brands' lists as one, in map order. With counts of 2 and 3, index 3 passes the first
// brand, leaves before at 2 and becomes index 1 of the second. An index outside the total gives
// null.
STYStylusPtr STYStylusManager::availableStylusAtIndex(int index) const {
    if (index < 0) return nullptr;
    int before = 0;
    for (const auto& [brand, manager] : stylusBrandManagers_) {
        const int count = std::max(0, manager->availableStyliCount());
        if (index < before + count) return manager->availableStylusAtIndex(index - before);
        before += count;
    }
    return nullptr;
}

void STYStylusManager::availableStyliChangedForBrand(int) { connectToMostDesirableStyli(); }

// --- Choosing and connecting -----------------------------------------------------------------------------

void STYStylusManager::connectToMostDesirableStyli() {
    auto self = sharedSelf();
    // A look made now replaces the one that was scheduled, so at most one waits.
    ns::RunLoop::main().cancelPreviousPerformRequests(self, kConnectToMostDesirableStyli);
    if (desiredStylusState_ == STYStylusStateDisconnected) return;
    // A stylus that is pairing, connecting or connected is not given up for a better one.
    if (currentPressureStylus_ && currentPressureStylus_->stylusState() != STYStylusStateDisconnected) return;

    const double now = ca::mediaTime();
    STYStylusPtr best;
    for (int i = 0; i < availableStyliCount(); ++i) {
        auto stylus = availableStylusAtIndex(i);
        if (!stylus || !stylus->canConnect()) continue;
        // Every candidate's waiting time is brought up to date, including those that lose the
        // comparison, so their waits run in parallel.
        determineRecheckTimestamp(*stylus, now);
        // The first stylus that can connect is the starting choice. One in range beats one out of
        // range, and between two in range the higher press count wins; a tie keeps the earlier
        // one.
        if (!best) {
            best = stylus;
        } else if (!stylus->isInRange()) {
            continue;
        } else if (!best->isInRange()) {
            best = stylus;
        } else if (pressCountForStylus(*stylus) > pressCountForStylus(*best)) {
            best = stylus;
        }
    }
    // Written only after the loop, because determineRecheckTimestamp compares against the time of
    // the previous look.
    lastChoiceTimestamp_ = now;
    if (!best) return;
    // Only the best stylus is considered. If it must still wait, a lesser one whose wait is over
    // is not tried instead; the whole choice is made again when the wait ends.
    const double wait = best->recheckTimestamp() - now;
    if (wait <= 0) {
        startConnectingToAvailableStylus(best);
    } else {
        ns::RunLoop::main().performAfterDelay(self, kConnectToMostDesirableStyli, wait);
    }
}

// Stores in the stylus the time from which it may be connected. A timestamp of 0 means that no
// wait has been worked out for it yet.
void STYStylusManager::determineRecheckTimestamp(STYStylus& stylus, double now) const {
    if (stylus.isConnectedOrPairing()) {
        stylus.setRecheckTimestamp(now);
        return;
    }
    // A wait that is still running is left as it is; otherwise each look would push its end
    // further away.
    if (stylus.recheckTimestamp() > now) return;
    // A wait that ended since the last look is over: the stylus may connect now. Computing a fresh wait here
    // would add the back-off and distance delays again at every look, and the stylus would never be tried.
    if (stylus.recheckTimestamp() != 0.0 && stylus.recheckTimestamp() > lastChoiceTimestamp_) return;

    double delay = 0;
    const int presses = pressCountForStylus(stylus);
    // The preference delay applies only the first time. A new stylus with 10 presses waits 20/30
    // of 3 seconds, which is 2; with no presses and out of range it waits 3 + 2 = 5. After one
    // cancelled attempt, still out of range, it waits 5 + 2 = 7.
    if (stylus.recheckTimestamp() == 0.0 && presses < kPressesForNoPreferenceDelay) {
        const float share = static_cast<float>(kPressesForNoPreferenceDelay - presses) /
                            static_cast<float>(kPressesForNoPreferenceDelay);
        delay += static_cast<double>(share) * kPreferenceDelay;
    }
    const int cancelled = stylus.connectionCancelCount();
    if (cancelled >= 1) delay += std::min(kBackOffPerCancelledAttempt * cancelled, kLongestBackOff);
    if (!connectToDistantStyli_ && !stylus.isInRange()) delay += kDistanceDelay;
    stylus.setRecheckTimestamp(now + delay);
}

void STYStylusManager::startConnectingToAvailableStylus(const STYStylusPtr& stylus) {
    auto it = stylusBrandManagers_.find(stylus->brand());
    // A stylus whose brand has no manager cannot be connected, and the current one is then left
    // alone.
    if (it == stylusBrandManagers_.end()) return;
    auto brandManager = it->second;
    if (currentPressureStylus_) disconnectPressureStylus();
    auto self = sharedSelf();
    brandManager->startConnectingToAvailableStylus(stylus, self);
    setCurrentPressureStylus(stylus);
    // Limits how long connecting may take. stylusStateChanged withdraws this request as soon as a
    // state other than connecting is reported.
    ns::RunLoop::main().performAfterDelay(self, kCancelConnectingStylus, kConnectionTimeout);
}

void STYStylusManager::cancelConnectingStylus() {
    ns::RunLoop::main().cancelPreviousPerformRequests(sharedSelf(), kCancelConnectingStylus);
    if (!currentPressureStylus_) return;
    // Pairing waits for the user and is never timed out. The kit is not asked to give up: the stylus is
    // only marked disconnected, which lets the manager move on.
    if (pressureStylusState_ != STYStylusStateConnecting) return;
    // stylusStateChanged clears currentPressureStylus_ on a disconnection, so a local reference
    // carries the stylus through to the count. The higher count lengthens the wait before the next
    // attempt.
    auto stylus = currentPressureStylus_;
    stylus->changeStylusState(STYStylusStateDisconnected);
    stylus->setConnectionCancelCount(stylus->connectionCancelCount() + 1);
}

// Only asks the brand's manager to disconnect. The manager's own fields change when
// stylusStateChanged hears of the disconnection.
void STYStylusManager::disconnectPressureStylus() {
    if (!currentPressureStylus_) return;
    auto stylus = currentPressureStylus_;
    auto it = stylusBrandManagers_.find(stylus->brand());
    if (it == stylusBrandManagers_.end()) return;
    auto brandManager = it->second;
    brandManager->disconnectBrandStylus(stylus);
}

// --- Following the connection ----------------------------------------------------------------------------

void STYStylusManager::stylusStateChanged(int state) {
    auto keepAlive = sharedSelf();
    if (state != STYStylusStateConnecting)
        ns::RunLoop::main().cancelPreviousPerformRequests(keepAlive, kCancelConnectingStylus);

    // The active stylus is the pressure stylus only while that is connected and active; at all
    // other times it is the finger stylus. Becoming active also clears the back-off from earlier
    // failed attempts.
    if (currentPressureStylus_ && currentPressureStylus_->stylusState() == STYStylusStateConnectedActive) {
        if (activeStylus_ != currentPressureStylus_) setActiveStylus(currentPressureStylus_);
        currentPressureStylus_->setConnectionCancelCount(0);
    } else if (activeStylus_ != fingerStylus_) {
        setActiveStylus(fingerStylus_);
    }

    if (state != STYStylusStateDisconnected) {
        setPressureStylusState(state);
    } else {
        // Tested before pressureStylusState_ is overwritten below, so only the loss of an active
        // connection costs presses, not a failed attempt. A stylus with 12 presses drops to 7, one
        // with 3 to 0. A disconnection during suspension costs nothing.
        if (pressureStylusState_ == STYStylusStateConnectedActive && currentPressureStylus_ && !isSuspended_) {
            setPressCountForStylus(*currentPressureStylus_,
                                   std::max(pressCountForStylus(*currentPressureStylus_) - kPressesLostOnDisconnection, 0));
        }
        setPressureStylusState(STYStylusStateDisconnected);
        setCurrentPressureStylus(nullptr);
    }
    // Carries on towards the desired state: if active is still wanted, a lost connection starts
    // scanning again and a completed one stops it.
    movePressureStylusToDesiredState();
}

// --- Press counts ----------------------------------------------------------------------------------------

int STYStylusManager::pressCountForStylus(const STYStylus& stylus) const {
    const std::string uuid = stylus.UUID();
    if (uuid.empty()) return 0;
    auto it = stylusPressCountData_.find(uuid);
    if (it == stylusPressCountData_.end()) return 0;
    // Saved counts come from outside; whatever they hold, a count stays within 0..60.
    return static_cast<int>(std::clamp<std::int64_t>(it->second.integerValue(0), 0, kMaximumPressCount));
}

void STYStylusManager::setPressCountForStylus(const STYStylus& stylus, int count) {
    const std::string uuid = stylus.UUID();
    // Without a UUID there is no key to store under, so such a stylus keeps a count of 0. The
    // limits are applied by the callers and again on reading, not here.
    if (uuid.empty()) return;
    stylusPressCountData_[uuid] = ns::Value(count);
}
