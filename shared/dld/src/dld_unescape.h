#pragma once
// Pack values arrive with the escapes of string tables still in them; they are stored unescaped.

#include <string>

namespace dld {

// Replaces, in this order and each over the whole text without regard to case: "\n", "\b", "\f", "\t",
// "\v" by their control characters, two backslashes by one, then backslash-quote, backslash-double-quote
// and backslash-question-mark by the character alone. A backslash made by one step takes part in the
// later ones, as the server's packs expect.
std::string unescapePackValue(std::string text);

}  // namespace dld
