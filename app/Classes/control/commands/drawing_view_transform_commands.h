#pragma once
// The open page's view transform and the flag the screen raises while the user pans or zooms it.
// Without an open page they do nothing.

#include "app/Classes/control/commands/any_command.h"
#include "platform/graphics/affine_transform.h"

class BeginDrawingViewTransformCommand : public AnyCommand {
public:
    static void perform();
};

class EndDrawingViewTransformCommand : public AnyCommand {
public:
    static void perform();
};

class SetDrawingViewTransformCommand : public AnyCommand {
public:
    static void performWithTransform(const cg::AffineTransform& transform);
};
