#pragma once
// Merging neighbouring layers into one, kept aside until the user confirms or cancels. While a merge
// waits, the page's edit is open and nearly every editing command refuses.

#include "app/Classes/control/commands/any_command.h"
#include "platform/foundation/error.h"

class MergeSketchLayersCommand : public AnyCommand {
public:
    // The layers `to`..`from` (to < from, both drawing layers) become one new active layer in their
    // place, with each layer's opacity baked in; every merged layer is held until the merge is
    // confirmed or cancelled.
    static void performFromIndexToIndex(int from, int to);
};

class ConfirmMergeSketchLayersCommand : public AnyCommand {
public:
    static void perform();
};

class CancelMergeSketchLayersCommand : public AnyCommand {
public:
    static void perform();
};

class LayersOperations {
public:
    LayersOperations() = delete;
    // Puts every merged layer back in its place, active as before, and drops the merged one. Nothing
    // without a page or a pending merge. Shows nothing: the error, if any, is returned.
    static ns::ErrorPtr rollbackMerge();
};
