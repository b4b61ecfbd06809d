/*
 * Maps string keys to keychain items by making a short-lived item wrapper for each call, so no
 * value is cached between calls. The two process-wide stores are made lazily under one mutex. The
 * host's answer is read only when the shared store is made, so the host strings must be registered
 * before its first use.
 */
#include "framework/Classes/services/kpx_keychain.h"

#include <mutex>
#include <utility>

#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/services/kpx_keychain_item_wrapper.h"
#include "platform/foundation/bundle.h"

namespace {

constexpr const char* kSharedGroupName = "com.tavex.skyvault";

// A prefix of "AB12" gives "AB12.com.tavex.skyvault"; a missing main bundle counts as an empty
// prefix.
std::string groupWithTeamPrefix(const char* infoKey) {
    std::string prefix;
    if (auto bundle = ns::Bundle::main()) prefix = bundle->objectForInfoDictionaryKey(infoKey).stringValue();
    // Without a configured prefix the bare group name is used rather than one starting with a dot.
    return prefix.empty() ? std::string(kSharedGroupName) : prefix + "." + kSharedGroupName;
}

// The mutex guards the two pointers only; a store's own access group is read and changed without
// it.
struct Stores {
    std::mutex mutex;
    std::shared_ptr<KPXKeychain> privateStore;
    std::shared_ptr<KPXKeychain> sharedStore;
};

Stores& stores() {
    static Stores instance;
    return instance;
}

}  // namespace

KPXKeychain::KPXKeychain(std::optional<std::string> accessGroup) : accessGroup_(std::move(accessGroup)) {}

std::shared_ptr<KPXKeychain> KPXKeychain::privateKeychain() {
    std::lock_guard lock(stores().mutex);
    if (!stores().privateStore) stores().privateStore = std::make_shared<KPXKeychain>();
    return stores().privateStore;
}

std::shared_ptr<KPXKeychain> KPXKeychain::sharedKeychain() {
    std::lock_guard lock(stores().mutex);
    if (!stores().sharedStore) {
        std::optional<std::string> answer;
        // With no host registered the answer stays empty, which selects the production group, and
        // the store made from it is kept for later calls.
        if (auto host = kpx::HostStrings()) answer = host->modelSharedKeychainAccessGroup();
        stores().sharedStore = std::make_shared<KPXKeychain>(accessGroupForHostAnswer(answer));
    }
    return stores().sharedStore;
}

std::string KPXKeychain::accessGroupForHostAnswer(const std::optional<std::string>& answer) {
    if (!answer || *answer == kKPXModelSharedKeychainProductionAccessGroup) {
        return groupWithTeamPrefix(kKPXKeychainProductionTeamPrefixInfoKey);
    }
    if (*answer == kKPXModelSharedKeychainEnterpriseAccessGroup) {
        return groupWithTeamPrefix(kKPXKeychainEnterpriseTeamPrefixInfoKey);
    }
    return *answer;
}

void KPXKeychain::resetStoresForTesting() {
    std::lock_guard lock(stores().mutex);
    // Callers that still hold an old store go on using it with its old access group.
    stores().privateStore.reset();
    stores().sharedStore.reset();
}

std::optional<std::string> KPXKeychain::stringForKey(const std::string& key) const {
    KPXKeychainItemWrapper item(key, accessGroup_);
    if (item.valueData().empty()) return std::nullopt;
    return item.valueData();
}

void KPXKeychain::setStringForKey(const std::optional<std::string>& string, const std::string& key) {
    // Making the wrapper reads the item first, which lets it skip an unchanged value and choose
    // between adding and updating.
    KPXKeychainItemWrapper item(key, accessGroup_);
    item.setValueData(string);
}

void KPXKeychain::resetValueForKey(const std::string& key) {
    KPXKeychainItemWrapper item(key, accessGroup_);
    item.resetKeychainItem();
}
