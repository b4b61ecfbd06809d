// The network state: what the reachability monitor reports, the re-check while offline and the rules that
// say whether a job may run.
#include "platform/foundation/value_object.h"
#include "sync/tse_sync_engine.h"

namespace tse {
namespace {

// Keeps the engine's work in line with the network. The reachability monitor's state is read by
// loadNetworkState, and setNetworkState then either aborts the running job or tries to start one.
// While the state is offline or unknown, a repeating timer, set here to 60 seconds, reads it
// again. Two rules compare the state with minimumNetworkState_, one for starting a job and one for
// aborting it.
constexpr double kNetworkStateRecheckInterval = 60.0;

void postRestriction() {
    ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineNetworkStateRestrictionNotification);
}

std::string stateName(int state) {
    switch (state) {
        case kTSENetworkStateOffline: return "offline";
        case kTSENetworkStateWifi: return "wifi";
        case kTSENetworkStateMobile: return "mobile";
        default: return "unknown";
    }
}

}  // namespace

void TSESyncEngine::loadNetworkState() {
    const int state = reachability_ ? int(reachability_->currentReachabilityStatus()) : kTSENetworkStateUnknown;
    setNetworkState(state);
    // The timer is needed only while there is no usable state. Both calls do nothing when the
    // timer is already as wanted, so each re-check may come through here.
    if (state == kTSENetworkStateOffline || state == kTSENetworkStateUnknown) {
        startNetworkStateTimer();
    } else {
        stopNetworkStateTimer();
    }
}

void TSESyncEngine::startNetworkStateTimer() {
    if (networkStateTimer_) return;
    logDebug("Network state timer started.");
    // The timer holds only a weak reference, so a repeating timer does not keep the engine alive.
    // The engine must be owned by a shared_ptr when this runs.
    std::weak_ptr<TSESyncEngine> weak = std::static_pointer_cast<TSESyncEngine>(shared_from_this());
    networkStateTimer_ = ns::Timer::scheduledTimer(kNetworkStateRecheckInterval, true, [weak](ns::Timer&) {
        if (auto self = weak.lock()) self->networkStateTimerHandler();
    });
}

void TSESyncEngine::stopNetworkStateTimer() {
    if (!networkStateTimer_) return;
    logDebug("Network state timer stopped.");
    networkStateTimer_->invalidate();
    networkStateTimer_.reset();
}

void TSESyncEngine::networkStateTimerHandler() {
    logDebug("Polling network state.");
    loadNetworkState();
}

void TSESyncEngine::networkStateChanged() {
    loadNetworkState();
    const int state = networkState_;
    ns::NSLog("Network state changed: %@", stateName(state));
    ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineNetworkStateChangedNotification,
                                                  ns::ValueObject::make(ns::Value(state)));
}

void TSESyncEngine::setNetworkState(int state) {
    networkState_ = state;
    // The state is stored even before initialization, but no job is touched until then.
    if (!isInitialized_) return;
    if (networkStateRequiresAborting()) {
        abort();
    } else {
        synchronize();
    }
}

bool TSESyncEngine::networkStateAllowsSynchronizing() {
    const int state = networkState_;
    bool allows = false;
    if (minimumNetworkState_ == kTSENetworkStateWifi) {
        allows = state == kTSENetworkStateWifi;
    } else if (minimumNetworkState_ == kTSENetworkStateMobile) {
        // An unknown state is allowed here, though the Wi-Fi rule above refuses it.
        allows = state != kTSENetworkStateOffline;
    } else {
        ns::NSLog("ERROR: invalid minimum network state");
    }
    if (!allows) postRestriction();
    return allows;
}

bool TSESyncEngine::networkStateRequiresAborting() {
    // Starts from true, so an invalid minimum aborts, just as it refuses a start above.
    const int state = networkState_;
    bool mustAbort = true;
    if (minimumNetworkState_ == kTSENetworkStateMobile) {
        // With a mobile minimum a running job is left alone even when offline, while no new one
        // may start.
        mustAbort = false;
    } else if (minimumNetworkState_ == kTSENetworkStateWifi) {
        mustAbort = state != kTSENetworkStateWifi;
    } else {
        ns::NSLog("ERROR: invalid minimum network state");
    }
    // Posted only if a job is actually cut short.
    if (mustAbort && isSynchronizing_) postRestriction();
    return mustAbort;
}

}  // namespace tse
