#pragma once
// The commands of colour capture: start a capture of a picture, cancel it, select a swatch and replace
// a swatch's colour. They act on the framework model's capture state; main thread only. Swatches are
// counted from 1, and 0 is none.

#include <cstdint>
#include <memory>

#include "framework/Classes/control/kpx_any_command.h"
#include "framework/Classes/control/kpx_capture_color_theme_from_image_task.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/uikit/image.h"

class KPXCaptureColorThemeFromImageCommand : public KPXAnyCommand {
public:
    // The capture task, scheduled on the main task queue (not cancelled by a suspension) or, not
    // async, run to its end before the call returns. Null, and nothing changes, while a capture runs.
    static std::shared_ptr<KPXCaptureColorThemeFromImageTask> performWithImageResponderAsync(
        ui::ImagePtr image, std::shared_ptr<KPXCommandResponder> responder, bool async);
};

class KPXCancelCaptureColorThemeCommand : public KPXAnyCommand {
public:
    // Cancels the running capture, if any, and removes the state.
    static void perform();
};

class KPXColorCaptureSetSelectedSwatchCommand : public KPXAnyCommand {
public:
    static void performWithSwatchIndex(std::uint32_t swatch);
};

class KPXColorCaptureSetSelectedColorCommand : public KPXAnyCommand {
public:
    // Replaces the selected swatch's colour; nothing without a selection or beyond the colours.
    static void performWithColor(const KPXColorValuePtr& color);
    static void performWithColorAndSwatchIndex(const KPXColorValuePtr& color, std::uint32_t swatch);
};
