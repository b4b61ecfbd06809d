#pragma once
// Moving, scaling and rotating the active layer with two fingers, and mirroring a layer.
//
// A transform is one begin, any number of continues and one end. Each continue describes the whole
// transform since the begin, replacing the one before: it only previews it through the layer's own
// transform. The end bakes the last preview into the content as one undo step. Nothing happens while
// another edit of the page is open, or on a hidden active layer.

#include "app/Classes/control/commands/any_command.h"
#include "platform/graphics/geometry.h"

class BeginTransformActiveLayerCommand : public AnyCommand {
public:
    static void perform();
};

class ContinueTransformActiveLayerCommand : public AnyCommand {
public:
    // `offset` is in drawing coordinates and `angle` in radians, both about `center`. `bounce` lets the
    // scale and the offset overshoot their limits with a rubber band's resistance; without it they
    // stop at the limits. True when a limit was reached.
    static bool performWithCenterOffsetScaleAngleBounce(cg::Point center, cg::Point offset, float scale, float angle,
                                                       bool bounce);
};

class EndTransformActiveLayerCommand : public AnyCommand {
public:
    static void perform();
};

class FlipLayerCommand : public AnyCommand {
public:
    // Direction 0 mirrors left to right, 1 top to bottom, as seen on the screen; the content keeps its
    // bounding box. One undo step of that layer.
    static void performWithIndexFlipDirection(int index, int direction);
};
