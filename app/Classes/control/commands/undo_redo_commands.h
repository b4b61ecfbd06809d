#pragma once
// The active layer's undo history, stepped back and forward. Nothing without an open page, with
// nothing to step, or while any edit of the page is open (a stroke, fill or transform, or a merge
// awaiting confirmation).

#include "app/Classes/control/commands/any_command.h"

class UndoDrawingCommand : public AnyCommand {
public:
    static void perform();
};

class RedoDrawingCommand : public AnyCommand {
public:
    static void perform();
};
