#pragma once
// The Wacom kit over the desktop's pen tablet. The host reads the tablet's pen as stylus touches whose force
// is the pen's pressure, and reports the pen's proximity and barrel buttons (platform/bluetooth/pen_tablet.h).
// This kit offers the pen as one device: a pen that comes near while discovery runs is discovered, selecting
// it connects it, and a pen that goes away is disconnected. While it is connected, its barrel buttons are
// button events, and the touches the Wacom stylus hands to the kit's tracker become pressure events: each
// pen touch's force in the device's units, and 0 when the touch ends. With rejection on, the tracker takes
// the pen's touch (or, without one, the mouse pointer's) for the stylus's and every finger
// touch for a palm. Main thread only.

#include <memory>

#include "shared/stylus/Classes/wacom_kit.h"

// A new manager of the kit (tests make their own).
std::shared_ptr<WacomManager> makePenTabletWacomManager();
// Makes the kit's one manager for the life of the process and installs it as the Wacom kit.
void installPenTabletWacomKit();
