#pragma once
// One-step flags of the application shell: the upsell page seen, what's new shown for this version, and
// whether the organizer's settings panel offers the what's-new button.

#include "app/Classes/control/commands/any_command.h"

class UpsellDisplayedCommand : public AnyCommand {
public:
    static void perform();
};

class WhatsNewDisplayedCommand : public AnyCommand {
public:
    // Kept for this application version only: the next version starts with it unset.
    static void perform();
};

class HideNewButtonCommand : public AnyCommand {
public:
    static void performWithHideFlag(bool hide);
};
