#pragma once

#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"

class TAllocator;
class TPlnrGeometry;
struct PlnrCurveStrg;
struct TSweepEvent;
struct TYRun;

// What a path callback learns besides the points: the runs the piece lies on and the entered curve
// it was cut from.
struct PlnrPathEnumData {
  int32_t firstRunId = 0;
  int32_t secondRunId = 0;
  PlnrCurveStrg* curve = nullptr;
};

// Receives one piece of a region boundary: the user pointer, the first/last/line flags, four points.
using PlnrPathProc = void (*)(void* user, int first, int last, int line, double x0, double y0, double x1,
                              double y1, double x2, double y2, double x3, double y3, PlnrPathEnumData* data);

// One stretch of a region boundary along a single run, from its starting event to the next piece's.
struct TYRunPath {
  TYRunPath* next = nullptr;
  TYRun* run = nullptr;
  TSweepEvent* start = nullptr;
  uint16_t up = 0;  // 1 when the piece goes up the run

  PlnrCurveStrg* GetBegCrv() const;
  PlnrCurveStrg* GetEndCrv() const;
};

// One piece of a loop's joined form, as it is handed out.
struct TLoopPiece {
  TLoopPiece* next = nullptr;  // when kept: pieces go one by one into a zone of small blocks
  PlnrCurveStrg* curve = nullptr;
  bool line = false;
  CBezCubicCrvR points;
};

// One closed boundary loop of a region; the loops of a region form a ring. Every loop keeps its
// region on its left with y up: outer boundaries run counter-clockwise, holes clockwise.
struct TCompleteRegionPath {
  TCompleteRegionPath* next = nullptr;
  TYRunPath* first = nullptr;
  // The joined form once kept: tidying a loop costs as much as walking it, and the area test,
  // the count and the output each need it.
  TLoopPiece* joined = nullptr;  // the first piece
  long joinedCount = -1;  // -1 while not kept

  // Works out the joined form and keeps it in zone, which must live as long as the loop.
  void KeepJoined(TPlnrGeometry* geometry, TAllocator* zone);

  // Every curve piece as it is walked.
  void EnumPaths(TPlnrGeometry* geometry, PlnrPathProc callback, void* user) const;
  // Pieces along one entered curve joined into one sub-curve, a loop that starts inside a curve
  // closed by the joined piece; single points and zero-width spurs (out along a track and straight
  // back) left out, so a loop around nothing emits nothing.
  void EnumPaths2(TPlnrGeometry* geometry, PlnrPathProc callback, void* user) const;
  // The number of points the joined form emits: 1 per line, 3 per curve.
  long CountOutputPnts2(TPlnrGeometry* geometry) const;
};
