/*
 * Both passes revise an analysed tree in place through `action2` and leave `action` as the
 * analysis made it. The first pairs a file gone from a side with a new file of the same content
 * there and turns the two into a move. The second finds names that would collide on a side folding
 * case, and has the later comer step aside or wait. Since it may undo a move through `moveFrom`,
 * moves have to be found before names are separated.
 */
#include "platform/synckit/sync_passes.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/synckit/inet_file_sys.h"
#include "platform/synckit/sync_analysis.h"

namespace synckit {

void GsFindMoves(std::vector<CSyncPairAndAction>& tree, const GsSyncState& state,
                 const std::function<std::string(CSyncPairAndAction&, int side)>& hashOf) {
    struct Direction {
        int changed;  // the side on which the user moved the file
        char gone;
        char added;
        char move;
    };
    for (const Direction d : {Direction{0, kActDeleteRight, kActCopyToRight, kActMoveRight},
                              Direction{1, kActDeleteLeft, kActCopyToLeft, kActMoveLeft}}) {
        const int other = 1 - d.changed;
        std::map<std::string, std::vector<std::size_t>> gone;  // by the content hash recorded for them
        // A new file whose size is not among these cannot hold a gone file's content, so hashOf is
        // not called for it.
        std::set<std::int64_t> goneSizes;
        for (std::size_t i = 0; i < tree.size(); ++i) {
            const CSyncPairAndAction& item = tree[i];
            if (item.flags & kItemFlagSkipped || item.isFolder || item.PendingAction() != d.gone) continue;
            if (item.Exists(d.changed) || !item.Exists(other)) continue;
            const GsSyncedItem* last = state.Find(item.path);
            if (!last || last->isFolder || last->contentHash.empty()) continue;
            gone[last->contentHash].push_back(i);
            goneSizes.insert((d.changed == 0 ? last->left : last->right).size);
        }
        if (gone.empty()) continue;
        for (CSyncPairAndAction& item : tree) {
            if (item.flags & kItemFlagSkipped || item.isFolder || item.PendingAction() != d.added) continue;
            // A path the record knows is not a new file, so it cannot be the target of a move.
            if (!item.Exists(d.changed) || item.Exists(other) || state.Find(item.path)) continue;
            if (!goneSizes.count(item.side[d.changed].size)) continue;
            const std::string hash = hashOf(item, d.changed);
            auto found = hash.empty() ? gone.end() : gone.find(hash);
            if (found == gone.end() || found->second.empty()) continue;
            // Of several files that held this content, one of the same name goes first: a file moved to
            // another folder keeps its name.
            auto& candidates = found->second;
            auto pick = std::ranges::find_if(candidates, [&](std::size_t g) { return GsPathName(tree[g].path) == GsPathName(item.path); });
            if (pick == candidates.end()) pick = candidates.begin();
            CSyncPairAndAction& source = tree[*pick];
            // A gone file serves one new file: with one gone and two new copies of it, the first
            // in tree order becomes the move and the second stays a copy.
            candidates.erase(pick);
            item.action2 = d.move;
            item.moveFrom = source.path;
            source.action2 = kActMovedAway;
        }
    }
}

void GsSeparateFoldedNames(std::vector<CSyncPairAndAction>& tree, std::array<bool, 2> foldsCase) {
    std::map<std::string, std::size_t> byPath;
    for (std::size_t i = 0; i < tree.size(); ++i) byPath[tree[i].path] = i;
    auto stepAside = [&](CSyncPairAndAction& item) {
        // A move into a taken name is no move: its source is deleted as analysed.
        if (auto source = byPath.find(item.moveFrom); !item.moveFrom.empty() && source != byPath.end()) {
            // With action2 cleared, PendingAction gives the analysed deletion again; left as
            // kActMovedAway, the old file would stay where it is.
            tree[source->second].action2 = 0;
        }
        item.moveFrom.clear();
        item.action2 = kActStepAside;
    };
    for (int f : {1, 0}) {
        if (!foldsCase[std::size_t(f)]) continue;
        std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> groups;  // folder, folded name
        for (std::size_t i = 0; i < tree.size(); ++i) {
            const CSyncPairAndAction& item = tree[i];
            // An item that stepped aside for the right side is passed over when the left side is
            // examined.
            if (item.flags & (kItemFlagSkipped | kItemFlagWaits) || item.PendingAction() == kActStepAside) continue;
            if (!item.Exists(f) && !GsExistsAfter(item, f)) continue;
            groups[{GsPathFolder(item.path), GsFoldedName(GsPathName(item.path))}].push_back(i);
        }
        for (const auto& [key, members] : groups) {
            if (members.size() < 2) continue;
            std::vector<std::size_t> present, comers;
            for (std::size_t m : members) (tree[m].Exists(f) ? present : comers).push_back(m);
            const bool presentStays = std::ranges::any_of(present, [&](std::size_t p) { return GsExistsAfter(tree[p], f); });
            bool nameGiven = presentStays;
            for (std::size_t c : comers) {  // in path order: the tree is sorted by name within a folder
                CSyncPairAndAction& comer = tree[c];
                const bool renamesPresent =
                    !comer.moveFrom.empty() && std::ranges::any_of(present, [&](std::size_t p) { return tree[p].path == comer.moveFrom; });
                // A rename of case only: "/Note.txt" is present and moved away, and "/note.txt"
                // comes with it as `moveFrom`. The comer keeps its move and takes the name, so
                // further comers step aside.
                if (renamesPresent && !presentStays) {
                    nameGiven = true;
                    continue;
                }
                if (nameGiven) {
                    stepAside(comer);
                } else if (!present.empty()) {
                    // The holder of the name goes away in this round but still has it now, so the
                    // comer is put off and not renamed.
                    comer.flags |= kItemFlagWaits;
                } else {
                    // Nobody holds the name: of two comers "/A.txt" and "/a.txt", the first in
                    // tree order keeps its name and the next steps aside.
                    nameGiven = true;
                }
            }
        }
    }
}

}  // namespace synckit
