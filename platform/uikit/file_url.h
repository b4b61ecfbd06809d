#pragma once
// File URLs as the sheets hand them around ("file:///home/me/Pictures/a%20b.png").

#include <optional>
#include <string>

namespace ui {

// An absolute path as a file URL, with every byte outside the unreserved set and "/" percent-encoded.
std::string fileURLWithPath(const std::string& path);
// The path of a "file://" URL (an empty or "localhost" host only), percent-decoded; a plain absolute path
// is taken as it is. Nothing for other URLs, relative paths and broken escapes.
std::optional<std::string> pathFromFileURL(const std::string& url);

}  // namespace ui
