/*
 * Rounds streamed geometry to integers and stores it in a TUserGeometry placed in a zone of its
 * own. Destroying the stream deletes the zone, so the planarizer must outlive the stream, and the
 * pointer from Geometry() must not be used after it.
 */
#include "xplat/libs/offsetpath/src/offsetpath/stream_to_user_geom.h"

#include <cmath>

#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"

namespace offsetpath {

// Halves go up for both signs: 2.5 becomes 3 and -2.5 becomes -2. The result must fit an int.
int TStrmToUserGeom::Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

namespace {

// Objects are read back through the planarizer's own reader when they are entered into its maps, and a
// reader accepts only objects it made.
TPlnrGeometry* IntegerReaderOf(TPlanarizer* planarizer) {
    // The cast yields null if the planarizer's reader is of another type.
    return dynamic_cast<TUserGeomProcs*>(planarizer->Geometry());
}

}  // namespace

// The members are initialized in the order they are declared, which the geometry relies on: it is
// built inside the zone.
TStrmToUserGeom::TStrmToUserGeom(TPlanarizer* planarizer)
    : planarizer_(planarizer),
      zone_(NewZone(planarizer)),
      geometry_(new (zone_) TUserGeometry(zone_, IntegerReaderOf(planarizer))) {}

TStrmToUserGeom::~TStrmToUserGeom() { DeleteZone(planarizer_, zone_); }

void TStrmToUserGeom::EndFill() { endsFill_ = true; }

void TStrmToUserGeom::BeginPath(double x, double y) { geometry_->Moveto(Round(x), Round(y)); }

void TStrmToUserGeom::EndPath(int closed, long tag) { geometry_->ClosePath(closed ? 0 : static_cast<int>(tag)); }

void TStrmToUserGeom::Lineto(double x, double y, long tag) {
    geometry_->Lineto(Round(x), Round(y), static_cast<int>(tag));
}

void TStrmToUserGeom::Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) {
    geometry_->Curveto(Round(x1), Round(y1), Round(x2), Round(y2), Round(x3), Round(y3), static_cast<int>(tag));
}

}  // namespace offsetpath
