#pragma once
// The state of a colour capture: its colours, where each was found, the running task and the selected
// swatch. Colour capture makes and fills it; the framework model only holds the current one. Screens
// follow it through "instance.colorCaptureState.colors", "...points", "...task" and "...selectedSwatch"
// on the model's class object and read it through the typed accessors. Main thread only.
//
// Observed values: "colors" is nil or an array of the colours' dictionary forms, "points" nil or an
// array of [x, y] arrays, "task" the task object or nil, "selectedSwatch" an integer.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/Classes/model/kpx_model_task.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"

class KPXColorCaptureState : public ns::Object {
public:
    using Colors = std::vector<KPXColorValuePtr>;
    using Points = std::vector<cg::Point>;

    KPXColorCaptureState();
    ~KPXColorCaptureState() override;

    // The captured theme: five RGB colours once a capture has finished; none while it runs.
    const std::optional<Colors>& colors() const { return colors_; }
    void setColors(std::optional<Colors> colors);
    // Where each colour was found, as fractions of the picture's width and height.
    const std::optional<Points>& points() const { return points_; }
    void setPoints(std::optional<Points> points);
    // The capture task while it runs.
    const std::shared_ptr<KPXModelTask>& task() const { return task_; }
    void setTask(std::shared_ptr<KPXModelTask> task);
    // Counted from 1; 0 is none. Any number is kept as given.
    std::uint32_t selectedSwatch() const { return selectedSwatch_; }
    void setSelectedSwatch(std::uint32_t swatch);

private:
    std::optional<Colors> colors_;
    std::optional<Points> points_;
    std::shared_ptr<KPXModelTask> task_;
    std::uint32_t selectedSwatch_ = 0;
};
