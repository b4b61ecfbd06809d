#pragma once
// JSON text to and from ns::Value (objects become dictionaries, numbers integers or reals).

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/error.h"
#include "platform/foundation/value.h"

namespace ns {

// Any JSON value may be the root. Bad input (malformed text, invalid UTF-8, nesting deeper than 512)
// gives an NSCocoaErrorDomain error 3840 with the offset in the failure reason, never a partial value.
// Integers that fit 64 bits stay integers; larger ones become reals.
std::optional<Value> jsonFromData(std::string_view text, ErrorPtr* error = nullptr);
enum class JSONWriting {
    Compact,
    // Each value on a line of its own, indented by two spaces a level; easier on a person reading it.
    PrettyPrinted,
};

// UTF-8 text with keys in sorted order. Data, dates, NaN and infinities have no JSON form and fail
// with NSCocoaErrorDomain error 3851.
std::optional<std::string> dataFromJson(const Value& value, ErrorPtr* error = nullptr,
                                        JSONWriting writing = JSONWriting::Compact);

}  // namespace ns
