/*
 * Compares two browser items by name, date, size or type, and sorts a whole listing with one of
 * these comparisons. Each works out an ascending result, which ordered() flips for a descending
 * sort; the name, date and size forms first put collections before assets, and that part is not
 * flipped. SortItemIdentifiers takes the comparison from the column and needs pointers that are
 * not null.
 */
#include "assetkit/source/skyvault/cloud_browser_sort.h"

#include <algorithm>

#include "assetkit/source/skyvault/cloud_browser_list_texts.h"

namespace assetra::mui {

namespace {

using Identifier = TavexAssetraSVBItemIdentifier;

int sign(int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); }
// Reduces the result to a sign before negating it, since the smallest int has no positive
// counterpart.
int ordered(int r, int order) { return order == ColumnSort::kDescending ? -sign(r) : sign(r); }

// A collection before an asset whatever the order; nullopt when both are of one kind.
std::optional<int> collectionsFirst(const Identifier& a, const Identifier& b) {
    if (a.isCollection() && !b.isCollection()) return -1;
    if (!a.isCollection() && b.isCollection()) return 1;
    return std::nullopt;
}

std::string createdText(const Identifier& a) {
    // An identifier without an item sorts as empty text.
    const auto& item = a.getItemPtr();
    return item ? item->GetMetadata().GetCreated() : std::string();
}

std::string typeLabel(const Localization& localization, const Identifier& a) {
    const auto& item = a.getItemPtr();
    std::optional<std::string> mime;
    // Without valid metadata the type stays unset, which ends as an empty label.
    if (item && item->IsMetadataValid()) mime = item->GetMimeType();
    return MimeTypeToCommonType(localization, mime).value_or(std::string());
}

}  // namespace

int NameSort(const Localization& localization, const Identifier& a, const Identifier& b, int order) {
    if (auto first = collectionsFirst(a, b)) return *first;
    return ordered(localization.CompareNames(a.getName(), b.getName()), order);
}

int DateSort(const Localization& localization, const Identifier& a, const Identifier& b, int order) {
    if (auto first = collectionsFirst(a, b)) return *first;
    return ordered(localization.CompareNames(createdText(a), createdText(b)), order);
}

int SizeSort(const Localization&, const Identifier& a, const Identifier& b, int order) {
    if (auto first = collectionsFirst(a, b)) return *first;
    // Two collections have no size: equal, so a stable sort keeps their order.
    if (a.isCollection()) return 0;
    const auto size = [](const Identifier& i) { return i.getItemPtr() ? i.getItemPtr()->GetMetadata().GetSize() : 0; };
    const auto sa = size(a), sb = size(b);
    // Compared, not subtracted, so no difference can overflow: 10 against 20 gives -1, or 1 when
    // descending.
    return ordered(sa < sb ? -1 : (sa > sb ? 1 : 0), order);
}

int TypeSort(const Localization& localization, const Identifier& a, const Identifier& b, int order) {
    // Collections get no special place here and fall where their label puts them.
    return ordered(localization.CompareNames(typeLabel(localization, a), typeLabel(localization, b)), order);
}

void SortItemIdentifiers(const Localization& localization, std::vector<TavexAssetraSVBItemIdentifierPtr>& items,
                         ColumnSort sort) {
    int (*compare)(const Localization&, const Identifier&, const Identifier&, int) = NameSort;
    switch (sort.columnIndex) {
        case kColumnType: compare = TypeSort; break;
        case kColumnSize: compare = SizeSort; break;
        case kColumnDate: compare = DateSort; break;
        default: break;
    }
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        // Only a negative result means "before"; accepting 0 as well would break the strict
        // ordering std::stable_sort requires.
        return compare(localization, *a, *b, sort.order) < 0;
    });
}

}  // namespace assetra::mui
