/*
 * Reads one generic-password item on construction and keeps its value with a flag telling whether
 * the item was found; that flag later decides between adding and updating. Read, write and delete
 * all start from the same query, so they address the same item.
 */
#include "framework/Classes/services/kpx_keychain_item_wrapper.h"

#include <utility>

#include "platform/security/sec_item.h"

KPXKeychainItemWrapper::KPXKeychainItemWrapper(std::string identifier, std::optional<std::string> accessGroup)
    : identifier_(std::move(identifier)), accessGroup_(std::move(accessGroup)) {
    ns::Dictionary query = itemQuery();
    // One match with both attributes and data requested comes back as a single dictionary, with
    // the bytes under kSecValueData.
    query[sec::kSecMatchLimit] = sec::kSecMatchLimitOne;
    query[sec::kSecReturnAttributes] = true;
    query[sec::kSecReturnData] = true;
    ns::Value found;
    if (sec::SecItemCopyMatching(query, &found) == sec::errSecSuccess && found.isDictionary()) {
        const ns::Data& data = found[sec::kSecValueData].dataValue();
        valueData_.assign(data.begin(), data.end());
        stored_ = true;
    }
}

ns::Dictionary KPXKeychainItemWrapper::itemQuery() const {
    ns::Dictionary query;
    query[sec::kSecClass] = sec::kSecClassGenericPassword;
    query[sec::kSecAttrService] = identifier_;
    if (accessGroup_) query[sec::kSecAttrAccessGroup] = *accessGroup_;
    return query;
}

ns::Dictionary KPXKeychainItemWrapper::emptyAttributes() const {
    ns::Dictionary attributes = itemQuery();
    attributes[sec::kSecAttrAccount] = "";
    attributes[sec::kSecAttrLabel] = "";
    attributes[sec::kSecAttrDescription] = "";
    return attributes;
}

void KPXKeychainItemWrapper::setValueData(const std::optional<std::string>& value) {
    // With no item the held value is empty, so setting "" adds nothing; over a stored "abc" it
    // writes empty data.
    if (!value || *value == valueData_) return;
    valueData_ = *value;
    write();
}

void KPXKeychainItemWrapper::write() {
    const ns::Data data(valueData_.begin(), valueData_.end());
    if (!stored_) {
        ns::Dictionary attributes = emptyAttributes();
        attributes[sec::kSecValueData] = data;
        stored_ = sec::SecItemAdd(attributes) == sec::errSecSuccess;
        return;
    }
    // Only the data is listed, so the item's other attributes stay as stored.
    ns::Dictionary changes;
    changes[sec::kSecValueData] = data;
    sec::SecItemUpdate(itemQuery(), changes);
}

void KPXKeychainItemWrapper::resetKeychainItem() {
    sec::SecItemDelete(itemQuery());
    valueData_.clear();
    // Makes a later setValueData add a new item instead of updating one.
    stored_ = false;
}
