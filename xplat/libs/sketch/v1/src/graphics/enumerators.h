#pragma once
// Depth-first walks built on the one-graphic-at-a-time visitors: beginGraphic and endGraphic of
// a depth-first visitor around each group's children, back to front, optionally filtered by a
// predicate. A walk starts with the root graphic's visit(enumerator).

#include "xplat/libs/sketch/v1/src/graphics/graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/visitors.h"

namespace graphics {

// A group the predicate refuses is skipped whole: neither visitor nor predicate hears of it again.
class ConstDFEnumerator : public Graphic::ConstVisitor {
public:
    ConstDFEnumerator(DFPredicate& predicate, ConstDFVisitor& visitor) : predicate_(predicate), visitor_(visitor) {}

    void visitGraphic(const Group& group) override;
    void visitGraphic(const FigureGraphic& graphic) override;
    void visitGraphic(const ImageGraphic& graphic) override;

private:
    DFPredicate& predicate_;
    ConstDFVisitor& visitor_;
};

class ConstAllDFEnumerator : public Graphic::ConstVisitor {
public:
    explicit ConstAllDFEnumerator(ConstDFVisitor& visitor) : visitor_(visitor) {}

    void visitGraphic(const Group& group) override;
    void visitGraphic(const FigureGraphic& graphic) override;
    void visitGraphic(const ImageGraphic& graphic) override;

private:
    ConstDFVisitor& visitor_;
};

class AllDFEnumerator : public Graphic::Visitor {
public:
    explicit AllDFEnumerator(DFVisitor& visitor) : visitor_(visitor) {}

    void visitGraphic(Group& group) override;
    void visitGraphic(FigureGraphic& graphic) override;
    void visitGraphic(ImageGraphic& graphic) override;

private:
    DFVisitor& visitor_;
};

}  // namespace graphics
