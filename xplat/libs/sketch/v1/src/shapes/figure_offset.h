#pragma once
// Replaces a figure's outline by its offset through the offset-path facade: every curve goes in as one
// closed outline, and the result comes back as closed cubic curves.

#include "xplat/libs/offsetpath/src/offsetpath/api/offset_geometry.h"

namespace shapes {

class Figure;

class FigureOffset {
public:
    explicit FigureOffset(Figure& figure) : figure_(figure) {}
    virtual ~FigureOffset() = default;

    // offset1 is the distance; offset2 only widens the room the offset job makes for itself.
    void offsetFigure(float offset1, float offset2);

private:
    Figure& figure_;
};

// The facade's consumer: appends each delivered outline to the figure as a cubic curve; a straight
// segment becomes a cubic whose control points are its ends.
class FigureOffsetData : public offsetpath::IOffsetGeometry::OutputConsumer {
public:
    explicit FigureOffsetData(Figure& figure) : figure_(figure) {}

    void moveto(float x, float y) override;
    void lineto(float x, float y) override;
    void curveto(float x1, float y1, float x2, float y2, float x3, float y3) override;

private:
    Figure& figure_;
};

}  // namespace shapes
