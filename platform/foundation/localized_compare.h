#pragma once
// Comparing texts the way the user's language sorts them (names in a file list): accents and letter case
// count, after the base letters, so "apple" < "Banana" < "banana" in English.

#include <string>
#include <string_view>

namespace ns {

// The user's locale for sorting, from the first of LC_ALL, LC_COLLATE and LANG that is set ("de_DE.UTF-8"
// gives "de_DE"); "en_US" for the C and POSIX locales or none.
std::string currentLocaleIdentifier();

// -1, 0 or 1 as `a` sorts before, with or after `b` in the locale. Texts are UTF-8; an unknown locale sorts
// by the root rules.
int localizedCompare(std::string_view a, std::string_view b, const std::string& localeIdentifier);

}  // namespace ns
