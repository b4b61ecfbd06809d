#pragma once
// The query string of a hit: "&key=value" pairs, and nested groups bracketed as "&key." ... "&.key".

#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "analytics/tvx_context_data.h"
#include "platform/foundation/value.h"

// A hit variable: a plain value (a dictionary is sent as a nested group) or a context-data tree.
using TVXVariable = std::variant<ns::Value, TVXContextTree>;
using TVXVariables = std::map<std::string, TVXVariable>;

// Percent-encodes the UTF-8 bytes of every character but the ASCII letters and digits and "-", ".", "_",
// "~", with upper-case hexadecimal digits.
std::string TVXURLEncode(std::string_view text);

// A value as the text a pair sends: texts as they are, numbers in decimal, arrays as their elements' texts
// joined by ",", anything else as its description.
std::string TVXValueText(const ns::Value& value);

// The pairs in key order; empty keys are skipped (a warning) and empty texts send nothing.
std::string TVXSerializeToQueryString(const TVXVariables& variables);
std::string TVXSerializeToQueryString(const ns::Dictionary& dictionary);
std::string TVXSerializeToQueryString(const TVXContextTree& tree);
