#pragma once
// Text as the bytes the foundation's readers and writers take.

#include <string>

#include "platform/foundation/value.h"

inline ns::Data bytesOf(const std::string& text) { return ns::Data(text.begin(), text.end()); }
