#pragma once
// The stream that writes into the planar map's own integer store, rounding every coordinate to the grid.

#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"

class TAllocator;
class TPlanarizer;
class TUserGeometry;
struct PlnrObjectStrg;

namespace offsetpath {

class TStrmToUserGeom : public TGeometryStream {
public:
    // The store lives in a zone of the planarizer and goes with it.
    explicit TStrmToUserGeom(TPlanarizer* planarizer);
    ~TStrmToUserGeom() override;
    TStrmToUserGeom(const TStrmToUserGeom&) = delete;
    TStrmToUserGeom& operator=(const TStrmToUserGeom&) = delete;

    void EndFill() override;
    void BeginPath(double x, double y) override;
    void EndPath(int closed, long tag) override;
    void Lineto(double x, double y, long tag) override;
    void Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) override;

    TUserGeometry* Geometry() const { return geometry_; }

    static int Round(double v);

private:
    TPlanarizer* planarizer_;
    TAllocator* zone_;
    TUserGeometry* geometry_;
    bool endsFill_ = false;  // the integer store has no ends-fill flag of its own
};

}  // namespace offsetpath
