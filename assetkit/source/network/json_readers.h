#pragma once
// Typed readers of a decoded JSON dictionary. Each returns true when the key holds a value of a usable
// type and writes it; otherwise it returns false and leaves the output as it was. JSON booleans count as
// numbers (0 and 1), as the platform's JSON reader makes them.

#include <string>

#include "platform/foundation/value.h"

namespace assetra::mui::cloud {

// A number gives its text; a non-empty string gives itself.
bool GetStringValue(const ns::Dictionary& dictionary, const std::string& key, std::string& value);
bool GetArrayValue(const ns::Dictionary& dictionary, const std::string& key, ns::Array& value);
bool GetDictionaryValue(const ns::Dictionary& dictionary, const std::string& key, ns::Dictionary& value);
// A number gives its int value (truncated); a non-empty string gives its leading integer (0 without one).
bool GetIntValue(const ns::Dictionary& dictionary, const std::string& key, int& value);
// A number gives whether it is not 0; a one-character string gives whether it is "1".
bool GetBoolValue(const ns::Dictionary& dictionary, const std::string& key, bool& value);

}  // namespace assetra::mui::cloud
