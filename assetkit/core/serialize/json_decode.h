#pragma once
// Decodes JSON text from a stream into a JsonValue tree in one pass, with optional limits on
// nesting depth and list length. Bad input never throws: it comes back as a JsonParseError.

#include <istream>
#include <string>

#include "assetkit/core/serialize/json_value.h"

namespace assetra::serialize {

struct JsonParseError {
    std::streampos position;
    std::string message;
};

// Only a document whose root is a map or a list is accepted, with nothing but white space after it.
// A depth limit of n accepts n + 1 nested levels (the root is one); a list limit of n accepts lists of
// up to n + 1 elements; 0 imposes no limit. On failure `value` holds what was built before the error.
bool JsonDecode(JsonValue& value, std::istream& stream, JsonParseError& error, unsigned depthLimit,
                unsigned listLimit);

}  // namespace assetra::serialize
