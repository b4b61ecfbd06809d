/*
 * Maps the groups and leaves of a graphics walk onto context calls. An isolated group opens a
 * layer, then a non-identity transform pushes a matrix, and the end call undoes them in reverse.
 * Begin and end calls must pair, since both move the same level counter.
 */
#include "xplat/libs/sketch/v1/src/graphics/graphics_renderer.h"

#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"
#include "xplat/libs/sketch/v1/src/renderer/context.h"

namespace graphics {

namespace {

bool isIdentity(const geom::Affinity<float>& m) { return m == geom::Affinity<float>::identity(); }

}  // namespace

void GraphicsRenderer::beginGraphic(const Group& group) {
    const int d = skipLevels_--;
    if (d > 0) return;
    if (group.isolated()) context_.beginLayer(group.opacity());
    if (!isIdentity(group.transform())) context_.pushMatrix(group.transform());
}

void GraphicsRenderer::endGraphic(const Group& group) {
    // With one level to skip, the outer begin reads 1 and is skipped, and a nested begin reads 0
    // and draws. Their ends then read -1 and 0, hence the mirrored tests.
    const int d = skipLevels_++;
    if (d >= 0) return;
    if (!isIdentity(group.transform())) context_.popMatrix();
    if (group.isolated()) context_.endLayer();
}

void GraphicsRenderer::visitGraphic(const FigureGraphic& graphic) { context_.draw(graphic.figure()); }

void GraphicsRenderer::visitGraphic(const ImageGraphic& graphic) {
    if (graphic.image().provider()) context_.draw(graphic.image(), graphic.transform(), graphic.alpha());
}

void VisibleGraphicsRenderer::draw(const Graphic& graphic) { graphic.visit(enumerator_); }

void VisibleInBoxGraphicsRenderer::draw(const Graphic& graphic) { graphic.visit(enumerator_); }

}  // namespace graphics
