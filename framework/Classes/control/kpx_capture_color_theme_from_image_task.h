#pragma once
// Captures a five-colour theme from a picture. Started on the main thread, it publishes a new capture
// state (holding the task) on the framework model; extracts the colours and the places they were found
// on the model tasks' operation queue from a copy of the picture reduced to about a million pixels; and
// back on the main thread sets the state's colours, then its points, then clears its task, each a change
// of its own. A failure or a cancellation removes the state when it is still this task's; a failure
// reaches the responder as a command error "Could not extract colors.".

#include <array>
#include <cstdint>
#include <memory>

#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/iosplus/kpx_image_pixel_data.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "platform/foundation/error.h"
#include "platform/graphics/geometry.h"
#include "platform/uikit/image.h"

class KPXCaptureColorThemeFromImageTask : public KPXModelTask {
public:
    static constexpr std::size_t kThemeSize = 5;

    static std::shared_ptr<KPXCaptureColorThemeFromImageTask> taskForImageResponder(
        ui::ImagePtr image, std::shared_ptr<KPXCommandResponder> responder);

    // The factor by which each side of a picture of w × h points is divided: w × h / 2^20, at least 1.
    static float reductionFactorForSize(cg::Size size);
    // An RGB colour from a packed 0xRRGGBB value, each channel divided by 255 in double precision.
    static KPXColorValuePtr colorWithPackedValue(std::uint32_t hex);

    void start() override;
    void extractColors();
    // Background thread: fills the pixel buffer, the packed colours and their places, or the error.
    void extractColorsOperation();
    void finishExtract();

    const ui::ImagePtr& image() const { return image_; }
    const std::shared_ptr<KPXCommandResponder>& responder() const { return responder_; }
    // Valid once the extraction has finished.
    const ns::ErrorPtr& error() const { return error_; }
    const std::shared_ptr<KPXImagePixelData>& pixelData() const { return pixelData_; }
    std::uint32_t count() const { return count_; }

private:
    std::shared_ptr<KPXCaptureColorThemeFromImageTask> selfCaptureTask();

    std::uint32_t count_ = 0;
    std::array<std::uint32_t, kThemeSize> hex_{};
    std::array<cg::Point, kThemeSize> pts_{};
    std::shared_ptr<KPXCommandResponder> responder_;
    ns::ErrorPtr error_;
    std::shared_ptr<KPXImagePixelData> pixelData_;
    ui::ImagePtr image_;
};
