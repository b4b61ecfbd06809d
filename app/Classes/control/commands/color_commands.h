#pragma once
// Colours picked by the colour picker, the palette, the eyedropper and colour capture.

#include <cstdint>

#include "app/Classes/control/commands/any_command.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"

class SetSwatchWithColorCommand : public AnyCommand {
public:
    // Swatches are numbered 1 to 5; other numbers change nothing, and so does any number without an
    // open page or while an edit of it is under way.
    static void performWithSwatchAndColor(std::int32_t swatch, KPXColorValuePtr color);
};

class SetColorForCurrentPaintingTool : public AnyCommand {
public:
    // The colour goes to the last painting tool (a brush slot or the bucket), whatever tool is selected.
    static void performWithColor(KPXColorValuePtr color);
};
