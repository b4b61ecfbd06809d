// The process locale's decimal separator, from ICU's locale data, so that it does not depend on which
// C library locales happen to be installed.

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/ures.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "platform/foundation/format.h"

namespace ns {

namespace {

// The locale name as the C library reads it for numbers: LC_ALL wins over LC_NUMERIC, which wins over LANG.
std::string numericLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return {};
}

std::string separatorForLocale(const std::string& name) {
    // "de_DE.UTF-8@euro" -> "de_DE".
    const std::string base = name.substr(0, name.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX") return ".";
    // A name ICU has no data for would fall back to ICU's own default locale, not the one the user named.
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* bundle = ures_open(nullptr, base.c_str(), &status);
    const bool known = U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING;
    ures_close(bundle);
    if (!known) return ".";
    status = U_ZERO_ERROR;
    const icu::Locale locale(base.c_str());
    if (locale.isBogus()) return ".";
    const icu::DecimalFormatSymbols symbols(locale, status);
    if (U_FAILURE(status)) return ".";
    std::string separator;
    symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(separator);
    return separator.empty() ? "." : separator;
}

}  // namespace

std::string localeDecimalSeparator() {
    const std::string name = numericLocaleName();
    static std::mutex mutex;
    static std::map<std::string, std::string> known;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = known.find(name);
    if (found == known.end()) found = known.emplace(name, separatorForLocale(name)).first;
    return found->second;
}

}  // namespace ns
