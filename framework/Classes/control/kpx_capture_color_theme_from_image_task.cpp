/*
 * Extracts up to five colours and their places from a picture in steps: start publishes the
 * capture state, extractColors hands the work to a background operation, and finishExtract
 * reports. The operation leaves its outcome in count_, hex_, pts_ and error_, which finishExtract
 * reads without a lock, so it must not run before the operation has ended. The model's state names
 * the capture it belongs to, and only that capture fills or removes it here.
 */
#include "framework/Classes/control/kpx_capture_color_theme_from_image_task.h"

#include <new>
#include <utility>
#include <vector>

#include "framework/Classes/iosplus/kpx_image_functions.h"
#include "framework/Classes/model/kpx_color_capture_state.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "platform/foundation/operation_queue.h"
#include "themes/tintra/image_harmony.h"

namespace {

ns::ErrorPtr CaptureFailed() {
    const auto host = kpx::HostStrings();
    return kpx::NSCommandFailed(host ? host->colorCaptureFailed() : std::string(), nullptr);
}

cg::Size PictureSize(const ui::ImagePtr& image) {
    // No picture gives a zero size, which reductionFactorForSize turns into 1. A picture of 3000 ×
    // 2000 pixels at scale 2 measures 1500 × 1000 points.
    if (!image || !image->cgImage()) return {};
    const cg::Size pixels = kpx::UIImageSize(*image->cgImage());
    return {pixels.width / image->scale(), pixels.height / image->scale()};
}

}  // namespace

std::shared_ptr<KPXCaptureColorThemeFromImageTask> KPXCaptureColorThemeFromImageTask::taskForImageResponder(
    ui::ImagePtr image, std::shared_ptr<KPXCommandResponder> responder) {
    auto task = std::make_shared<KPXCaptureColorThemeFromImageTask>();
    task->image_ = std::move(image);
    task->responder_ = std::move(responder);
    return task;
}

float KPXCaptureColorThemeFromImageTask::reductionFactorForSize(cg::Size size) {
    // 2048 × 1024 gives 2; 1000 × 1000 gives about 0.95, which becomes 1.
    const float factor = static_cast<float>(size.width * size.height / 1048576.0);
    // Not greater than 1 (NaN included): the picture is read whole.
    return factor > 1 ? factor : 1;
}

KPXColorValuePtr KPXCaptureColorThemeFromImageTask::colorWithPackedValue(std::uint32_t hex) {
    // 0xFF8000 gives red 1, green 128 / 255, about 0.502, and blue 0.
    return KPXColorValue::colorWithRedGreenBlue(static_cast<float>(((hex >> 16) & 255) / 255.0),
                                                static_cast<float>(((hex >> 8) & 255) / 255.0),
                                                static_cast<float>((hex & 255) / 255.0));
}

std::shared_ptr<KPXCaptureColorThemeFromImageTask> KPXCaptureColorThemeFromImageTask::selfCaptureTask() {
    // Needs a task already owned by a shared_ptr, as taskForImageResponder makes it.
    return std::static_pointer_cast<KPXCaptureColorThemeFromImageTask>(shared_from_this());
}

void KPXCaptureColorThemeFromImageTask::start() {
    if (const auto model = KPXModel::instance()) {
        auto state = std::make_shared<KPXColorCaptureState>();
        // With the task in the state, a second capture command returns null while this one runs.
        state->setTask(selfCaptureTask());
        model->setColorCaptureState(std::move(state));
    }
    performStep(&KPXCaptureColorThemeFromImageTask::extractColors);
}

void KPXCaptureColorThemeFromImageTask::extractColors() {
    // The operation holds the task weakly: the task holds the operation through its current step.
    std::weak_ptr<KPXCaptureColorThemeFromImageTask> weak = selfCaptureTask();
    auto operation = ns::BlockOperation::make([weak] {
        if (const auto task = weak.lock()) task->extractColorsOperation();
    });
    performStepAfter(&KPXCaptureColorThemeFromImageTask::finishExtract, std::move(operation));
}

void KPXCaptureColorThemeFromImageTask::extractColorsOperation() {
    // Any exception ends the capture as a failure: one escaping a worker thread would end the process.
    try {
        pixelData_ = KPXImagePixelData::createFromImageReductionFactor(image_, reductionFactorForSize(PictureSize(image_)));
        // Caught below, so a missing pixel buffer ends as the same failure as any other exception.
        if (!pixelData_) throw std::bad_alloc();
        count_ = 0;
        std::uint32_t places[2 * kThemeSize] = {};
        tintra::extractColorFromImage(pixelData_->data(), pixelData_->xsize(), pixelData_->ysize(), &count_,
                                      hex_.data(), places, 0);
        // hex_ and pts_ have five entries, and the loops here and in finishExtract run up to
        // count_.
        if (count_ > kThemeSize) count_ = kThemeSize;
        // A picture without a usable colour has no theme to show: a failed capture, not five of nothing.
        if (count_ == 0) {
            error_ = CaptureFailed();
            return;
        }
        for (std::uint32_t i = 0; i < count_; ++i) {
            // Places become fractions of the reduced picture, so they hold for the full one too: x
            // 50 in a width of 200 gives 0.25.
            pts_[i] = cg::Point{static_cast<float>(places[2 * i]) / static_cast<float>(pixelData_->xsize()),
                                static_cast<float>(places[2 * i + 1]) / static_cast<float>(pixelData_->ysize())};
        }
    } catch (...) {
        error_ = CaptureFailed();
    }
}

void KPXCaptureColorThemeFromImageTask::finishExtract() {
    const auto model = KPXModel::instance();
    const auto state = model ? model->colorCaptureState() : nullptr;
    // False once the state was removed by the cancel command or replaced by a later capture; this
    // task then leaves the model alone.
    const bool current = state && state->task().get() == this;
    if (!error_ && !isCancelled() && count_ == 0) error_ = CaptureFailed();
    if (!error_ && !isCancelled()) {
        KPXColorCaptureState::Colors colors;
        KPXColorCaptureState::Points points;
        for (std::uint32_t i = 0; i < count_; ++i) {
            colors.push_back(colorWithPackedValue(hex_[i]));
            points.push_back(pts_[i]);
        }
        // Three colours a, b, c become a, b, c, c, c. back() needs at least one entry, which the
        // count test above ensures.
        while (colors.size() < kThemeSize) {
            colors.push_back(colors.back());
            points.push_back(points.back());
        }
        // Only this capture's own state: a newer one is never written over.
        if (current) {
            state->setColors(std::move(colors));
            state->setPoints(std::move(points));
            // Cleared last, so whoever finds the state without a task finds colours and points in
            // place.
            state->setTask(nullptr);
        }
    } else if (current) {
        model->setColorCaptureState(nullptr);
    }
    if (responder_) {
        if (error_) {
            if (error_->domain() != kpx::kCommandErrorDomain) error_ = CaptureFailed();
            responder_->fault(error_);
        } else {
            responder_->result(ns::Variant());
        }
    }
    finish();
}
