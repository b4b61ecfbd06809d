/*
 * Builds each slider name on the first call that asks for it and returns it by reference. Copying
 * the returned pointer keeps its identity, while a new string with the same text is a different
 * object.
 */
#include "app/Classes/view/nav/nav_constants.h"

#include "app/Classes/base/app_constants.h"

namespace {

PanelName makePanelName(const char* text) { return std::make_shared<const std::string>(text); }

}  // namespace

const PanelName& NavConstants::kBrushSize() {
    static const PanelName name = makePanelName("BrushSize");
    return name;
}

const PanelName& NavConstants::kBrushOpacity() {
    static const PanelName name = makePanelName("BrushOpacity");
    return name;
}

const PanelName& NavConstants::kPaintBucketOpacity() {
    static const PanelName name = makePanelName("PaintBucketOpacity");
    return name;
}

const PanelName& NavConstants::kEraserSize() {
    static const PanelName name = makePanelName("EraserSize");
    return name;
}

float NavConstants::kSizeSliderMinValue() { return kMinBrushSize; }
float NavConstants::kSizeSliderMaxValue() { return kMaxBrushSize; }
// The eraser has no limits of its own: a change to the brush limits moves both sliders.
float NavConstants::kEraserSliderMinValue() { return kMinBrushSize; }
float NavConstants::kEraserSliderMaxValue() { return kMaxBrushSize; }
