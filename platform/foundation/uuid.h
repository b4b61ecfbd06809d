#pragma once
// Random identifiers in the platform's UUID string form.

#include <string>

namespace ns {

// A new random (version 4) UUID: 36 characters, upper-case hexadecimal in groups of 8-4-4-4-12
// joined by "-". "" when the system has no randomness to give.
std::string uuidString();

// Whether the text is a UUID string of that form (upper case only, nothing around it).
bool isUuidString(const std::string& text);

}  // namespace ns
