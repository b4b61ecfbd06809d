#pragma once
// Z-strings: one literal that carries both the lookup key and the English default text,
// "$$$/Area/Key=Default text". Every user-visible text of the framework and the application is
// written as one and resolved each time it is shown, so a language pack loaded later shows in every
// later lookup.
//
// A text with placeholders ("$$$/Model/DocumentTitleFormat=Untitled %d") is resolved first and
// formatted afterwards with ns::format, never with printf: a translation may carry other specifiers
// than the English text, and ns::format prints a specifier without a fitting argument as written
// instead of reading past its arguments.

#include <optional>
#include <string>
#include <string_view>

namespace kpx {

// The text to show for a Z-string: the translation of its key from the main bundle's default table
// (a downloaded pack's table first, once the language-pack lookup is installed), else its default
// text, else (no "=" at all) the Z-string itself. Any other text comes back unchanged.
std::string LocalizeZString(std::string_view zstring);
std::string LocalizeZString(const std::string& zstring);
// A null pointer gives the empty text.
std::string LocalizeZString(const char* zstring);
// No text gives no text.
std::optional<std::string> LocalizeZString(const std::optional<std::string>& zstring);

// The first of the main bundle's preferred localisations, or "en" when it lists none.
std::string GetPreferredLocalization();

}  // namespace kpx
