/*
 * Constructs the failure exception with the fixed message as its text.
 */
#include "xplat/libs/offsetpath/src/offsetpath/geometry_failure.h"

namespace offsetpath {

TGMGeometryFailure::TGMGeometryFailure() : std::runtime_error(kGeometryFailureMessage) {}

}  // namespace offsetpath
