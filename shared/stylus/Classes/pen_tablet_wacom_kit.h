#pragma once
// The Wacom kit over the desktop's pen tablet. The host reads the tablet's pen as stylus touches whose force
// is the pen's pressure; this kit offers that pen as one device, found by discovery while the host reports a
// tablet, connected by selecting it and disconnected by deselecting it. While it is connected, the touches
// the Wacom stylus hands to the kit's tracker become the device's stylus events: each stylus touch's force,
// in the device's units, as a pressure event, and a pressure of 0 when the touch ends. With rejection on,
// the tracker takes the pen's touch for the stylus's and every finger touch for a palm.
//
// The host does not pass on the pen's proximity or its barrel buttons, so the device stays listed while a
// tablet is present and sends no button events. Main thread only.

#include <memory>

#include "shared/stylus/Classes/wacom_kit.h"

// A new manager of the kit (tests make their own).
std::shared_ptr<WacomManager> makePenTabletWacomManager();
// Makes the kit's one manager for the life of the process and installs it as the Wacom kit.
void installPenTabletWacomKit();
