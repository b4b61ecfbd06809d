#pragma once
// Recognising a title that already carries an invented suffix ("Sketch copy", "Sketch COPY 3",
// "Untitled 3-conflict 1"), so that a copy of a copy is numbered from the stem instead of growing
// "copy copy copy".

#include <optional>
#include <string>
#include <string_view>

namespace kpx {

// The part of `title` before the first place from which the rest of it is `suffix` (letter case
// ignored), alone or followed by one space and ASCII digits. Nothing when there is no such place or
// it is the very start of the title (a title that is only the suffix is kept whole). The suffix is
// taken literally: translated suffixes may hold any character.
std::optional<std::string> StemBeforeTitleSuffix(std::string_view title, std::string_view suffix);

}  // namespace kpx
