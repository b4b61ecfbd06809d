#include "platform/foundation/localized_compare.h"

#include <cstdlib>
#include <memory>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

namespace ns {

std::string currentLocaleIdentifier() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        std::string name(value);
        name = name.substr(0, name.find_first_of(".@"));
        if (name == "C" || name == "POSIX" || name.empty()) return "en_US";
        return name;
    }
    return "en_US";
}

namespace {

// Making a collator costs far more than a comparison, and sorting a list compares thousands of times: each
// thread keeps the collator of its last locale.
icu::Collator* collatorFor(const std::string& localeIdentifier) {
    thread_local std::string cachedLocale;
    thread_local std::unique_ptr<icu::Collator> cached;
    thread_local bool made = false;
    if (!made || cachedLocale != localeIdentifier) {
        UErrorCode status = U_ZERO_ERROR;
        cached.reset(icu::Collator::createInstance(icu::Locale::createCanonical(localeIdentifier.c_str()), status));
        if (U_FAILURE(status)) cached.reset();
        // Tertiary strength: case and accents are not folded away.
        if (cached) cached->setStrength(icu::Collator::TERTIARY);
        cachedLocale = localeIdentifier;
        made = true;
    }
    return cached.get();
}

}  // namespace

int localizedCompare(std::string_view a, std::string_view b, const std::string& localeIdentifier) {
    icu::Collator* collator = collatorFor(localeIdentifier);
    if (!collator) {
        // Without collation data the code points decide, which still gives a stable order.
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                     icu::StringPiece(b.data(), static_cast<int32_t>(b.size())),
                                                     status);
    if (U_FAILURE(status)) return 0;
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

}  // namespace ns
