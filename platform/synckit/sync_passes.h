#pragma once
// Revisions of an analysed tree that look at more than one item: moves (a file gone from one name and
// the same content come under another) and names that a side folding case would take for one.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/synckit/sync_state.h"
#include "platform/synckit/sync_tree.h"

namespace synckit {

// Item flag: the item waits for the next round of the job (its name is still taken on the other side).
inline constexpr int kItemFlagWaits = 4;

// A file deleted on one side whose recorded content hash equals that of a new file on the same side
// becomes a move on the other side: the new item gets kActMoveRight / kActMoveLeft with `moveFrom`, the
// old one kActMovedAway. `hashOf(item, side)` answers the content hash of the item on that side, or ""
// when it cannot tell (the file is then taken as new). Folders are never moved.
void GsFindMoves(std::vector<CSyncPairAndAction>& tree, const GsSyncState& state,
                 const std::function<std::string(CSyncPairAndAction&, int side)>& hashOf);

// On a side that folds case (`foldsCase`), two names of one folder that differ only in case are one
// name. Where an item would come to such a side under a name already taken there, or taken by another
// item coming at the same time, it steps aside (kActStepAside) and keeps its content under a conflict
// name; where the name is taken by an item going away in this round, it waits (kItemFlagWaits). A
// rename that changes only the case of a name moves the item and clashes with nothing.
void GsSeparateFoldedNames(std::vector<CSyncPairAndAction>& tree, std::array<bool, 2> foldsCase);

}  // namespace synckit
