#pragma once
// The platform's error codes of the object store (all in NSCocoaErrorDomain) and the not-found count.

#include <cstdint>
#include <limits>
#include <string>

#include "platform/foundation/error.h"

namespace store {

// What a count answers when it failed.
inline constexpr std::int64_t NSNotFound = std::numeric_limits<std::int64_t>::max();

inline constexpr long NSFileReadUnknownError = 256;
inline constexpr long NSFileReadCorruptFileError = 259;
inline constexpr long NSFileReadNoSuchFileError = 260;
inline constexpr long NSFileWriteUnknownError = 512;
inline constexpr long NSFileWriteOutOfSpaceError = 640;
inline constexpr long NSValidationNumberTooLargeError = 1610;
inline constexpr long NSValidationNumberTooSmallError = 1620;
inline constexpr long NSPersistentStoreInvalidTypeError = 134000;
inline constexpr long NSPersistentStoreIncompatibleSchemaError = 134020;
inline constexpr long NSPersistentStoreSaveError = 134030;
inline constexpr long NSPersistentStoreOperationError = 134070;
inline constexpr long NSPersistentStoreIncompatibleVersionHashError = 134100;
inline constexpr long NSMigrationError = 134110;
inline constexpr long NSMigrationManagerSourceStoreError = 134150;
inline constexpr long NSMigrationManagerDestinationStoreError = 134160;
inline constexpr long NSEntityMigrationPolicyError = 134170;
inline constexpr long NSSQLiteError = 134180;
inline constexpr long NSInferredMappingModelError = 134190;
inline constexpr long NSMigrationMissingMappingModelError = 134140;

// The domain of the underlying SQLite result codes.
inline constexpr const char* NSSQLiteErrorDomain = "NSSQLiteErrorDomain";

// An NSCocoaErrorDomain error with a description, the file it concerns (when given) and the error under it.
ns::ErrorPtr storeError(long code, const std::string& description, const std::string& path = {},
                        ns::ErrorPtr underlying = nullptr);

// Stores `error` in the caller's out-parameter when there is one; always returns false, so failures read
// `return fail(error, storeError(...));`.
bool fail(ns::ErrorPtr* out, ns::ErrorPtr error);

}  // namespace store
