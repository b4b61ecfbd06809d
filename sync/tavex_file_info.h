#pragma once
// The id cache's record of one cloud item: the kit's file information plus where the item sits in the tree
// (its full path, its one parent, its children), whether it is the account's root, and the marks of changes
// this client made to it and has not yet seen echoed by the service.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/synckit/file_info.h"

namespace tse {

// Kinds of own changes: created, deleted, name changed (the kit's change-type numbers 0 to 2).
inline constexpr int kOwnChangeCreated = 0;
inline constexpr int kOwnChangeDeleted = 1;
inline constexpr int kOwnChangeRenamed = 2;

struct CFileInfoTavexEx : synckit::CFileInfo {
    std::string path;  // "" for the root, "/name" in the root, parent's path + "/" + name below
    std::vector<std::string> parents;
    std::vector<std::string> children;
    bool isRoot = false;
    std::vector<int> ownChanges;
    std::string previousPath;  // the path before this client's last move, until the service echoes it

    bool hasOwnChange(int kind) const { return std::ranges::find(ownChanges, kind) != ownChanges.end(); }
    void addOwnChange(int kind) { ownChanges.push_back(kind); }
    void removeOwnChange(int kind) {
        if (auto at = std::ranges::find(ownChanges, kind); at != ownChanges.end()) ownChanges.erase(at);
    }
    bool hasChild(const std::string& id) const { return std::ranges::find(children, id) != children.end(); }
};

// One remembered transaction of this client.
struct TidInfo {
    double registered = 0;  // monotonic seconds
    std::string itemId;
    int notifications = 0;
};

}  // namespace tse
