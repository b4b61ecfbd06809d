/*
 * Storage for the factory slots. Each starts as an empty std::function, which throws if called, so
 * the view tests a slot before using it.
 */
#include "app/Classes/view/sketch/sketch_editing_parts.h"

SketchEditingParts::DrawBehaviorMaker SketchEditingParts::makeDrawBehavior;
SketchEditingParts::FillBehaviorMaker SketchEditingParts::makeFillBehavior;
SketchEditingParts::DrawerModeMaker SketchEditingParts::makeDrawMode;
SketchEditingParts::DrawerModeMaker SketchEditingParts::makeEraseMode;
SketchEditingParts::PannerModeMaker SketchEditingParts::makeEyedropperMode;
SketchEditingParts::FillerModeMaker SketchEditingParts::makeBucketMode;
SketchEditingParts::PannerModeMaker SketchEditingParts::makeCopyPasteMode;
