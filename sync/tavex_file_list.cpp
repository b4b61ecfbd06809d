/*
 * Keeps the account's tree as a flat map of records by id, each naming its parent and children,
 * and looks items up in both directions. Path to id walks down from the root through the child
 * lists; id to path climbs the parent links. Each record also stores its full path, so a rename
 * rewrites it for the whole subtree, and a removal takes the subtree out and unlinks it from its
 * parent. Methods call one another with the entries lock held, which works because that mutex is
 * recursive. The root has to be entered first, since other items take their path from a parent
 * already present.
 */
#include "sync/tavex_file_list.h"

#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"
#include "platform/synckit/kit_log.h"

namespace tse {

TavexFileList g_TavexFileList;

namespace {

// Names compared without case, on code points; plain ASCII names (nearly all) without decoding.
bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    // With equal byte lengths one pass settles ASCII names: "Doc.txt" and "doc.TXT" match. The
    // first non-ASCII byte in either text hands both over whole, because tolower on single bytes
    // cannot fold a UTF-8 sequence.
    if (a.size() == b.size()) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto x = static_cast<unsigned char>(a[i]);
            const auto y = static_cast<unsigned char>(b[i]);
            if ((x | y) >= 0x80) return ns::equalsCaseInsensitive(a, b);
            if (x != y && std::tolower(x) != std::tolower(y)) return false;
        }
        return true;
    }
    // Different byte lengths rule out a match only when both texts are ASCII. Elsewhere case can
    // change the UTF-8 length: "Ⱥ" takes two bytes, its lower case "ⱥ" three.
    auto ascii = [](std::string_view text) {
        return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    return !(ascii(a) && ascii(b)) && ns::equalsCaseInsensitive(a, b);
}

}  // namespace

// Returns normally, so code after a failed check still runs; where it cannot go on, as in SetAt
// with an absent parent, it needs a return of its own.
void TavexTrace(const char* file, int line, const std::string& what) {
    synckit::g_lf.Log(0, std::string("ASSERT: ") + what + " (" + file + ":" + std::to_string(line) + ")");
}

bool TavexIsSafeId(const std::string& id) {
    if (id.empty() || id == "." || id == "..") return false;
    return std::ranges::all_of(id, [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.'; });
}

// Both results have to be tested, because GetIdFromPath also returns 1, with an empty id, for a
// path that leads to no item.
bool TavexIdForPath(const std::string& path, std::string* id) {
    return g_TavexFileList.GetIdFromPath(path, id) != 0 && !id->empty();
}

// "/api/sync/files/abc" gives "abc" and text without a slash comes back whole. Text ending in a
// slash gives "", which TavexIsSafeId refuses.
std::string TavexLastPart(const std::string& text) {
    auto slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

TavexFileList::TavexFileList() : clock_(ns::SystemClock::shared()) {
    entries_.reserve(17);
    transactions_.reserve(17);
}

bool TavexFileList::IsEmpty() const {
    std::lock_guard lock(entriesLock_);
    return entries_.empty();
}

std::size_t TavexFileList::GetCount() const {
    std::lock_guard lock(entriesLock_);
    return entries_.size();
}

// The pointer outlives the lock taken here. Later insertions do not move records in an
// unordered_map, but removing this item or clearing the cache leaves the pointer dangling, so hold
// Lock() while using it.
CFileInfoTavexEx* TavexFileList::Find(const std::string& id) {
    std::lock_guard lock(entriesLock_);
    auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
}

CFileInfoTavexEx& TavexFileList::operator[](const std::string& id) {
    std::lock_guard lock(entriesLock_);
    auto found = entries_.find(id);
    if (found != entries_.end()) return found->second;
    TavexTrace(__FILE__, __LINE__, "no entry for id " + id);
    return entries_[id];
}

CFileInfoTavexEx* TavexFileList::GetRootElement() {
    std::lock_guard lock(entriesLock_);
    auto root = rootId_.empty() ? entries_.end() : entries_.find(rootId_);
    if (root != entries_.end() && root->second.isRoot) return &root->second;
    TavexTrace(__FILE__, __LINE__, "no root element");
    return nullptr;
}

// The path is derived from the parent's stored path: "/docs" and "a.txt" give "/docs/a.txt", and
// below the root, whose path is "", "docs" gives "/docs". The checks only log; an absent parent
// returns null with nothing stored. The id is not added to the parent's child list here, which
// ListNode does afterwards.
CFileInfoTavexEx* TavexFileList::SetAt(const std::string& id, const CFileInfoTavexEx& info) {
    std::lock_guard lock(entriesLock_);
    TAVEX_CHECK(!id.empty(), "empty id");
    std::string path;
    if (info.isRoot) {
        TAVEX_CHECK(entries_.empty(), "root entered into a cache that is not empty");
        TAVEX_CHECK(info.parents.empty(), "root with a parent");
        TAVEX_CHECK(info.name.empty(), "root with a name");
    } else {
        TAVEX_CHECK(info.parents.size() == 1, "item without exactly one parent: " + id);
        if (info.parents.empty()) return nullptr;
        auto parent = entries_.find(info.parents.front());
        if (parent == entries_.end()) {
            TavexTrace(__FILE__, __LINE__, "parent " + info.parents.front() + " of " + id + " not in the cache");
            return nullptr;
        }
        TAVEX_CHECK(parent->second.isFolder(), "parent of " + id + " is not a folder");
        path = parent->second.path + "/" + info.name;
    }
    CFileInfoTavexEx& stored = entries_[id] = info;
    // Replaces whatever path the caller's record carried, so the stored one agrees with the
    // parent.
    stored.path = path;
    if (info.isRoot) rootId_ = id;
    return &stored;
}

// Walks one component at a time: "/Docs/a.txt" looks for "Docs" among the root's children, then
// for "a.txt" among that folder's. The id is written only once the last component has matched, so
// a partial walk leaves it empty.
int TavexFileList::GetIdFromPath(const std::string& path, std::string* id) const {
    std::lock_guard lock(entriesLock_);
    id->clear();
    if (entries_.empty()) return 0;
    auto root = rootId_.empty() ? entries_.end() : entries_.find(rootId_);
    if (root == entries_.end() || !root->second.isRoot) return 0;
    const CFileInfoTavexEx* current = &root->second;
    std::string currentId = rootId_;
    if (path.empty()) {
        *id = currentId;
        return 1;
    }
    std::string_view text(path);
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    bool found = false;
    // Each component up to the next slash; a path ending in a slash ends with an empty component.
    for (bool more = true; more;) {
        auto slash = text.find('/');
        std::string_view component = text.substr(0, slash);
        more = slash != std::string_view::npos;
        text = more ? text.substr(slash + 1) : std::string_view();
        const CFileInfoTavexEx* next = nullptr;
        for (const auto& childId : current->children) {
            auto child = entries_.find(childId);
            if (child == entries_.end()) return 0;
            // An item this client has deleted but whose record is still cached is passed over, so
            // another child of the same name can be found instead.
            if (sameNameIgnoringCase(child->second.name, component) && !child->second.hasOwnChange(kOwnChangeDeleted)) {
                next = &child->second;
                currentId = childId;
                break;
            }
        }
        // Leaves with `found` still false, which tells an unresolved path from a finished walk.
        if (!next) break;
        current = next;
        found = !more;
    }
    if (!found) return 1;
    // Compared without case because the walk matched that way: a request for "/docs" may end at
    // the cached "/Docs".
    TAVEX_CHECK(sameNameIgnoringCase(current->path, path), "cached path " + current->path + " for " + path);
    *id = currentId;
    return 1;
}

// Builds the path from the item upwards, "/a.txt" and then "/docs/a.txt", until it reaches a
// record without parents; the root itself gives "". It uses names and parent links, not stored
// paths, so it also serves to check them. On failure `path` is left untouched, and `error` may be
// null.
bool TavexFileList::GetPathFromId(const std::string& id, std::string* path, std::string* error) const {
    std::lock_guard lock(entriesLock_);
    auto fail = [&](std::string text) {
        synckit::g_lf.Log(1, "TavexFileList::GetPathFromId: sErr=" + text);
        if (error) *error = std::move(text);
        return false;
    };
    auto found = entries_.find(id);
    if (found == entries_.end()) return fail("couldn't retrieve file info for id " + id);
    std::string built;
    const CFileInfoTavexEx* current = &found->second;
    while (!current->parents.empty()) {
        built = "/" + current->name + built;
        auto parent = entries_.find(current->parents.front());
        if (parent == entries_.end()) {
            return fail(ns::format("parentid %s not found, current path=%s", current->parents.front().c_str(), built.c_str()));
        }
        current = &parent->second;
    }
    TAVEX_CHECK(built == found->second.path, "built path " + built + " differs from " + found->second.path);
    *path = built;
    return true;
}

bool TavexFileList::RemoveById(const std::string& id, std::string* error) {
    std::lock_guard lock(entriesLock_);
    return removeLocked(id, error);
}

// Works depth first, so no record is left pointing to a parent already gone. The first failure
// ends the removal, and children removed before it stay removed.
bool TavexFileList::removeLocked(const std::string& id, std::string* error) {
    auto found = entries_.find(id);
    if (found == entries_.end()) return *error = "id " + id + " not found", false;
    if (found->second.isRoot) return *error = "can't remove root", false;
    // A copy is needed, because each recursive call erases its own id from this item's child list
    // while the loop runs.
    const std::vector<std::string> children = found->second.children;
    for (const auto& child : children) {
        std::string childError;
        if (!removeLocked(child, &childError)) {
            *error = "failed to remove '" + entries_[id].path + "': " + childError;
            return false;
        }
    }
    CFileInfoTavexEx& entry = entries_.at(id);
    TAVEX_CHECK(entry.parents.size() == 1, "item without exactly one parent: " + id);
    for (const auto& parentId : entry.parents) {
        auto parent = entries_.find(parentId);
        auto at = parent == entries_.end() ? std::vector<std::string>::iterator() : std::ranges::find(parent->second.children, id);
        if (parent == entries_.end() || at == parent->second.children.end()) {
            TavexTrace(__FILE__, __LINE__, "child missing from its parent");
            *error = "Asset ID '" + id + "' not found in parent ID '" + parentId + "'";
            return false;
        }
        parent->second.children.erase(at);
    }
    if (entries_.erase(id) != 1) return *error = "RemoveKey for '" + id + "' failed", false;
    return true;
}

bool TavexFileList::RenameAssetById(const std::string& id, const std::string& newName, std::string* error) {
    std::lock_guard lock(entriesLock_);
    return renameLocked(id, newName, error);
}

// Only the top call carries a new name; the recursion passes "" to keep each descendant's name and
// refresh its path. A slash is refused because it would split the name into two path components.
bool TavexFileList::renameLocked(const std::string& id, const std::string& newName, std::string* error) {
    if (newName.find('/') != std::string::npos) {
        TavexTrace(__FILE__, __LINE__, "new name with a slash");
        *error = "New Name '" + newName + "' is invalid";
        return false;
    }
    auto found = entries_.find(id);
    if (found == entries_.end()) return *error = "id " + id + " not found", false;
    CFileInfoTavexEx& entry = found->second;
    if (entry.isRoot) return *error = "can't rename root", false;
    if (entry.parents.empty()) return *error = "Cannot get parent for '" + id + "'", false;
    const std::string parentId = entry.parents.front();
    std::string parentPath;
    std::string pathError;
    if (!GetPathFromId(parentId, &parentPath, &pathError)) return *error = "Cannot get path for '" + parentId + "'", false;
    if (!newName.empty()) entry.name = newName;
    // A parent in the root, "/docs", becomes "/docs/", and the root's own "" becomes "/", so a
    // single slash precedes the name in both cases.
    if (parentPath.empty() || (parentPath.back() != '/' && parentPath.back() != '\\')) parentPath += "/";
    // Has to be set before the children are visited: each of them asks GetPathFromId for this
    // item's path, which compares the stored path with the one built from names.
    entry.path = parentPath + entry.name;
    const std::vector<std::string> children = entry.children;
    for (const auto& child : children) {
        std::string childError;
        if (!renameLocked(child, "", &childError)) {
            *error = "failed to rename child of '" + entries_[id].path + "': " + childError;
            return false;
        }
    }
    return true;
}

bool TavexFileList::CheckRelationships(const std::string& id, synckit::SibTermErr* termErr, std::string* error) const {
    std::lock_guard lock(entriesLock_);
    auto fail = [&](int code, std::string text) {
        synckit::g_lf.Log(1, "TavexFileList::CheckRelationships: sErr=" + text);
        termErr->code = code;
        *error = std::move(text);
        return false;
    };
    if (id.empty()) return fail(synckit::kSibErrInternal, "Empty ID");
    auto found = entries_.find(id);
    if (found == entries_.end()) return fail(synckit::kSibErrInternal, "ID not in the cache");
    if (found->second.parents.empty()) {
        TavexTrace(__FILE__, __LINE__, "orphaned file " + id);
        return fail(synckit::kSibErrInternal, "orphaned file in cache");
    }
    std::string parentPath;
    std::string pathError;
    // Climbing from the parent proves the whole chain of ancestors is cached, not just the nearest
    // one. A break in it is reported as refused, the earlier failures as internal.
    if (!GetPathFromId(found->second.parents.front(), &parentPath, &pathError)) {
        TavexTrace(__FILE__, __LINE__, "parent path unavailable");
        termErr->code = synckit::kSibErrRefused;
        *error = "can't get path for id " + found->second.parents.front() + ": " + pathError;
        return false;
    }
    return true;
}

void TavexFileList::RemoveAll() {
    std::lock_guard lock(entriesLock_);
    entries_.clear();
    rootId_.clear();
}

void TavexFileList::RemoveAllRefs() {
    RemoveAll();
    // PopulateAccountIndex gets here with the entries lock held, so the order is entries, then
    // transactions. Taking them the other way round elsewhere could deadlock.
    std::lock_guard lock(transactionLock_);
    transactions_.clear();
}

}  // namespace tse
