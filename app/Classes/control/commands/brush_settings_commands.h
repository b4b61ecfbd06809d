#pragma once
// The settings of the active brush slot, set one value at a time by the flyouts, sliders and menus.
// The settings record clamps each value to its range; the screens follow by key-value observation.
// Without a model they do nothing.

#include <cstdint>

#include "app/Classes/control/commands/any_command.h"
#include "app/Classes/model/stroke_settings_data.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"

class BrushSizeCommand : public AnyCommand {
public:
    static void performWithBrushSize(float size);
};

class BrushOpacityCommand : public AnyCommand {
public:
    static void performWithOpacity(float opacity);
};

class BrushColorCommand : public AnyCommand {
public:
    static void performWithColor(KPXColorValuePtr color);
};

class BrushYScaleCommand : public AnyCommand {
public:
    static void performWithBrushYScale(float yScale);
};

class BrushAngleCommand : public AnyCommand {
public:
    // Degrees.
    static void performWithBrushAngle(float angle);
};

class BrushVelocityTypeCommand : public AnyCommand {
public:
    static void performWithVelocityType(std::int32_t velocityType);
};

class BrushTaperLengthCommand : public AnyCommand {
public:
    static void performWithTaperLength(float taperLength);
};

class BrushFidelityCommand : public AnyCommand {
public:
    static void performWithFidelity(float fidelity);
};

class RevertBrushSettingsCommand : public AnyCommand {
public:
    // Copies every value of the record into the active one; nothing for none or the active record.
    static void performWithSettings(const StrokeSettingsDataPtr& settings);
};

class ResetBrushStrokeCounterCommand : public AnyCommand {
public:
    static void perform();
};
