/*
 * Defines the virtual destructor that lets stages be deleted through TGeometryStream.
 */
#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"

namespace offsetpath {

TGeometryStream::~TGeometryStream() = default;

}  // namespace offsetpath
