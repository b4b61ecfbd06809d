#pragma once
// What the shell needs of the accounts subsystem: the framework's desktop push (its send-to-desktop
// command calls it) and sign-in (KPXAccountCommand).

#include "framework/Classes/control/kpx_account_command.h"
#include "framework/Classes/control/kpx_push_to_desktop_command.h"
