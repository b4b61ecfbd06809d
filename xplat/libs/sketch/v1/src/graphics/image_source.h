#pragma once
// Image files named inside drawing files. Drawing files may be imported from elsewhere, so a
// name must not reach outside the drawing file's folder: not by being absolute, not by "..", not
// through a symbolic link.

#include <string>

#include "xplat/libs/sketch/v1/src/shapes/image.h"

namespace graphics {

// The file `source` names, resolved against `baseDirectory` (a source starting with '/' is taken
// as it is). Throws std::runtime_error when it lies outside the folder.
std::string resolveImageSource(const std::string& baseDirectory, const std::string& source);

// Loads the image `source` names; a refused name or an unreadable file throws.
shapes::Image loadImageSource(const std::string& baseDirectory, const std::string& source);

}  // namespace graphics
