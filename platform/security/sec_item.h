#pragma once
// Keychain items of the generic-password class, with the platform's item calls, attribute keys and result
// codes. Items live in one store file per access group under <data root>/Library/Keychains/ (mode 0600 from
// the moment it is created, in a folder of mode 0700), written atomically.
//
// A query without an access group means the application's own store, never the shared ones, so the
// application's private items and a group's items stay apart. Item values never reach a log line or an
// error text: failures are result codes only.

#include <cstdint>
#include <string>

#include "platform/foundation/value.h"

namespace sec {

using OSStatus = std::int32_t;

inline constexpr OSStatus errSecSuccess = 0;
inline constexpr OSStatus errSecUnimplemented = -4;
inline constexpr OSStatus errSecIO = -36;
inline constexpr OSStatus errSecParam = -50;
inline constexpr OSStatus errSecDuplicateItem = -25299;
inline constexpr OSStatus errSecItemNotFound = -25300;
inline constexpr OSStatus errSecDecode = -26275;

inline constexpr const char* kSecClass = "class";
inline constexpr const char* kSecClassGenericPassword = "genp";

inline constexpr const char* kSecAttrAccessGroup = "agrp";
inline constexpr const char* kSecAttrService = "svce";
inline constexpr const char* kSecAttrAccount = "acct";
inline constexpr const char* kSecAttrLabel = "labl";
inline constexpr const char* kSecAttrDescription = "desc";
inline constexpr const char* kSecAttrCreationDate = "cdat";
inline constexpr const char* kSecAttrModificationDate = "mdat";
inline constexpr const char* kSecValueData = "v_Data";

inline constexpr const char* kSecReturnData = "r_Data";
inline constexpr const char* kSecReturnAttributes = "r_Attributes";
inline constexpr const char* kSecMatchLimit = "m_Limit";
inline constexpr const char* kSecMatchLimitOne = "m_LimitOne";
inline constexpr const char* kSecMatchLimitAll = "m_LimitAll";

// Finds items by class, access group and any of service, account, label and description. With the match
// limit one (the default) `result` gets the first match: its data (kSecReturnData), its attributes
// (kSecReturnAttributes) or its attributes with the data under kSecValueData (both); with the limit all, an
// array of those. errSecItemNotFound when nothing matches.
OSStatus SecItemCopyMatching(const ns::Dictionary& query, ns::Value* result);

// Adds an item: class, service and account (both "" when absent; together they name the item within its
// access group), label, description, access group and the value data. errSecDuplicateItem when the group
// holds an item of that service and account already. `result` (may be null) gets nothing.
OSStatus SecItemAdd(const ns::Dictionary& attributes, ns::Value* result = nullptr);

// Changes service, account, label, description or value data of every item the query matches.
OSStatus SecItemUpdate(const ns::Dictionary& query, const ns::Dictionary& attributesToUpdate);

// Deletes every item the query matches; errSecItemNotFound when there is none.
OSStatus SecItemDelete(const ns::Dictionary& query);

// A fixed text per result code (never anything of an item).
std::string SecCopyErrorMessageString(OSStatus status);

}  // namespace sec
