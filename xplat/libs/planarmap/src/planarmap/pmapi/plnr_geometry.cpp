/*
 * Rejects a null object, or one that belongs to another reader, by raising an assertion failure.
 */
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

void TPlnrGeometry::VerifyPlnrObject(PlnrObjectStrg* object) const {
  SSAssert(object != nullptr && object->fReader == this, "object of another reader");
}
