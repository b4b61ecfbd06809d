#pragma once

#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"

class TYRunFactory;
struct TActiveEdge;

// "Degnerate Region Check": one more sweep over a finished map, with the neighbour checks watching
// how edges are separated. A region for which the sweep finds no evidence of area is a sliver
// between coinciding edges; it takes the replacement colour and joins the leading clear regions.
class TColorDegenRegions : public TCommRegMethods {
 public:
  // The pass works on the map's own region list.
  TColorDegenRegions(TPlnrColorMethods* colors, TYRunFactory* factory, TPlanarMap* map, void* replacement);

  static unsigned ClassID();

  void Delete() override;
  void PreProcess() override;
  void FillInLeftMostItvl(void** datum) override;
  TSweepEvent* OutputEvent(OutputEventArgs& args) override;
  void PostProcess(void* leftmost) override;
  const char* GetClassName() override { return "Degnerate Region Check"; }
  void* MergeRegionData(void* kept, void* absorbed) override;

  long RecolouredCount() const { return fRecoloured; }

  static constexpr intptr_t kMarked = 0x80000000;
  static constexpr uint16_t kMarkLeft = 0x20;
  static constexpr uint16_t kMarkRight = 0x40;

 private:
  bool EventAbove(TSweepEvent* event, TSweepEvent* other) const;
  bool EventAt(TSweepEvent* event, TSweepEvent* other) const;
  bool EventAbovePoint(TSweepEvent* event, const TActiveEdge* edge) const;
  bool EventHigher(TSweepEvent* event, TSweepEvent* other) const;

  TYRunFactory* fFactory;
  TPlanarMap* fMap;
  TCommRegMethods* fMapPass;
  long fRecoloured = 0;
  void* fReplacement;
};
