#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"

void TRegionMethods::Delete() { this->~TRegionMethods(); }
