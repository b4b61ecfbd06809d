#pragma once
// The platform's ".strings" text tables:  "key" = "value";  with /* */ and // comments and C-style
// escapes, in UTF-8 or (with a byte-order mark) UTF-16.

#include <map>
#include <optional>
#include <string>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"

namespace ns {

using StringTable = std::map<std::string, std::string>;

// A malformed table gives an error (NSCocoaErrorDomain 3840, the line in the failure reason) and no
// entries at all, as the platform ignores a table it cannot read.
std::optional<StringTable> parseStringsFile(const Data& bytes, ErrorPtr* error = nullptr);

}  // namespace ns
