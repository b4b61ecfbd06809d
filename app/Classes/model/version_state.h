#pragma once
// What the application remembers per version: whether the what's-new information has been shown and
// whether downloaded language packs have been cleared since the update. Kept in the settings under
// "versionState" as {"version", "whatsNewDisplayed", "dldCleared"}; a state of another version starts
// over with both flags false.

#include <string>

#include "platform/foundation/value.h"

class VersionState {
public:
    // "2.9.2"; also the version in the language-pack address.
    static const std::string& currentVersion();

    // The state for the current version read from a stored dictionary (null or no dictionary: none).
    explicit VersionState(const ns::Value& dictionary = ns::Value());

    void loadVersionStateFromDictionary(const ns::Value& dictionary);
    ns::Dictionary dictionary() const;

    bool whatsNewDisplayed() const { return whatsNewDisplayed_; }
    void setWhatsNewDisplayed(bool value) { whatsNewDisplayed_ = value; }
    bool dldCleared() const { return dldCleared_; }
    void setDldCleared(bool value) { dldCleared_ = value; }
    const std::string& version() const { return version_; }
    void setVersion(std::string version) { version_ = std::move(version); }

private:
    bool whatsNewDisplayed_ = false;
    bool dldCleared_ = false;
    std::string version_;
};
