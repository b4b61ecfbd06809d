#pragma once

class TAllocator;
class TZoneAllocator;
class TPoolAllocator;

// Storage shared by every map of one planarizer: events and intersection points live in pools on
// the first zone, regions on the second.
class TMapGlobStrg {
 public:
  TMapGlobStrg(TAllocator* base, unsigned long blockSize);
  ~TMapGlobStrg();

  TPoolAllocator* Events() const { return fEvents; }
  TPoolAllocator* ShortPoints() const { return fShortPoints; }
  TPoolAllocator* LongPoints() const { return fLongPoints; }
  TZoneAllocator* RegionZone() const { return fZone2; }
  TPoolAllocator* Regions() const { return fRegions; }

 private:
  TZoneAllocator* fZone1;
  TZoneAllocator* fZone2;
  TPoolAllocator* fEvents;
  TPoolAllocator* fShortPoints;
  TPoolAllocator* fLongPoints;
  TPoolAllocator* fRegions;
};
