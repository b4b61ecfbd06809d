#pragma once
// The base of the application's commands. It adds nothing to the framework's: commands are used
// through their static perform... functions only, and report failures through presentError.
//
// A short command runs its body inside a try block; a caught exception becomes an error through
// base::NSErrorWithException, an undo group the command opened is dropped, and the error is wrapped by
// kpx::NSCommandFailed with the command's message and shown by presentError. Nothing is thrown to the
// caller.

#include "framework/Classes/control/kpx_any_command.h"

class AnyCommand : public KPXAnyCommand {
public:
    AnyCommand() = delete;
};
