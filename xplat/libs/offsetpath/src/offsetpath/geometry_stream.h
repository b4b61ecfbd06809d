#pragma once
// The push interface between the stages of the offset pipeline. A producer sends, per fill: BeginFill, then
// for each path BeginPath, its segments and (optionally) EndPath, then EndFill. Coordinates are in offset
// space; every segment carries a tag whose low bits the offset filter uses.

namespace offsetpath {

class TGeometryStream {
public:
    virtual ~TGeometryStream();

    virtual void BeginPage() {}
    virtual void EndPage() {}
    virtual void BeginFill() {}
    virtual void EndFill() {}
    virtual void BeginPath(double x, double y) = 0;
    // closed nonzero: the path is closed; a closing segment a store makes for it carries tag 0. closed 0: the
    // path is open, and a store that closes open paths gives its closing segment this tag.
    virtual void EndPath(int closed, long tag) = 0;
    virtual void Lineto(double x, double y, long tag) = 0;
    virtual void Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) = 0;
};

// Low bits of a segment tag; the client's own tags are multiples of 16.
inline constexpr long kTagReversedSide = 1;  // an offset piece that runs on the reversed side
inline constexpr long kTagJoin = 2;          // a join or cap bridging two pieces
inline constexpr long kTagPathEnd = 4;       // the end of an open path: a cap belongs here, not a join

}  // namespace offsetpath
