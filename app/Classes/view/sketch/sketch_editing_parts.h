#pragma once
// The editing view's behaviours and the modes that come with the drawing, filling, eyedropper and
// copy/paste tools. Their owners fill these slots; while a slot is empty the view uses the base mode,
// which ignores every gesture, and holds no behaviour. Filled once at start-up, main thread only.

#include <functional>
#include <memory>

#include "app/Classes/view/sketch/modes/sketch_editing_mode.h"

class SketchEditingView;
class SketchEditingPanMode;
// Defined by their owners; the view only holds them.
class SketchEditingDrawBehavior;
class SketchEditingFillBehavior;

struct SketchEditingParts {
    using DrawBehaviorMaker = std::function<std::shared_ptr<SketchEditingDrawBehavior>(SketchEditingView& view)>;
    using FillBehaviorMaker = std::function<std::shared_ptr<SketchEditingFillBehavior>(SketchEditingView& view)>;
    // Draw and erase modes.
    using DrawerModeMaker = std::function<SketchEditingModePtr(const std::shared_ptr<SketchEditingDrawBehavior>& drawer,
                                                               const std::shared_ptr<SketchEditingFillBehavior>& filler,
                                                               const std::shared_ptr<SketchEditingPanMode>& panner)>;
    using FillerModeMaker = std::function<SketchEditingModePtr(const std::shared_ptr<SketchEditingFillBehavior>& filler,
                                                               const std::shared_ptr<SketchEditingPanMode>& panner)>;
    using PannerModeMaker = std::function<SketchEditingModePtr(const std::shared_ptr<SketchEditingPanMode>& panner)>;

    static DrawBehaviorMaker makeDrawBehavior;
    static FillBehaviorMaker makeFillBehavior;
    static DrawerModeMaker makeDrawMode;
    static DrawerModeMaker makeEraseMode;
    static PannerModeMaker makeEyedropperMode;
    static FillerModeMaker makeBucketMode;
    static PannerModeMaker makeCopyPasteMode;
};
