#pragma once

class TAllocator;
class TPlanarMap;

// The region pass that owns an output map's regions. The passes themselves build on this; a map
// needs only to tell its pass which map it writes, to count its regions and to delete it.
class TRegionMethods {
 public:
  virtual ~TRegionMethods() = default;

  void SetOutputMap(TPlanarMap* map) { fOutputMap = map; }
  TPlanarMap* OutputMap() const { return fOutputMap; }

  // Counts regions only in the passes that keep them.
  virtual bool KeepsRegions() const { return false; }
  virtual long RegionCount() const { return 0; }
  // Destroys the pass and gives its storage to its pool (when it came from one).
  virtual void Delete();

 protected:
  TPlanarMap* fOutputMap = nullptr;
};
