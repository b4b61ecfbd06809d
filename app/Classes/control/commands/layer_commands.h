#pragma once
// Changes of the open page's layer stack, counted from the photo layer at 0. None is undoable except
// the erase, and none acts while an edit of the page is open (a merge awaiting confirmation included).
// An index outside the stack is shown as a failure with the command's text.

#include "app/Classes/control/commands/any_command.h"

class AddSketchLayerCommand : public AnyCommand {
public:
    // On top of the stack.
    static void perform();
    // An empty layer directly above the one at `index`, made active; nothing once the stack is full.
    static void performWithIndex(int index);
};

class ReorderSketchLayerCommand : public AnyCommand {
public:
    // Moves the drawing layer at `src` so that it ends at `dst`; the active layer stays the same layer.
    static void performWithSrcIndexDstIndex(int src, int dst);
};

class DuplicateSketchLayerCommand : public AnyCommand {
public:
    // A copy of the active layer's content and opacity, inserted at `index` (below the layer there);
    // the active layer stays. Nothing once the stack is full.
    static void performWithIndex(int index);
};

class DeleteSketchLayerCommand : public AnyCommand {
public:
    // The last drawing layer is never deleted. Deleting the active layer activates the one below it,
    // or the top one when it was the lowest.
    static void performWithIndex(int index);
};

class SetActiveLayerCommand : public AnyCommand {
public:
    static void performWithIndex(int index);
};

class HideLayerCommand : public AnyCommand {
public:
    static void performWithIndex(int index);
};

class ShowLayerCommand : public AnyCommand {
public:
    static void performWithIndex(int index);
};

class SetLayerOpacityCommand : public AnyCommand {
public:
    static void performWithIndexAndOpacity(int index, float opacity);
};

class EraseAllArtworkInLayerCommand : public AnyCommand {
public:
    // Empties the active layer as one undo step; the photo layer's picture is left alone.
    static void perform();
};
