/*
 * Builds the share text by trying three forms, from the fullest to the shortest, and returning the
 * first that fits. Lengths are counted in UTF-16 units, not bytes.
 */
#include "app/Classes/view/social/social_share_text.h"

#include <memory>

#include "app/Classes/model/model.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/strings.h"

std::string SocialShareText::textForName(const std::string& name) {
    std::string text = ns::format("%@ - %@. #plumo", name, kpx::LocalizeZString(kBodyText));
    if (ns::utf16Length(text) <= kMaximumLength) return text;
    text = ns::format("%@ #plumo", name);
    if (ns::utf16Length(text) <= kMaximumLength) return text;
    // Only names of 100 units or more get here, so the cut always shortens; 89 units plus the 10
    // of "... #plumo" make 99.
    return ns::format("%@... #plumo", prefixWithinUtf16Units(name, kShortenedNameLength));
}

std::string SocialShareText::socialDefaultText() {
    auto model = Model::instance();
    auto document = model ? std::dynamic_pointer_cast<KPXDocument>(model->documentBeingEdited()) : nullptr;
    return textForName(document ? document->name() : std::string());
}

std::string SocialShareText::prefixWithinUtf16Units(const std::string& text, std::size_t units) {
    std::string prefix;
    std::size_t used = 0;
    for (char32_t c : ns::toUtf32(text)) {
        const std::size_t width = c > 0xFFFF ? 2 : 1;
        // With 88 units used, a two-unit character would make 90, so it is left out whole.
        if (used + width > units) break;
        used += width;
        ns::appendUtf8(prefix, c);
    }
    return prefix;
}
