#pragma once
// The order of the cloud browser's listing, shared by its grid and list: by name, file type, size or
// creation date, collections before assets except by type.
#include <vector>
#include "assetkit/source/core/localization.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_item_identifier.h"
#include "assetkit/source/views/column_sort.h"

namespace assetra::mui {

enum CloudBrowserColumn : std::uint32_t { kColumnName = 0, kColumnType = 1, kColumnSize = 2, kColumnDate = 3 };

// -1, 0 or 1 as a sorts before, with or after b; `order` 1 is descending, any other ascending.
int NameSort(const Localization& localization, const TavexAssetraSVBItemIdentifier& a,
             const TavexAssetraSVBItemIdentifier& b, int order);
int TypeSort(const Localization& localization, const TavexAssetraSVBItemIdentifier& a,
             const TavexAssetraSVBItemIdentifier& b, int order);
int SizeSort(const Localization& localization, const TavexAssetraSVBItemIdentifier& a,
             const TavexAssetraSVBItemIdentifier& b, int order);
int DateSort(const Localization& localization, const TavexAssetraSVBItemIdentifier& a,
             const TavexAssetraSVBItemIdentifier& b, int order);

// Sorts stably by the comparator of the sort's column (any unknown column sorts by name).
void SortItemIdentifiers(const Localization& localization, std::vector<TavexAssetraSVBItemIdentifierPtr>& items,
                         ColumnSort sort);

}  // namespace assetra::mui
