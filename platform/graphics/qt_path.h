#pragma once
// Paths handed to the Qt painter; for the platform's own drawing code only (the header holds a Qt type).

#include <QPainterPath>

#include "platform/graphics/path.h"

namespace cg {

// Appends the path's subpaths to `out`, in the same coordinates.
void appendPath(QPainterPath& out, const Path& path);

}  // namespace cg
