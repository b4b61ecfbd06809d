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

// Loads the image `source` names; a refused name or an unreadable file throws. The folder is
// checked on the opened file itself, so what is read is what was checked.
shapes::Image loadImageSource(const std::string& baseDirectory, const std::string& source);

// Copies the image file at `file` into `baseDirectory` under its own name, or its name with "-N"
// added when that is taken by another file, and returns the name. A copy made before (the same
// bytes under one of those names) is used again. Throws when the file cannot be read or written.
std::string placeImageInFolder(const std::string& baseDirectory, const std::string& file);

}  // namespace graphics
