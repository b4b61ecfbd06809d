#pragma once
// The four commands that draw a stroke as the pen moves: one begin, any number of continues, then one
// end or one cancel. They draw a brush or the eraser into the active drawing layer of the open page
// through the one shared stroke builder; each stroke becomes one undo step of that layer. Points are
// in drawing coordinates. Main thread only.

#include <string>

#include "app/Classes/control/commands/any_command.h"
#include "platform/foundation/error.h"
#include "platform/graphics/geometry.h"

class BeginStrokeCommand : public AnyCommand {
public:
    // Nothing without an open page, on a hidden or photo layer, or while any edit of the page is open.
    // A stroke whose commit waits for the display refresh is committed first, so a quick stroke after it
    // is never lost.
    // The input scale is the number of drawing units per view point.
    static void performWithPointPressureToolAndInputScale(cg::Point point, float pressure, const std::string& tool,
                                                          float inputScale);
    // With the selected tool and input scale 1.
    static void performWithPointPressure(cg::Point point, float pressure);

    // The active brush's settings turned into the stroke builder's terms.
    static float mapTaper();
    static float mapBrushSmoothness();
    static float mapBrushFidelity();
    static float mapPressureToWidth(float pressure);
    static float mapYScale(float yScale, float width);
};

class ContinueStrokeCommand : public AnyCommand {
public:
    // Caches the sample, and replays the stroke as a brush stroke when it began with the eraser and
    // now comes with a brush.
    static void performWithPointPressureTool(cg::Point point, float pressure, const std::string& tool);
    static void performWithPointPressure(cg::Point point, float pressure);
};

class EndStrokeCommand : public AnyCommand {
public:
    // Closes the samples and commits: after the next display refresh when async and the stroke is to
    // reach its final point, at once otherwise. The point is not used: the stroke ends at its last sample.
    static void performWithPointInputScaleAsync(cg::Point point, float inputScale, bool async);
    static void performWithPointAndInputScale(cg::Point point, float inputScale);
    // Fits the stroke under way and keeps it as one undo step, or drops the edit when it produced
    // nothing; clears the stroking flag.
    static void commitStroke(float inputScale);
    // Commits at once a stroke whose commit still waits for the display refresh; nothing otherwise. The
    // waiting commit then finds its stroke gone and leaves the next one alone.
    static void commitWaitingStroke();
};

class CancelStrokeCommand : public AnyCommand {
public:
    // Removes the stroke's preview and drops its edit; returns the failure instead of showing it.
    static ns::ErrorPtr cancelStrokeAndClearStrokeCache(bool clear);
    static ns::ErrorPtr cancelStroke();
    // cancelStroke, showing a failure.
    static void perform();
};
