#include "xplat/libs/planarmap/src/planarmap/pm/pm_globals.h"

PMGlobals& PMGlobals::Record() {
  static PMGlobals record;
  return record;
}
