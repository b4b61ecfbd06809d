#include "xplat/libs/planarmap/src/planarmap/pm/pm_globals.h"

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

// One record per thread: the planarizers of a thread count, number and identify their objects and
// events among themselves, so what a thread computes never depends on what another runs meanwhile.
thread_local PMGlobals gRecord;
thread_local PMGlobals* gGlobals = nullptr;

}  // namespace

PMGlobals& PMGlobals::Record() { return gRecord; }

PMGlobals* PMGlobals::EnsureGlobals() {
  gGlobals = &gRecord;
  ++gRecord.references;
  return gGlobals;
}

void PMGlobals::ReleaseGlobals() {
  if (gRecord.references > 0 && --gRecord.references == 0) gGlobals = nullptr;
}

PMGlobals* PMGlobals::Current() { return gGlobals; }

uint32_t PMGlobals::NextSEUniqueID() {
  SSAssert(gRecord.seUniqueID != 0xFFFFFFFFu, "event ids used up");
  return ++gRecord.seUniqueID;
}
