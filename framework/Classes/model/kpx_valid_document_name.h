#pragma once
// The rule for a document's name (its title without the extension), used by document rename and
// the rename command: 1 to 200 UTF-16 code units, no control character (below 32, or 127) and
// none of " * . / : < > ? \ . A full stop is refused anywhere because the extension is added by
// the system; the vertical bar, spaces (leading and trailing too) and every character from 128 up
// are allowed. Text that is not valid UTF-8 is refused: it could not be a name on the device.

#include <string_view>

namespace kpx {

bool isValidDocumentName(std::string_view name);

}  // namespace kpx
