#pragma once
// Small network helpers of the picker: where downloads land, text conversions and URL encoding.

#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace assetra::mui {

// The kit's download folder, then the subfolder (created with its parents; errors ignored) and the file
// name, each when not empty. Both names become single safe path components (SafePathComponent). Empty when
// the kit has no download folder. Any thread.
std::string GetDownloadLocationURL(const std::string& subfolder, const std::string& fileName);

// A name from a server used as one path component: kept when it is made only of letters, digits, "-", "_"
// and "." and is neither "." nor "..", else a digest of it (64 hexadecimal digits).
std::string SafePathComponent(std::string_view name);

// Text to a string value (the empty text for an empty one), and a value back to text (empty unless a
// string).
ns::Value Convert(const std::string& text);
std::string Convert(const ns::Value& value);

namespace cloud {

// Percent escapes for the UTF-8 text: everything but letters, digits, "-", ".", "_" and "~" is escaped,
// "!*'();:@&=+$,/?%#[]" among it.
std::string UrlEncode(std::string_view text);

}  // namespace cloud

}  // namespace assetra::mui
