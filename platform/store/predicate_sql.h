#pragma once
// A predicate as SQL over an entity's table, and the same predicate evaluated on values in memory;
// internal to the store. Keys must be attributes of the entity that are not transformable.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/store/entity_description.h"
#include "platform/store/predicate.h"
#include "platform/store/sql_value.h"

namespace store::detail {

// The SQL condition; the constants are appended to `parameters` in placeholder order.
std::optional<std::string> predicateSql(const Predicate& predicate, const EntityDescription& entity,
                                        std::vector<SqlValue>& parameters, ns::ErrorPtr* error);

// The attribute a predicate or sort key may name; null (with the error) otherwise.
const AttributeDescription* comparableAttribute(const EntityDescription& entity, const std::string& key,
                                                ns::ErrorPtr* error);

// Evaluates a predicate that predicateSql accepted; `valueOf` gives the object's column value.
bool evaluatePredicate(const Predicate& predicate, const EntityDescription& entity,
                       const std::function<SqlValue(const AttributeDescription&)>& valueOf);

}  // namespace store::detail
