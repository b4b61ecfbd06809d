#pragma once
// The eraser's size and the paint bucket's opacity and colour. Stored as given: neither has a range.

#include "app/Classes/control/commands/any_command.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"

class EraserSizeCommand : public AnyCommand {
public:
    static void performWithEraserSize(float size);
};

class PaintBucketOpacityCommand : public AnyCommand {
public:
    static void performWithOpacity(float opacity);
};

class PaintBucketColorCommand : public AnyCommand {
public:
    static void performWithColor(KPXColorValuePtr color);
};
