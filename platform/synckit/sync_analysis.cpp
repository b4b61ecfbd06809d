/*
 * Chooses an action for each item by comparing both sides with the record of the last sync, then
 * revises folder deletions across the finished tree. GsDecideAction turns two answers of
 * GsSideChanged and the job's direction into one action. GsKeepFoldersWithSurvivors runs
 * afterwards, asks GsExistsAfter what will remain, and writes its corrections to action2, leaving
 * `action` untouched.
 */
#include "platform/synckit/sync_analysis.h"

#include <map>

#include "platform/synckit/inet_file_sys.h"
#include "platform/synckit/job_options.h"

namespace synckit {

namespace {

bool sameContent(const CFileInfo& a, const CFileInfo& b) {
    // Two folders agree whatever their times; a file and a folder never do.
    if (a.isFolder() || b.isFolder()) return a.isFolder() == b.isFolder();
    return a.size == b.size && a.modTime == b.modTime;
}

}  // namespace

bool GsSideChanged(const CFileInfo& now, const GsSyncedItem* last, int side) {
    // Without a record, an item that exists is new and counts as changed.
    if (!last) return now.exists();
    if (!now.exists()) return true;
    if (now.isFolder() != last->isFolder) return true;
    if (now.isFolder()) return false;
    const GsSideSignature& was = side == 0 ? last->left : last->right;
    if (now.size != was.size || now.modTime != was.modTime) return true;
    // Size and second match by now, so a missing or equal identity settles it as unchanged.
    if (!now.identity.known() || !was.identity.known() || now.identity == was.identity) return false;
    // Another file, or one written again, within the same second and at the same size: only the content
    // can tell whether it changed.
    return now.contentHash.empty() || last->contentHash.empty() || now.contentHash != last->contentHash;
}

char GsDecideAction(const CFileInfo& left, const CFileInfo& right, const GsSyncedItem* last, int direction) {
    bool leftChanged = GsSideChanged(left, last, 0);
    bool rightChanged = GsSideChanged(right, last, 1);
    bool bothExist = left.exists() && right.exists();
    // Comes before the changes are weighed: the same file put on both sides would otherwise end as
    // a conflict.
    if (bothExist && sameContent(left, right)) return kActNone;

    // A one-way job carries its source's changes over whatever the destination did.
    if (direction == kDirLeftToRight) {
        // An unchanged source means no action, so the destination's own edits stay until the
        // source changes.
        if (!leftChanged) return kActNone;
        return left.exists() ? kActCopyToRight : (right.exists() ? kActDeleteRight : kActNone);
    }
    if (direction == kDirRightToLeft) {
        if (!rightChanged) return kActNone;
        return right.exists() ? kActCopyToLeft : (left.exists() ? kActDeleteLeft : kActNone);
    }

    if (!leftChanged && !rightChanged) return kActNone;
    if (leftChanged && !rightChanged) {
        return left.exists() ? kActCopyToRight : (right.exists() ? kActDeleteRight : kActNone);
    }
    if (!leftChanged && rightChanged) {
        return right.exists() ? kActCopyToLeft : (left.exists() ? kActDeleteLeft : kActNone);
    }
    // Changed on both sides.
    if (bothExist) return kActConflict;
    // A deletion against a change keeps the changed item.
    if (left.exists()) return kActCopyToRight;
    if (right.exists()) return kActCopyToLeft;
    return kActNone;
}

bool GsExistsAfter(const CSyncPairAndAction& item, int side) {
    char action = item.PendingAction();
    if (action == kActConflict || action == kActMoveRight || action == kActMoveLeft) return true;
    if (action == kActMovedAway) return false;
    if (action == kActStepAside) return false;
    // An item only on the left with kActCopyToRight is true for both sides.
    if (side == 0) return (item.Exists(0) && action != kActDeleteLeft) || action == kActCopyToLeft;
    return (item.Exists(1) && action != kActDeleteRight) || action == kActCopyToRight;
}

void GsKeepFoldersWithSurvivors(std::vector<CSyncPairAndAction>& tree, int direction) {
    std::map<std::string, std::array<bool, 2>> survivors;
    // Backwards through pre-order, children come before their folder, whose survivors are thus
    // complete when it is reached.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        CSyncPairAndAction& item = *it;
        if (item.isFolder) {
            auto found = survivors.find(item.path);
            std::array<bool, 2> keep = found == survivors.end() ? std::array<bool, 2>{} : found->second;
            char action = item.PendingAction();
            if (action == kActDeleteLeft && keep[0]) {
                item.action2 = direction == kDirTwoWay ? kActCopyToRight : kActNone;
            } else if (action == kActDeleteRight && keep[1]) {
                item.action2 = direction == kDirTwoWay ? kActCopyToLeft : kActNone;
            }
        }
        // Follows the revision, so a folder just kept counts for its own parent: if "/a/b/c"
        // stays, "/a/b" stays and then "/a".
        auto& parent = survivors[GsPathFolder(item.path)];
        for (int side = 0; side < 2; ++side) parent[side] = parent[side] || GsExistsAfter(item, side);
    }
}

}  // namespace synckit
