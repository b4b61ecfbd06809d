#pragma once
// Short strings (tokens, identifiers, an e-mail address) kept under string keys in the keychain, each
// key one generic-password item. The private store is the application's own keychain; the shared store
// is an access group several of the maker's applications share, so that a sign-in or the device
// identifier is seen by all of them. Used on the main thread.

#include <memory>
#include <optional>
#include <string>

// The host's answers to modelSharedKeychainAccessGroup that name the maker's two shared groups.
inline constexpr const char* kKPXModelSharedKeychainProductionAccessGroup = "Production";
inline constexpr const char* kKPXModelSharedKeychainEnterpriseAccessGroup = "Enterprise";

// The Info.plist settings that hold the team prefixes of those groups: they belong to the signing
// identity of the built application.
inline constexpr const char* kKPXKeychainProductionTeamPrefixInfoKey = "DorvoKeychainProductionTeamPrefix";
inline constexpr const char* kKPXKeychainEnterpriseTeamPrefixInfoKey = "DorvoKeychainEnterpriseTeamPrefix";

class KPXKeychain {
public:
    explicit KPXKeychain(std::optional<std::string> accessGroup = std::nullopt);

    // The application's own store (no access group), made on first use.
    static std::shared_ptr<KPXKeychain> privateKeychain();
    // The shared store, made on first use in the group the host names (see accessGroupForHostAnswer).
    static std::shared_ptr<KPXKeychain> sharedKeychain();

    // What the host's answer selects: "Production" or none the production group, "Enterprise" the
    // enterprise group (each the team prefix from Info.plist, a dot and "com.tavex.skyvault"), any other
    // text that text unchanged.
    static std::string accessGroupForHostAnswer(const std::optional<std::string>& answer);

    // Forgets both stores so that the next use makes them again (tests that change the host's answer).
    static void resetStoresForTesting();

    const std::optional<std::string>& accessGroup() const { return accessGroup_; }
    void setAccessGroup(std::optional<std::string> accessGroup) { accessGroup_ = std::move(accessGroup); }

    // The stored string; none when there is no item, its value is empty or the keychain cannot be read.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Stores the string under the key; none changes nothing. A failed write keeps the previous value.
    void setStringForKey(const std::optional<std::string>& string, const std::string& key);
    // Deletes the key's item.
    void resetValueForKey(const std::string& key);

private:
    std::optional<std::string> accessGroup_;
};
