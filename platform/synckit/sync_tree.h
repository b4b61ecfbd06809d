#pragma once
// One item of a job's analysed tree: the same path on both sides, what each side holds, and what the job
// is going to do with it.

#include <array>
#include <string>

#include "platform/synckit/file_info.h"

namespace synckit {

// Pending action codes.
inline constexpr char kActNone = '=';
inline constexpr char kActCopyToLeft = 'A';   // the left side receives the right's item
inline constexpr char kActCopyToRight = '>';  // the right side receives the left's item
inline constexpr char kActDeleteLeft = 'D';
inline constexpr char kActDeleteRight = 'd';
inline constexpr char kActConflict = '!';     // changed on both sides: the left's version becomes a conflict copy
// A move: the item at `moveFrom` on the right (on the left) takes this path, as it did on the other side.
inline constexpr char kActMoveRight = 'R';
inline constexpr char kActMoveLeft = 'L';
inline constexpr char kActMovedAway = '~';   // the source of such a move: nothing is left to do with it
// The name clashes with another one on a side that folds case: the item steps aside under a conflict name
// on the side that holds it, and goes over under that name.
inline constexpr char kActStepAside = 'C';

// Item flags.
inline constexpr int kItemFlagSkipped = 2;  // left out by the masks

struct CSyncPairAndAction {
    std::string path;  // "/a/b"
    std::array<CFileInfo, 2> side;  // attributes kAttrNone where the side has nothing
    bool isFolder = false;
    char action = kActNone;   // as analysed
    char action2 = 0;         // a later revision of it, when not zero
    int flags = 0;
    int depth = 0;
    std::string moveFrom;  // for kActMoveRight / kActMoveLeft

    char PendingAction() const { return action2 ? action2 : action; }
    bool Exists(int s) const { return side[s].exists(); }
};

}  // namespace synckit
