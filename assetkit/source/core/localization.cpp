/*
 * Turns Z-strings into display text through a replaceable handler and compares names in the locale
 * read at construction. The constructor installs the default handler and an empty replacement
 * restores it, so TranslateZString can call the handler without testing it.
 */
#include "assetkit/source/core/localization.h"

#include <cctype>

#include "platform/foundation/localized_compare.h"

namespace assetra::mui {

std::string GetDefaultHandler_TranslateZString(const std::string& text) {
    static const std::string kPrefix = "$$$/";
    // The size must exceed the prefix so that the character after it exists; the cast keeps
    // isalnum defined for bytes above 127. "$$$/Kit/Save=Save as" gives "Save as", while a text
    // without "=" comes back whole.
    if (text.size() > kPrefix.size() && text.compare(0, kPrefix.size(), kPrefix) == 0 &&
        std::isalnum(static_cast<unsigned char>(text[kPrefix.size()]))) {
        const auto equals = text.find('=');
        if (equals != std::string::npos) return text.substr(equals + 1);
    }
    return text;
}

Localization::Localization() : mLocale(ns::currentLocaleIdentifier()), mHandler(GetDefaultHandler_TranslateZString) {}

int Localization::CompareNames(const std::string& a, const std::string& b) const {
    return ns::localizedCompare(a, b, mLocale);
}

void Localization::ChangeHandler_TranslateZString(TranslateZStringHandler handler) {
    mHandler = handler ? std::move(handler) : TranslateZStringHandler(GetDefaultHandler_TranslateZString);
}

std::string Localization::TranslateZString(const std::string& text) const { return mHandler(text); }

}  // namespace assetra::mui
