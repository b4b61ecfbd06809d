#include "framework/Classes/model/kpx_title_suffix.h"

#include "platform/foundation/strings.h"

namespace kpx {
namespace {

// Nothing, or one space and at least one ASCII digit.
bool IsEmptyOrSpacedNumber(std::u32string_view rest) {
    if (rest.empty()) return true;
    if (rest.size() < 2 || rest[0] != U' ') return false;
    for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] < U'0' || rest[i] > U'9') return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> StemBeforeTitleSuffix(std::string_view title, std::string_view suffix) {
    // Simple case mapping is one code point to one, so positions in the folded text are positions in
    // the title.
    const std::u32string original = ns::toUtf32(title);
    const std::u32string folded = ns::toUtf32(ns::lowercased(title));
    const std::u32string foldedSuffix = ns::toUtf32(ns::lowercased(suffix));
    if (folded.size() != original.size()) return std::nullopt;
    for (std::size_t start = 0; start + foldedSuffix.size() <= folded.size(); ++start) {
        if (folded.compare(start, foldedSuffix.size(), foldedSuffix) != 0) continue;
        if (!IsEmptyOrSpacedNumber(std::u32string_view(folded).substr(start + foldedSuffix.size()))) continue;
        if (start == 0) return std::nullopt;
        return ns::fromUtf32(std::u32string_view(original).substr(0, start));
    }
    return std::nullopt;
}

}  // namespace kpx
