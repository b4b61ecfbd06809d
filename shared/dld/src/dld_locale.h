#pragma once
// The locale names the stored pack's file and the last segment of the download address, so only plain
// names are taken from any source.

#include <optional>
#include <string>
#include <vector>

namespace dld {

// Letters, digits, "-" and "_", at most 32 of them, at least one.
bool isPlainLocaleName(const std::string& locale);

// The first plain one of: the configured locale, the "dldLocale" user default, the first preferred
// language; else "en".
std::string chooseLocale(const std::optional<std::string>& configured, const std::optional<std::string>& userDefault,
                         const std::vector<std::string>& preferredLanguages);

}  // namespace dld
