#pragma once

#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"

class CIntsctCrvPnt;
class TFlattenedCrv;
struct TSweepEvent;

// Separation codes of the watch mode (the degenerate-region check); 0 in an ordinary sweep.
enum IntsctSeparation : int {
  kSepNone = 0,
  kSepUndecided = 1,
  kSepPairTouch = 2,
  kSepXApart = 3,
  kSepTouch = 4,
  kSepCrossOrApart = 5,
};

// Decides whether two neighbouring active edges cross above the event and below the nearer of
// their next events; if so makes the exact point of the first crossing, with its parameter on
// each run. pairFlag says the two edges start at this event; it is cleared once that start has
// been passed. separation is 1 on entry in watch mode (no points are made then) and 0 otherwise.
bool IntersectionCheck(TSweepEvent* event, TFlattenedCrv* left, TFlattenedCrv* right, TSweepEvent* leftNext,
                       TSweepEvent* rightNext, unsigned& pairFlag, CIntsctCrvPnt** store, int& separation,
                       IPoint* touching = nullptr);
