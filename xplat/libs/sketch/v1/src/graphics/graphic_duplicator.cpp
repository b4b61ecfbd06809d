/*
 * Flattens the figures below one group into another by running GroupDuplicatorVisitor over the
 * source's children. Each copy is created in the target's collective and joins the target only
 * once its figure is set.
 */
#include "xplat/libs/sketch/v1/src/graphics/graphic_duplicator.h"

#include "xplat/libs/sketch/v1/src/graphics/enumerators.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"

namespace graphics {

void GroupDuplicatorVisitor::visitGraphic(const FigureGraphic& graphic) {
    std::shared_ptr<FigureGraphic> copy = FigureGraphic::create(target_.collective());
    if (alphaFactor_ == 1.0f) {
        // Shares the source's record until either side changes.
        copy->mutableFigure() = graphic.figure();
    } else {
        // Works on a local copy because the source is const. A colour alpha of 0.5 with a factor
        // of 0.5 becomes 0.25.
        shapes::Figure figure = graphic.figure();
        figure.mutablePaint().color[3] *= alphaFactor_;
        copy->mutableFigure() = figure;
    }
    target_.addChild(*copy);
}

void GraphicDuplicator::duplicateChildren(const Group& source, Group& target, float alphaFactor) {
    GroupDuplicatorVisitor visitor(target, alphaFactor);
    ConstAllDFEnumerator enumerator(visitor);
    source.visitChildrenBackToFront(enumerator);
}

}  // namespace graphics
