/*
 * Finds, adds, updates and deletes generic-password items in the store of one access group. Each
 * call checks its dictionaries first, then loads the whole store and works on that array in
 * memory; a change is written by saving the whole array back. The LoadedStore local holds the
 * keychain's lock until the call returns, so the check and the save belong together. A return
 * before the save leaves the file as it was.
 */
#include "platform/security/sec_item.h"

#include <algorithm>

#include "platform/security/keychain_store.h"

namespace sec {

namespace {

// The attributes a query may match on and an update may change, besides the value data.
constexpr const char* kTextAttributes[] = {kSecAttrService, kSecAttrAccount, kSecAttrLabel, kSecAttrDescription};

bool isGenericPassword(const ns::Dictionary& dictionary) {
    auto it = dictionary.find(kSecClass);
    return it != dictionary.end() && it->second.isString() && it->second.stringValue() == kSecClassGenericPassword;
}

// Text attributes must be texts and the value data bytes; anything else is the caller's mistake.
bool wellFormed(const ns::Dictionary& dictionary) {
    for (const char* key : kTextAttributes) {
        auto it = dictionary.find(key);
        if (it != dictionary.end() && !it->second.isString()) return false;
    }
    auto group = dictionary.find(kSecAttrAccessGroup);
    if (group != dictionary.end() && !group->second.isString()) return false;
    auto data = dictionary.find(kSecValueData);
    return data == dictionary.end() || data->second.isData();
}

// Reads the group without checking its type, so wellFormed must have passed first. No group gives
// "", the application's own store.
std::string accessGroupOf(const ns::Dictionary& dictionary) {
    auto it = dictionary.find(kSecAttrAccessGroup);
    return it != dictionary.end() ? it->second.stringValue() : std::string();
}

std::string textOf(const ns::Value& item, const char* key) { return item[key].stringValue(); }

// An attribute missing from the query matches any value, while one given as "" matches only items
// where it is empty. A query with nothing but the class therefore matches every item in the store.
// The access group is not compared, since it has already chosen the file, and value data in a
// query is ignored.
bool matches(const ns::Value& item, const ns::Dictionary& query) {
    for (const char* key : kTextAttributes) {
        auto it = query.find(key);
        if (it != query.end() && it->second.stringValue() != textOf(item, key)) return false;
    }
    return true;
}

bool sameName(const ns::Value& a, const ns::Value& b) {
    return textOf(a, kSecAttrService) == textOf(b, kSecAttrService) &&
           textOf(a, kSecAttrAccount) == textOf(b, kSecAttrAccount);
}

ns::Value resultFor(const ns::Value& item, bool wantData, bool wantAttributes) {
    if (!wantAttributes) return wantData ? ns::Value(item[kSecValueData].dataValue()) : ns::Value();
    ns::Dictionary attributes = item.dictionaryValue();
    if (!wantData) attributes.erase(kSecValueData);
    // SecItemAdd does not store the class, so it is filled in here.
    attributes[kSecClass] = kSecClassGenericPassword;
    return attributes;
}

// Opens the query's store and loads it; the caller checks `status` before using either.
struct LoadedStore {
    std::unique_ptr<KeychainStore> store;
    ns::Array items;
    OSStatus status = errSecSuccess;

    // When open fails, its status stays and the items are empty; load sets the status only when
    // there is a store to load from.
    explicit LoadedStore(const std::string& group) {
        store = KeychainStore::open(group, &status);
        if (store) status = store->load(items);
    }
};

// A class that is present but not generic password is unimplemented; a missing class is a
// parameter error.
OSStatus checkQuery(const ns::Dictionary& query) {
    if (!isGenericPassword(query)) return query.count(kSecClass) ? errSecUnimplemented : errSecParam;
    return wellFormed(query) ? errSecSuccess : errSecParam;
}

}  // namespace

OSStatus SecItemCopyMatching(const ns::Dictionary& query, ns::Value* result) {
    if (result) *result = ns::Value();
    if (OSStatus status = checkQuery(query)) return status;
    std::string limit = kSecMatchLimitOne;
    if (auto it = query.find(kSecMatchLimit); it != query.end()) limit = it->second.stringValue();
    if (limit != kSecMatchLimitOne && limit != kSecMatchLimitAll) return errSecParam;
    bool wantData = query.count(kSecReturnData) && query.at(kSecReturnData).boolValue();
    bool wantAttributes = query.count(kSecReturnAttributes) && query.at(kSecReturnAttributes).boolValue();

    LoadedStore loaded(accessGroupOf(query));
    if (loaded.status) return loaded.status;
    ns::Array found;
    for (const ns::Value& item : loaded.items) {
        if (!matches(item, query)) continue;
        found.push_back(resultFor(item, wantData, wantAttributes));
        // SecItemAdd appends, so the first match is the one added earliest.
        if (limit == kSecMatchLimitOne) break;
    }
    if (found.empty()) return errSecItemNotFound;
    // With neither return flag the result stays null, and the status alone tells whether an item
    // exists.
    if (result && (wantData || wantAttributes)) {
        *result = limit == kSecMatchLimitOne ? found.front() : ns::Value(std::move(found));
    }
    return errSecSuccess;
}

OSStatus SecItemAdd(const ns::Dictionary& attributes, ns::Value* result) {
    if (result) *result = ns::Value();
    if (OSStatus status = checkQuery(attributes)) return status;
    std::string group = accessGroupOf(attributes);
    ns::Dictionary item;
    // Absent texts are stored as "", so an item without an account and one with the account ""
    // share a name and count as duplicates.
    for (const char* key : kTextAttributes) {
        auto it = attributes.find(key);
        item[key] = it != attributes.end() ? it->second.stringValue() : std::string();
    }
    if (!group.empty()) item[kSecAttrAccessGroup] = group;
    auto data = attributes.find(kSecValueData);
    item[kSecValueData] = data != attributes.end() ? data->second.dataValue() : ns::Data();
    ns::Date now = ns::Date::now();
    item[kSecAttrCreationDate] = now;
    item[kSecAttrModificationDate] = now;

    LoadedStore loaded(group);
    if (loaded.status) return loaded.status;
    ns::Value added(std::move(item));
    // The lock has been held since before the load, so no other user of the store can add the same
    // name between this check and the save.
    for (const ns::Value& existing : loaded.items) {
        if (sameName(existing, added)) return errSecDuplicateItem;
    }
    loaded.items.push_back(std::move(added));
    return loaded.store->save(loaded.items);
}

OSStatus SecItemUpdate(const ns::Dictionary& query, const ns::Dictionary& attributesToUpdate) {
    if (OSStatus status = checkQuery(query)) return status;
    // Items stay in their access group (naming their own group again is fine); the class cannot change either.
    if (!wellFormed(attributesToUpdate) ||
        (attributesToUpdate.count(kSecAttrAccessGroup) && accessGroupOf(attributesToUpdate) != accessGroupOf(query)) ||
        (attributesToUpdate.count(kSecClass) && !isGenericPassword(attributesToUpdate))) {
        return errSecParam;
    }
    LoadedStore loaded(accessGroupOf(query));
    if (loaded.status) return loaded.status;
    bool any = false;
    ns::Date now = ns::Date::now();
    for (ns::Value& item : loaded.items) {
        if (!matches(item, query)) continue;
        any = true;
        ns::Dictionary& fields = item.mutableDictionary();
        for (const char* key : kTextAttributes) {
            if (auto it = attributesToUpdate.find(key); it != attributesToUpdate.end()) fields[key] = it->second;
        }
        if (auto it = attributesToUpdate.find(kSecValueData); it != attributesToUpdate.end()) {
            fields[kSecValueData] = it->second;
        }
        // Each match gets the new time, even when its values were set to what they already were.
        fields[kSecAttrModificationDate] = now;
    }
    if (!any) return errSecItemNotFound;
    // Changed items may now collide with each other or with items the query left alone: giving the
    // account "c" to two matches "a" and "b" of one service makes their names equal. The whole
    // update is then refused, and the file keeps its contents because only the loaded array was
    // changed.
    for (std::size_t i = 0; i < loaded.items.size(); ++i) {
        for (std::size_t j = i + 1; j < loaded.items.size(); ++j) {
            if (sameName(loaded.items[i], loaded.items[j])) return errSecDuplicateItem;
        }
    }
    return loaded.store->save(loaded.items);
}

OSStatus SecItemDelete(const ns::Dictionary& query) {
    if (OSStatus status = checkQuery(query)) return status;
    LoadedStore loaded(accessGroupOf(query));
    if (loaded.status) return loaded.status;
    // remove_if moves the kept items to the front in their order and returns where they end. If
    // that is the end of the array, nothing matched and the file is not rewritten.
    auto kept = std::remove_if(loaded.items.begin(), loaded.items.end(),
                               [&](const ns::Value& item) { return matches(item, query); });
    if (kept == loaded.items.end()) return errSecItemNotFound;
    loaded.items.erase(kept, loaded.items.end());
    return loaded.store->save(loaded.items);
}

std::string SecCopyErrorMessageString(OSStatus status) {
    switch (status) {
        case errSecSuccess:
            return "No error.";
        case errSecUnimplemented:
            return "Function or operation not implemented.";
        case errSecIO:
            return "I/O error.";
        case errSecParam:
            return "One or more parameters passed to a function were not valid.";
        case errSecDuplicateItem:
            return "The specified item already exists in the keychain.";
        case errSecItemNotFound:
            return "The specified item could not be found in the keychain.";
        case errSecDecode:
            return "Unable to decode the provided data.";
        // Other codes are shown by number: -1 gives "OSStatus -1".
        default:
            return "OSStatus " + std::to_string(status);
    }
}

}  // namespace sec
