#pragma once

#include <cstdint>

// The planar map's record of the calling thread, reached through a global pointer and counted by
// every planarizer. Each thread has its own, so it needs no lock; a planarizer is made, used and
// deleted on one thread.
struct PMGlobals {
  // The z-number of the last object made by a user geometry.
  unsigned zNumCounter = 0;
  // The id of the last sweep event made.
  uint32_t seUniqueID = 0;
  int livePlanarizers = 0;
  int references = 0;

  // The record, whether or not a planarizer holds it.
  static PMGlobals& Record();
  static PMGlobals* EnsureGlobals();
  static void ReleaseGlobals();
  static PMGlobals* Current();

  static void InitSEUniqueID() { Record().seUniqueID = 0; }
  // The next event id; raises an assertion failure when the ids are used up.
  static uint32_t NextSEUniqueID();
};
