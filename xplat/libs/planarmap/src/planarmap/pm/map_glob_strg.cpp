/*
 * Sets up one planarizer's record pools on two zones that take their memory from the caller's base
 * allocator, and hands all of it back in the destructor, so records from these pools must not be
 * used after that.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/map_glob_strg.h"

#include "xplat/libs/planarmap/src/planarmap/pm/intsct_crv_pnt.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

TMapGlobStrg::TMapGlobStrg(TAllocator* base, unsigned long blockSize) {
  fZone1 = new (base) TZoneAllocator(base, blockSize, 2);
  fZone2 = new (base) TZoneAllocator(base, blockSize, 2);
  fEvents = new (fZone1) TPoolAllocator(fZone1, sizeof(TSweepEvent));
  fShortPoints = new (fZone1) TPoolAllocator(fZone1, sizeof(CIntsctCrvPnt));
  fLongPoints = new (fZone1) TPoolAllocator(fZone1, sizeof(CIntsctCrvPnt));
  // The pool object itself sits in the first zone, but its region records take their blocks from
  // the second.
  fRegions = new (fZone1) TPoolAllocator(fZone2, sizeof(TSortedRegData));
}

TMapGlobStrg::~TMapGlobStrg() {
  // The pools live in the first zone and go with it.
  fZone1->ReturnMemToBase();
  fZone2->ReturnMemToBase();
}
