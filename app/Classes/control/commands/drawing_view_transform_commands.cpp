/*
 * Each command looks up the open page's edit state afresh and writes straight to it, so nothing is
 * kept here between calls.
 */
#include "app/Classes/control/commands/drawing_view_transform_commands.h"

#include "app/Classes/control/commands/stroke_target.h"

void BeginDrawingViewTransformCommand::perform() {
    if (auto state = openEditState()) state->setViewBeingTransformed(true);
}

void EndDrawingViewTransformCommand::perform() {
    if (auto state = openEditState()) state->setViewBeingTransformed(false);
}

void SetDrawingViewTransformCommand::performWithTransform(const cg::AffineTransform& transform) {
    if (auto state = openEditState()) state->setViewTransform(transform);
}
