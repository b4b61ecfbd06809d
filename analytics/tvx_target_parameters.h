#pragma once
// The persistent targeting parameters: values other parts of the SDK keep (the lifetime value, the point of
// interest reached) that every targeting request sends along. Safe from any thread.

#include <optional>
#include <string>

#include "platform/foundation/value.h"

inline constexpr const char* LIFETIME_VALUE_KEY = "a.ltv.amount";

// Sets or replaces the entry.
void TVXTargetAddPersitentParameter(const std::string& name, const std::string& value);
void TVXTargetRemovePersistentParameter(const std::string& name);
// A copy of the table (empty before the first addition).
ns::Dictionary TVXTargetGetPersistentParameters();
void TVXTargetResetPersistentParametersForTesting();
