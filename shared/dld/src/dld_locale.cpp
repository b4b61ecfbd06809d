/*
 * Decides which locale name may be used in a file name and an address, taking the first acceptable
 * candidate.
 */
#include "shared/dld/src/dld_locale.h"

namespace dld {

bool isPlainLocaleName(const std::string& locale) {
    if (locale.empty() || locale.size() > 32) return false;
    for (char c : locale) {
        // Neither "." nor "/" passes, so "../x" cannot climb out of a folder.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

std::string chooseLocale(const std::optional<std::string>& configured, const std::optional<std::string>& userDefault,
                         const std::vector<std::string>& preferredLanguages) {
    if (configured && isPlainLocaleName(*configured)) return *configured;
    if (userDefault && isPlainLocaleName(*userDefault)) return *userDefault;
    // Only the first preferred language is considered; if it is refused, later ones are not tried.
    if (!preferredLanguages.empty() && isPlainLocaleName(preferredLanguages.front())) return preferredLanguages.front();
    return "en";
}

}  // namespace dld
