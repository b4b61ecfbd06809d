/*
 * Assigns capture-free factories to five of the SketchEditingParts slots; the behaviours and modes
 * themselves are built later, when a view calls the slots. initSketchEditingView reads the slots
 * while it sets a view up, so a view built before this runs is left with base modes and null
 * behaviours.
 */
#include "app/Classes/view/sketch/sketch_drawing_parts.h"

#include "app/Classes/view/sketch/behaviors/sketch_editing_draw_behavior.h"
#include "app/Classes/view/sketch/behaviors/sketch_editing_fill_behavior.h"
#include "app/Classes/view/sketch/modes/sketch_editing_bucket_mode.h"
#include "app/Classes/view/sketch/modes/sketch_editing_draw_mode.h"
#include "app/Classes/view/sketch/modes/sketch_editing_erase_mode.h"
#include "app/Classes/view/sketch/sketch_editing_parts.h"

void installSketchDrawingParts() {
    SketchEditingParts::makeDrawBehavior = [](SketchEditingView& view) {
        return SketchEditingDrawBehavior::initForView(view);
    };
    SketchEditingParts::makeFillBehavior = [](SketchEditingView& view) {
        return SketchEditingFillBehavior::initForView(view);
    };
    // The view passes in its own drawer, filler and panner, so its draw and erase modes share the
    // same three objects.
    SketchEditingParts::makeDrawMode = [](const auto& drawer, const auto& filler, const auto& panner) {
        return std::make_shared<SketchEditingDrawMode>(drawer, filler, panner);
    };
    SketchEditingParts::makeEraseMode = [](const auto& drawer, const auto& filler, const auto& panner) {
        return std::make_shared<SketchEditingEraseMode>(drawer, filler, panner);
    };
    SketchEditingParts::makeBucketMode = [](const auto& filler, const auto& panner) {
        return std::make_shared<SketchEditingBucketMode>(filler, panner);
    };
}
