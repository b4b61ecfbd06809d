/*
 * Builds closed loops from offset pieces as they arrive. Each piece first passes through Segment,
 * which closes the open chunk if the side changes and opens one if none is open; then the offset
 * path takes the piece and the input path takes the filter's last source segment. EndPath closes
 * the remaining chunk. EmitChunk joins the two paths and sends the loop to the planar map or the
 * output stream. The filter's source state is read during each call, so it must already describe
 * the piece being sent.
 */
#include "xplat/libs/offsetpath/src/offsetpath/retro_splicer.h"

#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {

namespace {

// Handle length of a cubic quarter circle of unit radius.
constexpr double kQuarterArc = 0.552285;

}  // namespace

TRetroSplicer::TRetroSplicer(TOffsetObjIntrnl* offsetObject, TOffsetFilter* filter, double otherWidth, int cap,
                             TPlnrMap* map, TGeometryStream* out, TSplicedLoops* keeper)
    : offsetObject_(offsetObject),
      filter_(filter),
      otherWidth_(otherWidth),
      map_(map),
      out_(out),
      cap_(cap),
      keeper_(keeper ? keeper : &ownLoops_) {
    // Without an adapter there is no builder, and EmitChunk then asserts on any loop meant for the
    // map.
    if (offsetObject_ && offsetObject_->Adapter())
        builder_ = std::make_unique<TUserGeometryD>(offsetObject_->Adapter(), 0.0f, false, true);
}

TRetroSplicer::~TRetroSplicer() = default;

void TRetroSplicer::BeginPath(double x, double y) {
    SSAssert(!ChunkOpen(), "a path begins inside a chunk");
    x_ = x;
    y_ = y;
}

// The arguments are ignored: the cap carries the last piece's tag. A path without pieces has no
// open chunk and emits nothing.
void TRetroSplicer::EndPath(int, long) { EmitChunk(true, lastTag_, side_ < 0); }

void TRetroSplicer::Segment(double dx, double dy, long tag) {
    int s = (tag & kTagReversedSide) ? -1 : 1;
    // A change of side closes the old side's chunk with butt ends.
    if (side_ * s < 0) EmitChunk(false, tag, side_ < 0);
    if (!ChunkOpen()) EstablishUpStreamEndCap(dx, dy, tag);
}

void TRetroSplicer::Lineto(double x, double y, long tag) {
    // Must come before the rest: it creates the two paths, and its start cap needs x_ and y_ still
    // at the piece's start.
    Segment(x - x_, y - y_, tag);
    offsetSide_->Lineto(x, y, tag);
    AddOriginalSegment(tag);
    side_ = (tag & kTagReversedSide) ? -1 : 1;
    x_ = x;
    y_ = y;
    lastTag_ = tag;
}

void TRetroSplicer::Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) {
    float points[8] = {float(x_), float(y_), float(x1), float(y1), float(x2), float(y2), float(x3), float(y3)};
    double dx = 0, dy = 0;
    GetStartTan(points, 4, dx, dy);
    Segment(dx, dy, tag);
    offsetSide_->Curveto(x1, y1, x2, y2, x3, y3, tag);
    AddOriginalSegment(tag);
    side_ = (tag & kTagReversedSide) ? -1 : 1;
    x_ = x3;
    y_ = y3;
    lastTag_ = tag;
}

void TRetroSplicer::AddOriginalSegment(long tag) {
    // source[0] is skipped below because the input path already ends there.
    const LongRealPoint* source = filter_->LastSource();
    switch (filter_->LastSourceKind()) {
    case 4:
        inputSide_->Curveto(source[1].x, source[1].y, source[2].x, source[2].y, source[3].x, source[3].y, tag);
        break;
    case 2:
        inputSide_->Lineto(source[1].x, source[1].y, tag);
        break;
    default:  // a join: the source stands still at its vertex
        break;
    }
}

void TRetroSplicer::EstablishUpStreamEndCap(double dx, double dy, long tag) {
    SSAssert(offsetSide_ == nullptr, "offset side already open");
    SSAssert(inputSide_ == nullptr, "input side already open");
    SSAssert(dx != 0 || dy != 0, "chunk without a direction");
    offsetSide_ = std::make_unique<TUserPathD>(x_, y_);
    inputSide_ = std::make_unique<TUserPathD>(x_, y_);
    // The source point the first offset piece belongs to: the start of the fragment being offset, which is
    // the source's current point unless the chunk opens in the middle of a segment, after a change of side.
    LongRealPoint source = filter_->CurrentSourcePoint();
    if (filter_->LastSourceKind() != 1) source = filter_->LastSource()[0];
    // The cap leads from the offset point to the source point, so the input path starts where the
    // offset path starts. Reversed later, it ends there and closes the loop. Chunks after the
    // first begin at an inner cut and get a butt end.
    DrawEndCap(inputSide_.get(), dx, dy, x_, y_, source.x, source.y, tag, firstChunk_ ? cap_ : kCapButt);
    firstChunk_ = false;
}

void TRetroSplicer::EmitChunk(bool finalCap, long tag, bool negative) {
    if (!ChunkOpen()) return;
    LongRealPoint segment[4];
    int count = offsetSide_->GetFullSegment(segment);
    double ends[8];
    for (int i = 0; i < count; ++i) {
        ends[2 * i] = segment[i].x;
        ends[2 * i + 1] = segment[i].y;
    }
    double tx = 0, ty = 0;
    GetEndTan(ends, count == 2 ? 2 : 4, tx, ty);
    double ex = offsetSide_->EndX(), ey = offsetSide_->EndY();
    double ox = inputSide_->EndX(), oy = inputSide_->EndY();
    // DrawEndCap expects a direction pointing into the stroke, hence the negated end tangent.
    DrawEndCap(offsetSide_.get(), -tx, -ty, ex, ey, ox, oy, tag, finalCap ? cap_ : kCapButt);
    offsetSide_->AppendInReverse(*inputSide_);
    offsetSide_->closed = true;
    inputSide_.reset();
    // The move empties offsetSide_, which marks the chunk as closed.
    std::unique_ptr<TUserPathD> loop = std::move(offsetSide_);

    if (negative || !out_) {
        SSAssert(map_ != nullptr && builder_ != nullptr, "no planar map for the loop");
        TPlnrMap* map = map_;
        keeper_->objects.push_back(offsetObject_->Union(map, loop.get(), 1, *builder_, false));
        // Moving the pointer leaves the path at the same address, so what Union was given stays
        // valid.
        keeper_->paths.push_back(std::move(loop));
    } else if (filter_->OffsetRadius() >= 0) {
        PlayPathToStream(loop.get(), out_, false);
    } else {
        // With a negative radius the offset lies on the other side and the loop turns the other
        // way; playing it backward evens that out.
        PlayPathInReverseToStream(loop.get(), out_);
    }
}

// Draws from the offset point to the source point, around the full stroke if this side has the
// cap. With radius 3, other width 1, from (0, 3) to (0, 0) and direction (1, 0), B is 2 and a
// square cap visits (-2, 3), (-2, -1), (0, -1), then (0, 0).
void TRetroSplicer::DrawEndCap(TUserPathD* path, double dx, double dy, double fromX, double fromY, double toX,
                               double toY, long tag, int capType) {
    const double l = std::fabs(filter_->OffsetRadius());
    const double w = otherWidth_;
    const double ux0 = toX - fromX, uy0 = toY - fromY;
    // A zero length in either falls back to the straight line, which also avoids dividing by it.
    const double across = std::hypot(ux0, uy0), along = std::hypot(dx, dy);
    // The wider side draws the cap for the whole stroke; a butt end is the straight way back to the source.
    if (w > l || capType == kCapButt || (capType != kCapRound && capType != kCapSquare) || across == 0 ||
        along == 0) {
        path->Lineto(toX, toY, tag);
        return;
    }
    const double B = (l + w) / 2;
    const LongRealPoint d{dx / along, dy / along}, u{ux0 / across, uy0 / across};
    const LongRealPoint F{fromX, fromY}, O{toX, toY};
    const LongRealPoint G = w > 0 ? F + (2 * B) * u : O;
    if (capType == kCapSquare) {
        LongRealPoint a = F - B * d, b = G - B * d;
        path->Lineto(a.x, a.y, tag);
        path->Lineto(b.x, b.y, tag);
        path->Lineto(G.x, G.y, tag);
    } else {
        const double k = kQuarterArc * B;
        // M is the outermost point of the round cap, where its two quarter arcs meet.
        LongRealPoint M = F - B * d + B * u;
        LongRealPoint c1 = F - k * d, c2 = M - k * u;
        path->Curveto(c1.x, c1.y, c2.x, c2.y, M.x, M.y, tag);
        LongRealPoint c3 = M + k * u, c4 = G - k * d;
        path->Curveto(c3.x, c3.y, c4.x, c4.y, G.x, G.y, tag);
    }
    // With another width, G lies beyond the source point, so the path has to come back; otherwise
    // G is that point.
    if (w > 0) path->Lineto(toX, toY, tag);
}

}  // namespace offsetpath
