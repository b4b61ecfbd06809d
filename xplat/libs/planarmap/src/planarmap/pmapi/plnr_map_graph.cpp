/*
 * Runs sweeps over the map's merged output, either to recolour degenerate regions or to fill a
 * walkable graph. Both sweeps read fOutput, so pending maps must be merged beforehand, as
 * GetPMGraph does. The walkable object in fWalkable is kept between calls and set up again by Init
 * each time.
 */
#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/color_degen_regions.h"
#include "xplat/libs/planarmap/src/planarmap/pm/map_sweeper.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/walkable_output.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_color_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

void TPlnrMap::CheckDegenerateRegions(TPlnrColorMethods* methods) {
  if (!fOutput || !methods || !(fPlanarizer->OptionFlags() & PlnrOptionalParams::kDegenerateCheck)) return;
  auto* pass = new (fZone) TColorDegenRegions(methods, fPlanarizer->Factory(), fOutput, methods->fDegenCheckColor);
  try {
    TMapSweeper::Sweep(fPlanarizer, fPlanarizer->BlockPool(), fOutput, nullptr, pass, 1);
  } catch (...) {
    // The pass lives in the zone, so it is deleted by hand on both ways out, and the exception
    // then travels on to the caller.
    pass->Delete();
    throw;
  }
  pass->Delete();
}

void TPlnrMap::ResetWalkableOutput() {
  if (fWalkable) static_cast<TWalkableOutput*>(fWalkable)->Reset();
}

void TPlnrMap::GenerateWalkable() {
  auto* walkable = static_cast<TWalkableOutput*>(fWalkable);
  if (!walkable) {
    walkable = new (fZone) TWalkableOutput();
    fWalkable = walkable;
  }
  auto* regions = dynamic_cast<TCommRegMethods*>(fOutput->RegionMethods());
  SSAssert(regions != nullptr && regions->Regions() != nullptr, "walkable output of a map without regions");
  const float scale = fPlanarizer->GridScale();
  // The last argument turns grid units back into input units: a scale of 256 gives 1/256, and a
  // scale of 0 gives 0 instead of a division by zero.
  walkable->Init(fPlanarizer->BlockPool(), fPlanarizer->ZonePool(), fPlanarizer->Storage(), regions->Regions(),
                 fOutput, fPlanarizer->Factory(), scale != 0 ? 1.0 / scale : 0.0);
  TMapSweeper::Sweep(fPlanarizer, fPlanarizer->BlockPool(), fOutput, nullptr, walkable, 0);
}

// A null methods selects the map's own fColors. Exceptions end here: they are recorded in the
// planarizer and the caller gets null.
PMOutput* TPlnrMap::GetPMGraph(TPlnrColorMethods* methods, float threshold) {
  if (fPlanarizer->ErrorCode() != 0) return nullptr;
  if (!methods) methods = fColors;
  try {
    MergeInToOut();
    GeneratePaths(1, methods, threshold, 1, nullptr);
    if (!fOutput || !fWalkable) return nullptr;
    return static_cast<TWalkableOutput*>(fWalkable)->GetPMOuptut();
  } catch (const CSSException& e) {
    fPlanarizer->FailWith(e);
  } catch (...) {
    fPlanarizer->FailWithUnknown();
  }
  return nullptr;
}
