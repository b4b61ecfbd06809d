#include "platform/foundation/strings.h"

#include <unicode/unorm2.h>

namespace ns {

std::string precomposedStringWithCanonicalMapping(std::string_view text) {
    bool ascii = true;
    for (unsigned char c : text) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    // ASCII is its own normal form; invalid bytes would become U+FFFD, changing a name the caller gave.
    if (ascii || !isValidUtf8(text)) return std::string(text);

    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return std::string(text);
    std::u16string source = toUtf16(text);
    const auto* units = reinterpret_cast<const UChar*>(source.data());
    auto length = static_cast<int32_t>(source.size());
    if (unorm2_isNormalized(nfc, units, length, &status) && U_SUCCESS(status)) return std::string(text);

    status = U_ZERO_ERROR;
    // Composition never lengthens UTF-16 text by more than a few units per character; ask again when it does.
    std::u16string result(source.size() + 16, u'\0');
    int32_t needed = unorm2_normalize(nfc, units, length, reinterpret_cast<UChar*>(result.data()),
                                      static_cast<int32_t>(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        result.assign(static_cast<std::size_t>(needed), u'\0');
        needed = unorm2_normalize(nfc, units, length, reinterpret_cast<UChar*>(result.data()), needed, &status);
    }
    if (U_FAILURE(status)) return std::string(text);
    result.resize(static_cast<std::size_t>(needed));
    return fromUtf16(result);
}

}  // namespace ns
