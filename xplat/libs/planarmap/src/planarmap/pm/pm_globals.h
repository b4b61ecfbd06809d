#pragma once

#include <cstdint>

// The planar map's process-wide record. It is not locked: planarizers may only be used from one
// thread at a time.
struct PMGlobals {
  // The z-number of the last object made by a user geometry.
  unsigned zNumCounter = 0;

  static PMGlobals& Record();
};
