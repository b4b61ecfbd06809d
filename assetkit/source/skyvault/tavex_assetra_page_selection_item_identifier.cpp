/*
 * Builds the caption of a page entry from a translated word for the document type and the page's
 * number counted from 1.
 */
#include "assetkit/source/skyvault/tavex_assetra_page_selection_item_identifier.h"

#include "assetkit/source/core/session.h"
#include "platform/foundation/format.h"

namespace assetra::mui {

std::string GetAssetTypeLabel(const cloud::Item& item) {
    const std::string type = item.GetMimeType();
    const auto& localization = Session::Acquire().GetLocalization();
    // The match is exact, so a type with different letter case or an added parameter falls through
    // to the page word.
    if (type == "application/postscript" || type == "application/vectrane")
        return localization.TranslateZString("$$$/AssetraMui/PageSelector/Artboard=Artboard");
    return localization.TranslateZString("$$$/AssetraMui/PageSelector/Page=Page");
}

}  // namespace assetra::mui

std::string TavexAssetraPageSelectionItemIdentifier::getName() const {
    const auto& localization = assetra::mui::Session::Acquire().GetLocalization();
    // Without an asset the word is empty but the number stays: index 2 gives " 3" under the
    // default pattern.
    const std::string label = asset ? assetra::mui::GetAssetTypeLabel(*asset) : std::string();
    return ns::format(localization.TranslateZString("$$$/AssetraMui/PageSelector/Label=%@ %d"), label, pageNumber + 1);
}
