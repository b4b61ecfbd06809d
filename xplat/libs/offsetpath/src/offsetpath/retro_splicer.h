#pragma once
// Turns a one-sided offset into areas. It sits behind the offset filter and receives the offset curve piece
// by piece while it copies the filter's current source segment, so that it holds two parallel paths: the
// offset side and the input side. It cuts them into chunks and closes each chunk into a loop (offset side
// forward, an end cap, the input side backward, a start cap); the union of the loops is the band between the
// path and its offset, capped at both ends of every path.

#include <memory>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"
#include "xplat/libs/offsetpath/src/offsetpath/path_store.h"

class TPlnrMap;

namespace offsetpath {

class TOffsetFilter;
class TOffsetObjIntrnl;

// Loops entered into a planar map: the map reads their segments until it is flattened, so whoever reads the
// map keeps them until then.
struct TSplicedLoops {
    std::vector<std::unique_ptr<TUserPathD>> paths;
    std::vector<std::unique_ptr<TUserObjD>> objects;
};

class TRetroSplicer : public TGeometryStream {
public:
    // map receives the loops of the reversed side, and every loop when there is no output stream. keeper
    // holds the loops entered into the map; without one, the splicer holds them itself.
    TRetroSplicer(TOffsetObjIntrnl* offsetObject, TOffsetFilter* filter, double otherWidth, int cap, TPlnrMap* map,
                  TGeometryStream* out, TSplicedLoops* keeper = nullptr);
    ~TRetroSplicer() override;
    TRetroSplicer(const TRetroSplicer&) = delete;
    TRetroSplicer& operator=(const TRetroSplicer&) = delete;

    void BeginPath(double x, double y) override;
    void EndPath(int closed, long tag) override;
    void Lineto(double x, double y, long tag) override;
    void Curveto(double x1, double y1, double x2, double y2, double x3, double y3, long tag) override;

    void EstablishUpStreamEndCap(double dx, double dy, long tag);
    void AddOriginalSegment(long tag);
    void EmitChunk(bool finalCap, long tag, bool negative);
    void DrawEndCap(TUserPathD* path, double dx, double dy, double fromX, double fromY, double toX, double toY,
                    long tag, int capType);

    int Side() const { return side_; }
    long LastTag() const { return lastTag_; }
    bool ChunkOpen() const { return offsetSide_ != nullptr; }

private:
    void Segment(double dx, double dy, long tag);

    TOffsetObjIntrnl* offsetObject_;
    TOffsetFilter* filter_;
    double otherWidth_;
    TPlnrMap* map_;
    TGeometryStream* out_;
    std::unique_ptr<TUserGeometryD> builder_;
    int cap_;
    std::unique_ptr<TUserPathD> offsetSide_;
    std::unique_ptr<TUserPathD> inputSide_;
    bool firstChunk_ = true;
    double x_ = 0, y_ = 0;
    int side_ = 0;
    long lastTag_ = 0;
    TSplicedLoops ownLoops_;
    TSplicedLoops* keeper_;
};

}  // namespace offsetpath
