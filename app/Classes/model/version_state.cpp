/*
 * Reads and writes the per-version flags as a dictionary. Loading takes whatever version the
 * dictionary names; the constructor then compares it with the current one and starts over on a
 * mismatch. Calling the load directly skips that comparison, so the object can then hold another
 * version's state.
 */
#include "app/Classes/model/version_state.h"

const std::string& VersionState::currentVersion() {
    static const std::string version = "2.9.2";
    return version;
}

VersionState::VersionState(const ns::Value& dictionary) {
    loadVersionStateFromDictionary(dictionary);
    // Loading a null value is the way to start over: it gives the current version with both flags
    // false. A stored "2.9.1" with both flags true ends up that way.
    if (version_ != currentVersion()) loadVersionStateFromDictionary(ns::Value());
}

void VersionState::loadVersionStateFromDictionary(const ns::Value& d) {
    // Everything is reset first, so a key missing from the dictionary gives false and not the
    // value of an earlier load. The version stays empty when the stored one is not text, which the
    // constructor treats as a mismatch.
    version_.clear();
    whatsNewDisplayed_ = false;
    dldCleared_ = false;
    if (!d.isDictionary()) {
        version_ = currentVersion();
        return;
    }
    // A state without a version belongs to the current one; a version that is no text matches none.
    if (const ns::Value* version = d.find("version"); !version || version->isNull()) {
        version_ = currentVersion();
    } else if (version->isString()) {
        version_ = version->stringValue();
    }
    if (const ns::Value* flag = d.find("whatsNewDisplayed")) whatsNewDisplayed_ = flag->boolValue();
    if (const ns::Value* flag = d.find("dldCleared")) dldCleared_ = flag->boolValue();
}

ns::Dictionary VersionState::dictionary() const {
    return {
        {"version", ns::Value(version_)},
        {"whatsNewDisplayed", ns::Value(whatsNewDisplayed_)},
        {"dldCleared", ns::Value(dldCleared_)},
    };
}
