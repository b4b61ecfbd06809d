#pragma once
// The analysis rules of a job: from what each side holds now and what both held at the last sync, the
// action for one item; and the revision that keeps a folder whose contents must stay.

#include <vector>

#include "platform/synckit/sync_state.h"
#include "platform/synckit/sync_tree.h"

namespace synckit {

// `left` and `right` hold attributes kAttrNone for a side without the item; `last` is null when the item was
// not there at the last sync. Both sides must hold the same kind of item where both have it.
char GsDecideAction(const CFileInfo& left, const CFileInfo& right, const GsSyncedItem* last, int direction);

// True when the side's item differs from what it was at the last sync.
bool GsSideChanged(const CFileInfo& now, const GsSyncedItem* last, int side);

// A folder to be deleted on one side while something below it stays there is kept: in a two-way job it is
// made again on the other side, in a one-way job the deletion is dropped. The tree is in pre-order.
void GsKeepFoldersWithSurvivors(std::vector<CSyncPairAndAction>& tree, int direction);

// Whether the item is on the side once its pending action is done.
bool GsExistsAfter(const CSyncPairAndAction& item, int side);

}  // namespace synckit
