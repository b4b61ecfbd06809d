/*
 * Walks a scene graph by double dispatch: a graphic's visit() picks the overload for its kind, and
 * the group overload sends the same enumerator on to the children. Recursion therefore goes as
 * deep as the groups nest.
 */
#include "xplat/libs/sketch/v1/src/graphics/enumerators.h"

#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"

namespace graphics {

void ConstDFEnumerator::visitGraphic(const Group& group) {
    // A refused group gets no endGraphic, so begin and end calls stay paired. For an accepted one
    // the predicate's calls enclose the visitor's, which lets a predicate keep state for the group
    // until all its children are done.
    if (!predicate_.beginGraphic(group)) return;
    visitor_.beginGraphic(group);
    group.visitChildrenBackToFront(*this);
    visitor_.endGraphic(group);
    predicate_.endGraphic(group);
}

void ConstDFEnumerator::visitGraphic(const FigureGraphic& graphic) {
    if (predicate_.visitGraphic(graphic)) visitor_.visitGraphic(graphic);
}

void ConstDFEnumerator::visitGraphic(const ImageGraphic& graphic) {
    if (predicate_.visitGraphic(graphic)) visitor_.visitGraphic(graphic);
}

void ConstAllDFEnumerator::visitGraphic(const Group& group) {
    visitor_.beginGraphic(group);
    group.visitChildrenBackToFront(*this);
    visitor_.endGraphic(group);
}

void ConstAllDFEnumerator::visitGraphic(const FigureGraphic& graphic) { visitor_.visitGraphic(graphic); }

void ConstAllDFEnumerator::visitGraphic(const ImageGraphic& graphic) { visitor_.visitGraphic(graphic); }

void AllDFEnumerator::visitGraphic(Group& group) {
    visitor_.beginGraphic(group);
    group.visitChildrenBackToFront(*this);
    visitor_.endGraphic(group);
}

void AllDFEnumerator::visitGraphic(FigureGraphic& graphic) { visitor_.visitGraphic(graphic); }

void AllDFEnumerator::visitGraphic(ImageGraphic& graphic) { visitor_.visitGraphic(graphic); }

}  // namespace graphics
