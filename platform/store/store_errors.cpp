/*
 * Builds the store's errors and hands them to callers through optional out-parameters.
 */
#include "platform/store/store_errors.h"

namespace store {

ns::ErrorPtr storeError(long code, const std::string& description, const std::string& path, ns::ErrorPtr underlying) {
    ns::Dictionary info{{ns::NSLocalizedDescriptionKey, description}};
    if (!path.empty()) info[ns::NSFilePathErrorKey] = path;
    return ns::Error::make(ns::NSCocoaErrorDomain, code, std::move(info), std::move(underlying));
}

bool fail(ns::ErrorPtr* out, ns::ErrorPtr error) {
    // A null out-parameter means the caller wants no details, as when evaluatePredicate converts a
    // constant; the error is then dropped.
    if (out) *out = std::move(error);
    return false;
}

}  // namespace store
