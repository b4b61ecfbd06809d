/*
 * Turns server notification events into change records for the sync kit and keeps the cached file
 * list in step with them. Apply picks one handler per event; the handler updates g_TavexFileList
 * and collects records through add. The own flag marks events of this client's own transactions
 * and mainly holds back item records, while the cache is still updated. Order matters throughout:
 * old paths are read before the cache changes, new ones after it. A false return leaves its reason
 * in the error, while true also covers events that need no action.
 */
#include "sync/cs_change_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"
#include "platform/synckit/inet_file_sys.h"
#include "platform/synckit/json_reader.h"
#include "platform/synckit/kit_log.h"
#include "sync/cs_long_poll.h"
#include "sync/tavex_file_list.h"
#include "sync/tavex_fs.h"

namespace tse {

using synckit::CFsItemChange;
using synckit::GsJsonReader;
using synckit::SibTermErr;
using synckit::kSibErrInternal;
using synckit::kSibErrRefused;

namespace {

bool ruleFailure(SibTermErr* error, int code, std::string text) {
    error->set(code, std::move(text));
    return false;
}

// Cuts a trailing property path off a resource, so that "x/ID/metadata/name" becomes "x/ID" and
// its last part is the id. Text without the suffix comes back unchanged.
std::string withoutSuffix(const std::string& text, const std::string& suffix) {
    return ns::hasSuffix(text, suffix) ? text.substr(0, text.size() - suffix.size()) : text;
}

}  // namespace

// Fills the working_ template and appends a copy. The type and path stay in working_ afterwards,
// and link and addFreeSpaceChange rely on that. The record's value keeps just the low 32 bits of
// the poll timestamp.
void CsChangeRules::add(int type, const std::string& path) {
    working_.type = static_cast<CFsItemChange::fsChangeType>(type);
    working_.path = path;
    working_.value = static_cast<std::uint32_t>(poll_.m_nLastTimestamp & 0xffffffff);
    records_.push_back(working_);
}

// Adds at most one free space record for as long as the flag stays set, however many deletions and
// quota events come in. It carries the path last left in working_.
void CsChangeRules::addFreeSpaceChange() {
    if (hasFreeSpaceChange_) return;
    hasFreeSpaceChange_ = true;
    add(CFsItemChange::freeSpaceChanged, working_.path);
}

// Success with an empty path is possible, and callers test for it separately before they add a
// record. Failure to find a path becomes an internal error that ends the event.
bool CsChangeRules::pathOf(const std::string& id, std::string* path, SibTermErr* error) {
    std::string text;
    if (g_TavexFileList.GetPathFromId(id, path, &text)) return true;
    return ruleFailure(error, kSibErrInternal, "can't get path for id " + id + ": " + text);
}

// A name the kit may take as one path component: not empty, ".", "..", and no "/", "\" or NUL.
bool CsChangeRules::nameLegal(const std::string& id, std::string* text) const {
    // The name is read from the cached record, so a new item must be stored before it is checked.
    // An uncached id counts as illegal and gets the same text.
    const CFileInfoTavexEx* record = g_TavexFileList.Find(id);
    if (!record) TavexTrace(__FILE__, __LINE__, "name check of an uncached id " + id);
    if (record && synckit::GsIsSafeName(record->name)) return true;
    *text = "filename empty or contains '/'";
    return false;
}

// Checks the cached links around an item before a handler detaches or removes it. The list's own
// error code is kept when it set one; a zero code becomes an internal error, so that a failure
// never looks like success.
bool CsChangeRules::relationsHold(const std::string& id, SibTermErr* error, const std::string& prefix) {
    std::string text;
    SibTermErr code;
    if (g_TavexFileList.CheckRelationships(id, &code, &text)) return true;
    error->set(code.code ? code.code : kSibErrInternal, prefix + text);
    synckit::g_lf.Log(1, "LongPoll::Poll: sErr=" + error->text);
    return false;
}

bool CsChangeRules::Apply(const ns::Value& event, SibTermErr* error) {
    std::string resource;
    std::string kind;
    std::string tid;
    GsJsonReader::GetStr(event, "resource", &resource);
    GsJsonReader::GetStr(event, "event", &kind);
    GsJsonReader::GetStr(event, "tid", &tid);
    // An event without a tid is never taken for the client's own.
    const bool own = !tid.empty() && g_TavexFileList.IsMyOwnTransaction(tid, "");
    // Held until the handler returns, because handlers keep pointers into the list across several
    // steps.
    std::lock_guard lock(g_TavexFileList.Lock());
    if (kind == "delete") return onDelete(resource, own, error);
    if (kind != "update") return true;
    std::string detail;
    std::string value;
    // The order of these tests decides the handler. A data.detail means something was added to a
    // folder, even if a data.value is present too. With a data.value, the last part of the
    // resource names the property, and values other than "true" for "trashed" mean a restore.
    // Events with neither field are sorted by resource, and what is neither metadata nor quota
    // counts as a content change.
    if (GsJsonReader::GetStr(event, "data.detail", &detail)) return onAdded(event, resource, own, error);
    if (GsJsonReader::GetStr(event, "data.value", &value)) {
        const std::string property = TavexLastPart(resource);
        if (property == "name") return onRename(resource, value, own, error);
        if (property != "trashed") return true;
        return ns::equalsCaseInsensitive(value, "true") ? onTrashed(resource, own, error) : onRestored(resource, own, error);
    }
    if (resource.find("metadata") != std::string::npos) return true;
    if (resource.find("profile/quota") != std::string::npos) return onQuota(event);
    return onContentChange(resource, own, error);
}

bool CsChangeRules::onDelete(const std::string& resource, bool own, SibTermErr* error) {
    addFreeSpaceChange();
    const std::string id = TavexLastPart(resource);
    std::string path;
    std::string text;
    // The path must be read before RemoveById below, as it comes from the cached record. An id
    // that is not cached has nothing to remove, so the event succeeds without an item record.
    if (!g_TavexFileList.GetPathFromId(id, &path, &text)) {
        poll_.cbFsLog(1, ns::format("got delete notification for uncached id %s, not notifying", id));
        return true;
    }
    working_.path = path;
    if (!nameLegal(id, &text)) {
        poll_.cbFsLog(1, ns::format("Illegal filename in path \"%s\", not notifying", path));
    } else if (!own) {
        add(CFsItemChange::deleted, path);
    }
    if (!g_TavexFileList.RemoveById(id, &text)) {
        return ruleFailure(error, kSibErrInternal, "couldn't remove file " + id + " from cache: " + text);
    }
    return true;
}

bool CsChangeRules::onAdded(const ns::Value& event, const std::string& resource, bool own, SibTermErr* error) {
    const std::string parentId = TavexLastPart(resource);
    if (!g_TavexFileList.Find(parentId)) {
        return ruleFailure(error, kSibErrInternal, "update: parent collection " + parentId + " not found in cache");
    }
    std::string detail;
    std::string uri;
    GsJsonReader::GetStr(event, "data.detail", &detail);
    GsJsonReader::GetStr(event, "data.uri", &uri);
    const std::string assetId = TavexLastPart(uri);
    if (detail != "resource_added") return true;
    // A cached asset is either the echo of a change made here or a move by someone else. An echo
    // is recognised by its marker, a created flag or a previous path, and consumes it, so a later
    // event for the same asset is handled as a real move.
    if (CFileInfoTavexEx* record = g_TavexFileList.Find(assetId)) {
        if (record->hasOwnChange(kOwnChangeCreated)) {
            record->removeOwnChange(kOwnChangeCreated);
            return true;
        }
        if (!record->previousPath.empty()) {
            record->previousPath.clear();
            return true;
        }
        TAVEX_CHECK(!own, "own move without a previous path: " + assetId);
        std::string oldPath;
        // The move away is recorded while the asset still hangs under its old folder: first the
        // descendants, then the asset itself. Once the parents are cleared, the old paths could no
        // longer be built.
        if (!pathOf(assetId, &oldPath, error)) return false;
        if (!NotifyChildren(assetId, true, false, error)) return false;
        if (!oldPath.empty()) add(CFsItemChange::movedFrom, oldPath);
        if (!relationsHold(assetId, error, "MOVE: cache error: ")) return false;
        if (CFileInfoTavexEx* oldParent = g_TavexFileList.Find(record->parents.front())) {
            std::erase(oldParent->children, assetId);
        }
        record->parents.clear();
        return link(assetId, parentId, own, error);
    }
    // The id comes from the server's text and becomes a cache key, so an unusable one ends the
    // event before anything is stored.
    if (!TavexIsSafeId(assetId)) return ruleFailure(error, kSibErrInternal, "unusable id in notification: " + uri);
    CFileInfoTavexEx record;
    SibTermErr metadataError;
    if (!poll_.GetAssetInfoFromNotification(&event, &record, &metadataError)) {
        synckit::g_lf.Log(1, "LongPoll::Poll: failed to get metadata from notification:" + metadataError.text);
        // The failed parse may have filled some fields, so the record starts afresh before the
        // metadata is requested from the server.
        record = CFileInfoTavexEx{};
        if (!poll_.GetAssetInfoAndParse(uri, &record, error)) {
            error->text = "LongPoll::Poll: Couldn't get info for new file: " + error->text;
            synckit::g_lf.Log(1, "LongPoll::Poll: sErr=" + error->text);
            return false;
        }
    }
    record.parents = {parentId};
    g_TavexFileList.SetAt(assetId, record);
    // Tells link which record type to add, as no add call has set it for a new asset.
    working_.type = CFsItemChange::created;
    return link(assetId, parentId, own, error);
}

// Last step of both a creation and a move: ties the asset to its folder in both directions,
// refreshes its path and reports it. Expects the asset to be stored already, with parents either
// empty or holding just parentId.
bool CsChangeRules::link(const std::string& assetId, const std::string& parentId, bool own, SibTermErr* error) {
    CFileInfoTavexEx* record = g_TavexFileList.Find(assetId);
    CFileInfoTavexEx* parent = g_TavexFileList.Find(parentId);
    if (!record || !parent) return ruleFailure(error, kSibErrInternal, "update: " + assetId + " or its folder left the cache");
    if (record->parents.empty()) record->parents.push_back(parentId);
    TAVEX_CHECK(std::ranges::find(record->parents, parentId) != record->parents.end(), "asset not under its new folder");
    TAVEX_CHECK(record->parents.size() == 1, "asset with more than one folder");
    if (!parent->hasChild(assetId)) parent->children.push_back(assetId);
    std::string text;
    if (nameLegal(assetId, &text)) {
        // The record's path follows its new folder.
        g_TavexFileList.RenameAssetById(assetId, "", &text);
        // A move has left movedFrom in working_ from its last add, which becomes movedTo here; a
        // creation arrives as created and stays so.
        const int type = working_.type == CFsItemChange::movedFrom ? CFsItemChange::movedTo : working_.type;
        std::string path;
        if (!pathOf(assetId, &path, error)) {
            TavexTrace(__FILE__, __LINE__, "no path for a linked asset");
            return false;
        }
        // The cache is already up to date here, so an own change or an empty path merely skips the
        // records. Otherwise the asset goes out before its descendants, so a folder is announced
        // ahead of its contents.
        if (!own && !path.empty()) {
            add(type, path);
            return NotifyChildren(assetId, false, false, error);
        }
        return true;
    }
    // A name the kit cannot take stays out of the cache, so the kit never lists it.
    SibTermErr relations;
    if (!relationsHold(assetId, &relations, "MOVE: cache error: ")) {
        *error = relations;
        return false;
    }
    // Logged before the removal, since the name is read through a pointer to the record being
    // removed.
    poll_.cbFsLog(1, ns::format("Illegal filename \"%s\" not notifying: %s", record->name, text));
    g_TavexFileList.RemoveById(assetId, &text);
    return true;
}

bool CsChangeRules::onRename(const std::string& resource, const std::string& value, bool own, SibTermErr* error) {
    const std::string id = TavexLastPart(withoutSuffix(resource, "/metadata/name"));
    CFileInfoTavexEx* record = g_TavexFileList.Find(id);
    if (!record) return ruleFailure(error, kSibErrInternal, "info for existing id not found");
    // Both the flag and a previous path are needed to recognise the echo of a rename made here.
    // Both are cleared, so the next rename event is treated as a new one.
    if (record->hasOwnChange(kOwnChangeRenamed) && !record->previousPath.empty()) {
        record->removeOwnChange(kOwnChangeRenamed);
        record->previousPath.clear();
        return true;
    }
    std::string oldPath;
    if (!pathOf(id, &oldPath, error)) return false;
    // Added before the new name is judged. If that name is illegal, this movedFrom stands alone
    // and the kit sees the item leave its old path.
    if (!own && !oldPath.empty()) add(CFsItemChange::movedFrom, oldPath);
    std::string text;
    if (!synckit::GsIsSafeName(value)) {
        // The item went away from the kit's view: its new name cannot be a path component.
        if (!relationsHold(id, error, "")) return false;
        poll_.cbFsLog(1, ns::format("Illegal filename \"%s\", not notifying: %s", value, "filename empty or contains '/'"));
        g_TavexFileList.RemoveById(id, &text);
        return true;
    }
    if (!g_TavexFileList.RenameAssetById(id, value, &text)) return ruleFailure(error, kSibErrInternal, text);
    if (!own) {
        std::string newPath;
        // The rename is already in the cache, so a missing path is only traced and the event still
        // succeeds, without a movedTo.
        if (!g_TavexFileList.GetPathFromId(id, &newPath, &text) || newPath.empty()) {
            TavexTrace(__FILE__, __LINE__, "no path after a rename of " + id);
        } else {
            add(CFsItemChange::movedTo, newPath);
        }
    }
    return true;
}

// Reports a trashed item with its descendants, deepest first, and drops it from the cache. The own
// deletion flag is cleared first, and an item no longer cached counts as done.
bool CsChangeRules::onTrashed(const std::string& resource, bool own, SibTermErr* error) {
    const std::string id = TavexLastPart(withoutSuffix(resource, "/metadata/trashed"));
    if (CFileInfoTavexEx* record = g_TavexFileList.Find(id)) record->removeOwnChange(kOwnChangeDeleted);
    std::string path;
    std::string text;
    if (!g_TavexFileList.GetPathFromId(id, &path, &text)) return true;
    // Must run before RemoveById, because the walk needs the cached children and their paths. The
    // item's own path was copied above, so its record can follow the removal.
    if (!own && !NotifyChildren(id, true, true, error)) return false;
    if (!g_TavexFileList.RemoveById(id, &text)) {
        return ruleFailure(error, kSibErrInternal, ns::format("Couldn't remove id '%s' from cache: %s", id, text));
    }
    if (!own && !path.empty()) add(CFsItemChange::deleted, path);
    return true;
}

// Brings an item back that is no longer in the cache: fetches its metadata, asks the server for
// its parents, stores it under the last one listed and reports it. A folder's contents are then
// fetched as well.
bool CsChangeRules::onRestored(const std::string& resource, bool own, SibTermErr* error) {
    TAVEX_CHECK(!own, "own restore");
    std::string base = withoutSuffix(resource, "/metadata/trashed");
    if (base.find("api/v1") == std::string::npos) {
        // Inserts the version part where it is absent, so "host/api/files/ID" becomes
        // "host/api/v1/files/ID". The relative form taken below, after "/api/", is then
        // "v1/files/ID".
        if (auto at = base.find("api/"); at != std::string::npos) base.replace(at, 4, "api/v1/");
    }
    const std::string id = TavexLastPart(base);
    if (!TavexIsSafeId(id)) return ruleFailure(error, kSibErrInternal, "unusable id in notification: " + resource);
    CFileInfoTavexEx record;
    if (!poll_.GetAssetInfoAndParse(base, &record, error)) {
        error->text = "Couldn't get info for undeleted file: " + error->text;
        synckit::g_lf.Log(1, "LongPoll::Poll: sErr=" + error->text);
        return false;
    }
    auto at = base.find("/api/");
    const std::string relative = at == std::string::npos ? base : base.substr(at + 5);
    synckit::SibHttpTxn txn;
    TavexFS& fs = *poll_.Owner();
    if (!fs.TavexRequest(txn, "GET", relative + "/metadata/rootcontext", fs.GetProgress(), error, true)) {
        error->text = "couldn't get rootcontext for id " + id + ": " + error->text;
        synckit::g_lf.Log(1, error->text);
        return false;
    }
    GsJsonReader reader;
    std::string parseError;
    if (!reader.Parse(txn.GetResponseText(), &parseError)) {
        ruleFailure(error, kSibErrInternal, "error parsing rootcontext JSON response" + parseError);
        synckit::g_lf.Log(1, error->text);
        return false;
    }
    const ns::Array* parents = reader.GetArray("value");
    if (!parents || parents->empty()) {
        ruleFailure(error, kSibErrInternal, "couldn't get parents list from rootcontext JSON response");
        synckit::g_lf.Log(1, error->text);
        return false;
    }
    std::string parentRef;
    GsJsonReader::GetStr(parents->back(), "id", &parentRef);
    const std::string parentId = TavexLastPart(parentRef);
    // A parent outside the cache means the item lies outside the cached tree, so it is neither
    // stored nor reported.
    if (!g_TavexFileList.Find(parentId)) return true;
    record.parents = {parentId};
    // Stored before the name check and the path lookup, since both read the cached record.
    g_TavexFileList.SetAt(id, record);
    working_.type = CFsItemChange::created;
    if (CFileInfoTavexEx* parent = g_TavexFileList.Find(parentId); parent && !parent->hasChild(id)) parent->children.push_back(id);
    std::string text;
    if (!nameLegal(id, &text)) {
        if (!relationsHold(id, error, "")) return false;
        poll_.cbFsLog(1, ns::format("Illegal filename \"%s\", not notifying: %s", record.name, text));
        g_TavexFileList.RemoveById(id, &text);
        return true;
    }
    std::string path;
    if (!pathOf(id, &path, error)) return false;
    if (!path.empty()) add(CFsItemChange::created, path);
    if (record.isFolder()) {
        synckit::SibHttpTxn listing;
        if (!fs.TavexRequest(listing, "GET", "sync/directories/" + id + "?recursive=true", fs.GetProgress(), error, true)) {
            return false;
        }
        GsJsonReader tree;
        if (!tree.Parse(listing.GetResponseText(), &parseError) || !tree.Root().isArray() || tree.Root().arrayValue().empty()) {
            return ruleFailure(error, kSibErrRefused, "bad listing of an undeleted folder: " + parseError);
        }
        if (!g_TavexFileList.Find(parentId)) return ruleFailure(error, kSibErrInternal, "parent for undeleted folder not found");
        // The entry stored above is replaced by the listed subtree, so that the NotifyChildren
        // call below finds the descendants. The parent is checked first, while the old entry is
        // still in place.
        g_TavexFileList.RemoveById(id, &text);
        std::string listError;
        if (!g_TavexFileList.ListNode(fs, parentId, &tree.Root().arrayValue().front(), error, &listError)) {
            error->text = listError;
            return false;
        }
    }
    return NotifyChildren(id, false, false, error);
}

// Both sizes arrive as text in GiB. A value that does not parse, or parses as infinite or not a
// number, resets the quota cache to -1 and adds no record, yet the event still succeeds.
bool CsChangeRules::onQuota(const ns::Value& event) {
    std::string usedText;
    std::string quotaText;
    double used = 0;
    double quota = 0;
    bool ok = GsJsonReader::GetStr(event, "data.storage_used", &usedText) && std::sscanf(usedText.c_str(), "%lf", &used) == 1;
    if (!ok) synckit::g_lf.Log(1, "LongPoll::Poll: Quota: Error parsing used space");
    if (ok) {
        ok = GsJsonReader::GetStr(event, "data.storage_quota", &quotaText) && std::sscanf(quotaText.c_str(), "%lf", &quota) == 1;
        if (!ok) synckit::g_lf.Log(1, "LongPoll::Poll: Quota: Error parsing total space");
    }
    if (!ok || !std::isfinite(used) || !std::isfinite(quota)) {
        g_TavexFileList.SetQuotaCache(-1, -1, -1);
        return true;
    }
    constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
    // With a quota of "10" and "2.5" used, 7.5 GiB gives 8053063680 free bytes. Usage above the
    // quota gives 0, and the upper bound keeps the conversion within a signed 64-bit integer.
    const auto freeBytes = static_cast<std::int64_t>(std::clamp((quota - used) * kGiB, 0.0, 9.0e18));
    const auto totalBytes = static_cast<std::int64_t>(std::clamp(quota * kGiB, 0.0, 9.0e18));
    g_TavexFileList.SetQuotaCache(freeBytes, totalBytes, poll_.m_nLastTimestamp);
    addFreeSpaceChange();
    return true;
}

bool CsChangeRules::onContentChange(const std::string& resource, bool own, SibTermErr* error) {
    const std::string id = TavexLastPart(resource);
    CFileInfoTavexEx* record = g_TavexFileList.Find(id);
    if (!record) {
        TavexTrace(__FILE__, __LINE__, "content change of an uncached file " + id);
        synckit::g_lf.Log(1, "LongPoll::Poll: sErr=Existing file not found in cache");
        return ruleFailure(error, kSibErrInternal, "Existing file not found in cache");
    }
    std::string path;
    std::string text;
    if (!own) {
        g_TavexFileList.GetPathFromId(id, &path, &text);
        TAVEX_CHECK(!path.empty(), "content change at the root");
        add(CFsItemChange::contentChanged, path);
    }
    // The server's answer goes into a copy, so a failed request leaves the cached record as it
    // was.
    CFileInfoTavexEx refreshed = *record;
    if (!poll_.GetAssetInfoAndParse(resource, &refreshed, error)) {
        error->text = "LongPoll::Poll: Couldn't get info for updated file: " + error->text;
        synckit::g_lf.Log(1, error->text);
        return false;
    }
    if (!synckit::GsIsSafeName(refreshed.name)) {
        synckit::g_lf.Log(1, "Illegal filename " + refreshed.name + " or path error, not notifying: filename empty or contains '/'");
        return true;
    }
    *g_TavexFileList.Find(id) = refreshed;
    // An empty new name keeps the name and refreshes the stored path, as in link; the path read
    // next follows the refreshed record.
    g_TavexFileList.RenameAssetById(id, "", &text);
    if (!pathOf(id, &path, error)) return false;
    if (!own && !path.empty()) add(CFsItemChange::contentChanged, path);
    return true;
}

// Adds a record for each descendant, but not for the folder itself, which is left to the caller.
// For F holding A, which holds b, post-order gives F/A/b then F/A, as needed when things go away;
// pre-order gives F/A then F/A/b. An uncached folder adds nothing, and records added before a
// failure stay in the list.
bool CsChangeRules::NotifyChildren(const std::string& folderId, bool postOrder, bool deleting, SibTermErr* error) {
    const CFileInfoTavexEx* folder = g_TavexFileList.Find(folderId);
    if (!folder) return true;
    const std::vector<std::string> children = folder->children;
    // Deleting takes precedence over the order; otherwise post-order means leaving the old place
    // and pre-order arriving at the new one.
    const int type = deleting ? CFsItemChange::deleted : postOrder ? CFsItemChange::movedFrom : CFsItemChange::movedTo;
    for (const auto& child : children) {
        if (postOrder && !NotifyChildren(child, postOrder, deleting, error)) return false;
        std::string path;
        std::string text;
        if (!g_TavexFileList.GetPathFromId(child, &path, &text)) {
            return ruleFailure(error, kSibErrRefused, "couldn't get path from id " + child);
        }
        TAVEX_CHECK(!path.empty(), "descendant at the root path");
        add(type, path);
        if (!postOrder && !NotifyChildren(child, postOrder, deleting, error)) return false;
    }
    return true;
}

}  // namespace tse
