#pragma once
// The preference that fits strokes after they are drawn rather than while they are drawn.

#include "app/Classes/control/commands/any_command.h"

class SmoothingAfterDrawingCommand : public AnyCommand {
public:
    static void perform(bool after);
};
