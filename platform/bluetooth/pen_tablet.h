#pragma once
// Whether the host has a pen tablet. The desktop host reports it when it finds one (at start-up or at
// the first tablet event); the desktop's answers to the stylus layer's device questions follow it: with a
// tablet, the hardware model is one the stylus layer accepts and Bluetooth reads powered on.

namespace cb {

bool isPenTabletPresent();
// Safe from any thread. A change tells every live central manager (central_manager.h).
void setPenTabletPresent(bool present);

}  // namespace cb
