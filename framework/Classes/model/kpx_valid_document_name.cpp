/*
 * Checks a name's encoding first, then its length and characters on the UTF-16 form.
 */
#include "framework/Classes/model/kpx_valid_document_name.h"

#include <algorithm>
#include <string>

#include "platform/foundation/strings.h"

namespace kpx {

namespace {

constexpr std::size_t kMaxNameLength = 200;  // UTF-16 code units

bool isRefusedCodeUnit(char16_t unit) {
    if (unit < 32 || unit == 127) return true;
    static constexpr std::u16string_view kRefused = u"\"*./:<>?\\";
    return kRefused.find(unit) != std::u16string_view::npos;
}

}  // namespace

bool isValidDocumentName(std::string_view name) {
    if (!ns::isValidUtf8(name)) return false;
    // Length is counted after conversion, so a character outside the basic plane takes two units:
    // 100 emoji fit, 101 do not.
    const std::u16string units = ns::toUtf16(name);
    if (units.empty() || units.size() > kMaxNameLength) return false;
    return std::none_of(units.begin(), units.end(), isRefusedCodeUnit);
}

}  // namespace kpx
