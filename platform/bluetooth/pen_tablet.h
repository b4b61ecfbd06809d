#pragma once
// Whether the host has a pen tablet. The desktop host reports it when it finds one (at start-up or at
// the first tablet event); the desktop's answers to the stylus layer's device questions follow it: with a
// tablet, the hardware model is one the stylus layer accepts and Bluetooth reads powered on.
//
// The host also reports the tablet's pen coming into and leaving proximity and its barrel buttons (the
// tip is a touch, whose force is the pen's pressure). Listeners hear these on the main thread.

#include <functional>

#include "platform/foundation/observer_token.h"

namespace cb {

bool isPenTabletPresent();
// Safe from any thread. A change tells every live central manager (central_manager.h).
void setPenTabletPresent(bool present);

enum class PenTabletEventKind { EnterProximity, LeaveProximity, ButtonDown, ButtonUp };

struct PenTabletEvent {
    PenTabletEventKind kind = PenTabletEventKind::EnterProximity;
    // Barrel buttons from 1; 0 for proximity.
    int button = 0;
};

// Main thread. The listener is called for every report until the token is dropped.
ns::ObserverToken addPenTabletListener(std::function<void(const PenTabletEvent&)> listener);
// The host's report (main thread): proximity is kept, and every listener is told. Entering proximity also
// reports the tablet present.
void reportPenTabletEvent(const PenTabletEvent& event);
bool isPenInProximity();

}  // namespace cb
