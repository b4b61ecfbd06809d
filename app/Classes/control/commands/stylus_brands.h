#pragma once
// The pressure styluses this build knows, made known to the stylus layer at start-up.

// Installs the desktop's pen tablet as Wacom's kit and registers the Pogo, Wacom and Jot brand classes, in
// brand order, before the stylus manager is initiated. Pogo and Jot have no kit on the desktop, so their
// adapters find no pens.
void installStylusBrands();

// The desktop has no stylus menu in which the user could switch the connection on, so a pen tablet does:
// at once when the host already reports one, otherwise when its pen is first seen in this run. Without a
// tablet the switch keeps its default. Call once the stylus manager is initiated.
void connectPenTabletWithoutMenu();
// Stops waiting for a pen (tests).
void stopWaitingForPenTabletForTesting();
