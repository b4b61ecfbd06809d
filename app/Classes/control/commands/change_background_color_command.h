#pragma once
// A coloured background for the open page: a new drawing layer directly above the photo layer, filled
// edge to edge with the current tool's colour and opacity (the paint bucket's when it is selected,
// else the active brush's). One undo step of the new layer; the active layer stays, and the layer
// limit does not apply.

#include "app/Classes/control/commands/any_command.h"
#include "platform/graphics/geometry.h"
#include "xplat/libs/sketch/v1/src/artwork/layers.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"

class ChangeBackgroundColorCommand : public AnyCommand {
public:
    static void perform();
    // Appends one fill of `color` (red, green, blue, alpha) covering the canvas mapped by
    // p' = point + scale * p, on top of the layer's children.
    static void addFilledRectangleToLayerAtPointScaleColor(artwork::Layer& layer, cg::Point point, float scale,
                                                           const geom::Vector<4, float>& color);
};
