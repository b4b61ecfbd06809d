#pragma once
// One generic-password keychain item, named by its service (the identifier) within an access group
// (none: the application's own keychain). Made for one call and dropped afterwards: creating it reads
// the item, setting a new value writes it (added when missing, updated otherwise), resetting deletes it.
// Keychain failures are not reported; a failed read holds an empty item and a failed write leaves the
// keychain as it was.

#include <optional>
#include <string>

#include "platform/foundation/value.h"

class KPXKeychainItemWrapper {
public:
    KPXKeychainItemWrapper(std::string identifier, std::optional<std::string> accessGroup);

    // The item's value as UTF-8 text; empty when there is no item.
    const std::string& valueData() const { return valueData_; }
    // Writes `value` when it differs from the held one; nothing changes for the same value or none.
    void setValueData(const std::optional<std::string>& value);
    // Deletes the item and empties the held values.
    void resetKeychainItem();

private:
    // The class, service and access group: what names this item in every call.
    ns::Dictionary itemQuery() const;
    ns::Dictionary emptyAttributes() const;
    void write();

    std::string identifier_;
    std::optional<std::string> accessGroup_;
    std::string valueData_;
    bool stored_ = false;
};
