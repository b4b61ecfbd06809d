/*
 * Publishes a capture's values under string keys for observers while keeping them as typed
 * members. Each getter declared in the constructor converts its member when read, and each setter
 * assigns inside changeValueForKey with the same key constant; a direct assignment to a member
 * would bypass that.
 */
#include "framework/Classes/model/kpx_color_capture_state.h"

namespace {

constexpr const char* kColorsKey = "colors";
constexpr const char* kPointsKey = "points";
constexpr const char* kTaskKey = "task";
constexpr const char* kSelectedSwatchKey = "selectedSwatch";

}  // namespace

KPXColorCaptureState::KPXColorCaptureState() {
    declareProperty(kColorsKey, [this]() -> ns::Variant {
        // No list gives nil, while a list that is set but empty gives an empty array.
        if (!colors_) return ns::Variant();
        ns::Array forms;
        for (const auto& color : *colors_) {
            if (color) {
                forms.emplace_back(color->toDictionary());
            } else {
                // A null colour still takes a place as nil, so later colours keep their index.
                forms.emplace_back();
            }
        }
        return ns::Value(std::move(forms));
    });
    declareProperty(kPointsKey, [this]() -> ns::Variant {
        if (!points_) return ns::Variant();
        ns::Array places;
        // The point (0.25, 0.5) becomes [0.25, 0.5].
        for (const auto& point : *points_) places.push_back(ns::Value(ns::Array{ns::Value(point.x), ns::Value(point.y)}));
        return ns::Value(std::move(places));
    });
    declareProperty(kTaskKey, [this] { return ns::Variant(task_); });
    // Widened to 64 bits because a signed 32-bit integer could not hold the upper half of the
    // range.
    declareProperty(kSelectedSwatchKey, [this] { return ns::Variant(static_cast<std::int64_t>(selectedSwatch_)); });
}

KPXColorCaptureState::~KPXColorCaptureState() = default;

void KPXColorCaptureState::setColors(std::optional<Colors> colors) {
    changeValueForKey(kColorsKey, [&] { colors_ = std::move(colors); });
}

void KPXColorCaptureState::setPoints(std::optional<Points> points) {
    changeValueForKey(kPointsKey, [&] { points_ = std::move(points); });
}

void KPXColorCaptureState::setTask(std::shared_ptr<KPXModelTask> task) {
    changeValueForKey(kTaskKey, [&] { task_ = std::move(task); });
}

void KPXColorCaptureState::setSelectedSwatch(std::uint32_t swatch) {
    changeValueForKey(kSelectedSwatchKey, [&] { selectedSwatch_ = swatch; });
}
