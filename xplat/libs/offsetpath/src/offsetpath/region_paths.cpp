/*
 * Hands the boundary pieces of a planar map's region to a caller's function. The map takes a plain
 * callback with a user pointer, so the function object travels as that pointer and OnPiece casts
 * it back, packs the arguments into a piece and calls it.
 */
#include "xplat/libs/offsetpath/src/offsetpath/region_paths.h"

#include "xplat/libs/offsetpath/src/offsetpath/path_store.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_path.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"

namespace offsetpath {

namespace {

using PieceReceiver = std::function<void(const RegionPathPiece&)>;

void OnPiece(void* user, int first, int last, int line, double x0, double y0, double x1, double y1, double x2,
             double y2, double x3, double y3, PlnrPathEnumData* data) {
    // The tag stays 0 when the map supplies no curve for the piece.
    RegionPathPiece piece;
    piece.firstOfLoop = first != 0;
    piece.lastOfLoop = last != 0;
    piece.isLine = line != 0;
    piece.points[0] = {x0, y0};
    piece.points[1] = {x1, y1};
    piece.points[2] = {x2, y2};
    piece.points[3] = {x3, y3};
    // Every piece is cut from a segment of the offset object's own store, which carries the input's tag.
    if (data && data->curve) piece.tag = static_cast<const TPathSegTmplt<double>*>(data->curve)->tag;
    (*static_cast<const PieceReceiver*>(user))(piece);
}

}  // namespace

void EnumRegionPaths(TPlnrMap* map, const std::function<void(const RegionPathPiece&)>& piece) {
    // The const is cast away to fit the void pointer; OnPiece restores it.
    map->GetARPaths(&OnPiece, const_cast<PieceReceiver*>(&piece), 1, 1.0f);
}

}  // namespace offsetpath
