#pragma once
// The layers panel's pictures: the header's five buttons, the rows' visibility eye, camera and photo glyphs,
// the opacity handle, the checker board behind thumbnails and the rows' text-button plates.

#include "platform/graphics/context.h"
#include "resources/images/control_state.h"

namespace resources {

enum class LayersHeaderGlyph { Add, Duplicate, Delete, Merge, Operations };

void drawLayersHeaderButton(cg::Context& ctx, cg::Size size, LayersHeaderGlyph glyph, ControlState state);
// An open eye for a visible layer, a closed one for a hidden layer.
void drawLayersVisibility(cg::Context& ctx, cg::Size size, bool visible);
void drawLayersOpacityHandle(cg::Context& ctx, cg::Size size);
void drawLayersChecker(cg::Context& ctx, cg::Size size);
void drawLayersCamera(cg::Context& ctx, cg::Size size);
void drawLayersPhoto(cg::Context& ctx, cg::Size size);
// A rounded plate: 0 plain, 1 delete (red), 2 confirm (accent).
void drawLayersRowButton(cg::Context& ctx, cg::Size size, int kind);

}  // namespace resources
