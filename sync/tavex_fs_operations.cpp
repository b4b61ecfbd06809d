// The cloud file system's metadata operations: stat, list, move or rename, delete, make a folder,
// modification time and free space. Each answers from or updates the id cache, so that the next call sees
// the new state without listing the account again.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"
#include "platform/synckit/inet_time.h"
#include "platform/synckit/json_reader.h"
#include "platform/synckit/kit_log.h"
#include "platform/synckit/url_escape.h"
#include "sync/tavex_file_list.h"
#include "sync/tavex_fs.h"

namespace tse {

using synckit::CFileInfo;
using synckit::GsPathFolder;
using synckit::GsPathName;
using synckit::SibHttpTxn;
using synckit::SibTermErr;
using synckit::kSibErrInternal;
using synckit::kSibErrRefused;

// The service's transaction id, when the answer carries one, is stored with the item's id. Callers
// run this before they look at the result, so the id of a refused request is kept too.
void TavexFS::recordTransaction(const SibHttpTxn& txn, const std::string& itemId) {
    std::string tid = txn.GetReceivedHeader("x-driftcell-tid").value_or("");
    if (!tid.empty()) g_TavexFileList.AddTransaction(tid, itemId);
}

// Answers from the cache alone, without a request. True with `notFound` set means the path is
// known to be absent; false means the cache could not answer, so a caller must not read false as
// absence.
bool TavexFS::GetInfo(const std::string& path, CFileInfo* info, bool* notFound, SibTermErr* error) {
    *info = CFileInfo{};
    *notFound = false;
    const std::string server = GetServerPath(path);
    std::lock_guard lock(g_TavexFileList.Lock());
    // While the first listing still runs on a long-poll connection, the root is reported as a
    // folder. This test has to come before the empty-cache test, which would otherwise fail the
    // root until the first records arrive.
    if (server.empty() && connectInfo_.longPoll && g_TavexFileList.populationInProgress) {
        info->attributes = synckit::kAttrFolder;
        return true;
    }
    if (g_TavexFileList.IsEmpty()) {
        error->set(kSibErrInternal, "ERROR: cache is empty");
        return false;
    }
    if (server.empty()) {
        info->attributes = synckit::kAttrFolder;
        return true;
    }
    std::string id;
    // Two outcomes look alike here: a return of 0 is a failed lookup, while a successful lookup
    // with an empty id means that no item has this path.
    if (g_TavexFileList.GetIdFromPath(server, &id) == 0) {
        error->set(kSibErrInternal, "error getting id");
        return false;
    }
    if (id.empty()) {
        *notFound = true;
        return true;
    }
    const CFileInfoTavexEx* record = g_TavexFileList.Find(id);
    if (!record) {
        error->set(kTavexErrNotCached, "file info for id " + id + " not found in cache");
        return false;
    }
    // An item deleted through this adapter keeps its record with a flag, so the flag has to be
    // turned into "not found" here. The copy below takes only the CFileInfo part of the record.
    if (record->hasOwnChange(kOwnChangeDeleted)) {
        *notFound = true;
        return true;
    }
    *info = static_cast<const CFileInfo&>(*record);
    return true;
}

// Lists one level from the folder's `children` ids, all under one lock so that the list and the
// records belong to the same state of the cache. On false, `items` may already hold some children
// and must not be used.
bool TavexFS::ListDir(const std::string& path, std::vector<CFileInfo>* items, SibTermErr* error) {
    items->clear();
    error->clear();
    std::lock_guard lock(g_TavexFileList.Lock());
    std::string id;
    if (!TavexIdForPath(GetServerPath(path), &id)) {
        error->set(kTavexErrNotCached, ns::format("Couldn't find ID for directory %s", path));
        return false;
    }
    const CFileInfoTavexEx* folder = g_TavexFileList.Find(id);
    if (!folder) {
        error->set(kTavexErrNotCached, "error getting file info for folder id " + id);
        return false;
    }
    for (const auto& childId : folder->children) {
        const CFileInfoTavexEx* child = g_TavexFileList.Find(childId);
        // One child without a record fails the whole listing, because a shortened list would look
        // as if that item did not exist.
        if (!child) {
            error->set(kTavexErrNotCached, "error getting info for file id " + childId);
            return false;
        }
        if (!child->hasOwnChange(kOwnChangeDeleted)) items->push_back(*child);
    }
    return true;
}

bool TavexFS::MoveFile(const std::string& from, const std::string& to, SibTermErr* error) {
    return MoveObject(true, from, to, error);
}

bool TavexFS::MoveFolder(const std::string& from, const std::string& to, SibTermErr* error) {
    return MoveObject(false, from, to, error);
}

// A move onto an existing item first moves that item aside under a temporary name, and deletes it only
// once the move went through; a failed move puts it back, so nothing is lost to a refused request.
bool TavexFS::MoveObject(bool isFile, const std::string& from, const std::string& to, SibTermErr* error) {
    // A change of case only, such as "Plan.txt" to "plan.txt", goes straight to the request.
    // Looking up the target first could find the very item being moved and set it aside as if it
    // were in the way.
    if (ns::equalsCaseInsensitive(from, to)) return sendMove(isFile, from, to, error);
    CFileInfo existing;
    bool notFound = false;
    if (!GetInfo(to, &existing, &notFound, error)) return false;
    if (notFound) return sendMove(isFile, from, to, error);

    const bool existingIsFile = !existing.isFolder();
    std::string aside;
    // Tries numbered names beside the target until the cache knows none by that name: for
    // "docs/plan.txt" first "docs/.plan.txt.replaced-1", then "docs/.plan.txt.replaced-2". A
    // failed lookup ends the move before anything was changed.
    for (int n = 1;; ++n) {
        aside = GsPathFolder(to) + "/" + ns::format(".%s.replaced-%d", GsPathName(to), n);
        CFileInfo taken;
        bool free = false;
        if (!GetInfo(aside, &taken, &free, error)) return false;
        if (free) break;
    }
    if (!sendMove(existingIsFile, to, aside, error)) return false;
    if (!sendMove(isFile, from, to, error)) {
        // The way back has its own error object, so the caller still gets the reason why the
        // actual move failed. If putting the item back fails as well, it stays under the temporary
        // name and the log says so.
        SibTermErr restoreError;
        if (!sendMove(existingIsFile, aside, to, &restoreError)) {
            synckit::g_lf.Log(0, "TavexFS::MoveObject: couldn't put back " + to + ": " + restoreError.text);
        }
        return false;
    }
    // The move itself is done by now, so a failed delete is only logged and the result stays true.
    // The replaced item then remains in the cloud under its temporary name.
    SibTermErr deleteError;
    if (!(existingIsFile ? DeleteFile(aside, &deleteError) : DeleteFolder(aside, &deleteError))) {
        synckit::g_lf.Log(0, "TavexFS::MoveObject: replaced item left at " + aside + ": " + deleteError.text);
    }
    return true;
}

// Sends one move or rename and then repeats it in the cache. It does not look at whether the
// target name is taken; MoveObject clears that beforehand, and a 403 from the service covers what
// the cache did not know.
bool TavexFS::sendMove(bool isFile, const std::string& from, const std::string& to, SibTermErr* error) {
    const bool internal = IsInternalPath(from) || IsInternalPath(to);
    TAVEX_CHECK(!internal, "move from or into the state folder: " + from + " -> " + to);
    const std::string fromFolder = GsPathFolder(GetServerPath(from));
    const std::string toFolder = GsPathFolder(GetServerPath(to));
    const std::string newName = GsPathName(GetServerPath(to));
    std::string id;
    std::string oldParent;
    std::string newParent;
    if (!TavexIdForPath(GetServerPath(from), &id) || !TavexIdForPath(fromFolder, &oldParent) || !TavexIdForPath(toFolder, &newParent)) {
        error->set(kSibErrInternal, "error getting item id or old/new parent folder id");
        return false;
    }
    const bool folderChanges = fromFolder != toFolder;
    // Only what changes is sent besides the old folder. With item 7 going from folder 3 to folder
    // 4 under the same name, the target is "sync/files/7?old_directory=3&directory=4"; a rename in
    // place has "&name=" and no "&directory=".
    std::string target = std::string(isFile ? "sync/files/" : "sync/directories/") + id + "?old_directory=" + oldParent;
    if (folderChanges) target += "&directory=" + newParent;
    if (GsPathName(GetServerPath(from)) != newName) target += "&name=" + synckit::GsEscapeUrlComponent(newName);
    SibHttpTxn txn;
    const bool sent = TavexRequest(txn, "PUT", target, progress_, error, true);
    if (!internal) recordTransaction(txn, id);
    if (!sent) {
        // Only the text is replaced; the code set by TavexRequest stays.
        if (txn.GetStatus() == 403) error->text = "destination object already exists";
        error->text = "Error moving " + from + " to " + to + ": " + error->text;
        return false;
    }
    // The lock is taken after the request, so the cache is not blocked while the network is busy,
    // and the record is looked up afresh because it may have changed meanwhile. From here on,
    // false means that the service has moved the item but the cache could not follow.
    std::lock_guard lock(g_TavexFileList.Lock());
    CFileInfoTavexEx* record = g_TavexFileList.Find(id);
    std::string currentPath;
    std::string pathError;
    if (!record || !g_TavexFileList.GetPathFromId(id, &currentPath, &pathError)) {
        error->set(kTavexErrNotCached, pathError.empty() ? "file info for id " + id + " not found in cache" : pathError);
        return false;
    }
    // The old path has to be noted before the parents and the name below are changed, as it can't
    // be worked out from the record afterwards.
    record->previousPath = currentPath;
    if (folderChanges) {
        // The tree is linked both ways, `children` in the folder and `parents` in the item, and
        // both sides must change under the same lock. The `hasChild` test keeps an id from being
        // listed twice if the new folder already has it.
        if (CFileInfoTavexEx* old = g_TavexFileList.Find(oldParent)) std::erase(old->children, id);
        record->parents.clear();
        if (CFileInfoTavexEx* destination = g_TavexFileList.Find(newParent); destination && !destination->hasChild(id)) {
            destination->children.push_back(id);
        }
        record->parents.insert(record->parents.begin(), newParent);
    }
    std::string renameError;
    bool renamed = true;
    if (record->name != newName) {
        record->addOwnChange(kOwnChangeRenamed);
        renamed = g_TavexFileList.RenameAssetById(id, newName, &renameError);
    } else {
        renamed = g_TavexFileList.RenameAssetById(id, "", &renameError);
    }
    // A failure here concerns the cache alone. The service has already carried out the move, so
    // reporting an error would invite the caller to repeat it.
    if (!renamed) synckit::g_lf.Log(0, "TavexFS::MoveObject: cache not updated: " + renameError);
    return true;
}

bool TavexFS::DeleteFile(const std::string& path, SibTermErr* error) { return deleteFile(path, nullptr, error); }

bool TavexFS::DeleteFileIf(const std::string& path, const CFileInfo& seen, SibTermErr* error) {
    return deleteFile(path, &seen.modTime, error);
}

// Shared by the plain and the conditional delete: a null `unmodifiedSince` sends no condition.
// Files of the state folder are deleted without a condition even when a time is given.
bool TavexFS::deleteFile(const std::string& path, const std::int64_t* unmodifiedSince, SibTermErr* error) {
    std::string id;
    if (!TavexIdForPath(GetServerPath(path), &id)) {
        error->set(kSibErrInternal, "Error getting file id");
        return false;
    }
    const bool internal = IsInternalPath(path);
    SibHttpTxn txn;
    if (internal) txn.AddRequestHeaders(kTavexNoEventsHeader);
    if (unmodifiedSince && !internal) {
        std::string since;
        std::string timeError;
        if (!synckit::GsUnixTimeToHttpTime(*unmodifiedSince + 1, &since, &timeError)) {
            error->set(synckit::kSibErrLocal, "error converting to http time: " + timeError);
            return false;
        }
        txn.AddRequestHeaders("If-Unmodified-Since: " + since + "\r\n");
    }
    const bool sent = TavexRequest(txn, "DELETE", "sync/files/" + id + (internal ? "?delete=yes" : ""), progress_, error, true);
    if (!internal) recordTransaction(txn, id);
    // 412 is the answer to a condition that did not hold. The call still ends in false;
    // refusedAsChanged only refreshes the record and adjusts the error.
    if (!sent && txn.GetStatus() == 412) refusedAsChanged(id, path, error);
    if (!sent) return false;
    // 204 No Content is as much a success as 200.
    if (txn.GetStatus() != 200 && txn.GetStatus() != 204) {
        error->set(kSibErrRefused, ns::format("Unexpected DELETE status %d", txn.GetStatus()));
        return false;
    }
    std::lock_guard lock(g_TavexFileList.Lock());
    // The record is flagged, not removed, so that its id still resolves; GetInfo and ListDir hide
    // flagged records.
    if (CFileInfoTavexEx* record = g_TavexFileList.Find(id)) record->addOwnChange(kOwnChangeDeleted);
    return true;
}

// Unlike a file's delete, this carries no condition, and the cache is touched only after the
// service has accepted the request. The folder's record stays, flagged as deleted by this side.
bool TavexFS::DeleteFolder(const std::string& path, SibTermErr* error) {
    std::string id;
    if (!TavexIdForPath(GetServerPath(path), &id)) {
        error->set(kSibErrInternal, "error getting id");
        return false;
    }
    SibHttpTxn txn;
    if (IsInternalPath(path)) txn.AddRequestHeaders(kTavexNoEventsHeader);
    if (!TavexRequest(txn, "DELETE", "sync/directories/" + id, progress_, error, true)) return false;
    std::lock_guard lock(g_TavexFileList.Lock());
    if (CFileInfoTavexEx* record = g_TavexFileList.Find(id)) record->addOwnChange(kOwnChangeDeleted);
    return true;
}

// The parent must already be in the cache, since the service takes the parent's id and not a path.
// Missing folders further up are not created along the way.
bool TavexFS::MakeFolder(const std::string& path, SibTermErr* error) {
    const std::string server = GetServerPath(path);
    std::string parentId;
    if (!TavexIdForPath(GsPathFolder(server), &parentId)) {
        error->set(kSibErrInternal, "error getting parent id");
        return false;
    }
    const std::string name = GsPathName(server);
    SibHttpTxn txn;
    if (IsInternalPath(path)) txn.AddRequestHeaders(kTavexNoEventsHeader);
    if (!TavexRequest(txn, "POST", "sync/directories?name=" + synckit::GsEscapeUrlComponent(name) + "&directory=" + parentId,
                      progress_, error, true)) {
        return false;
    }
    // The service names the new folder in the Location header, whose last part is the id. Without
    // a usable id there is nothing to cache the folder under, so the call fails although the
    // service has accepted the request.
    const std::string id = TavexLastPart(txn.GetReceivedHeader("location").value_or(""));
    if (!TavexIsSafeId(id)) {
        TavexTrace(__FILE__, __LINE__, "folder made without a usable id");
        error->set(kSibErrInternal, "unusable id for the new folder " + path);
        return false;
    }
    CFileInfoTavexEx record;
    record.name = name;
    record.attributes = synckit::kAttrFolder;
    record.addOwnChange(kOwnChangeCreated);
    record.parents.push_back(parentId);
    // Record and parent link are added under one lock. A listing between the two steps could
    // otherwise meet a child id that has no record, which ListDir treats as an error.
    std::lock_guard lock(g_TavexFileList.Lock());
    g_TavexFileList.SetAt(id, record);
    if (CFileInfoTavexEx* parent = g_TavexFileList.Find(parentId); parent && !parent->hasChild(id)) {
        parent->children.push_back(id);
    }
    return true;
}

bool TavexFS::GetFileModTime(const std::string& path, std::int64_t* modTime, std::int64_t* createTime,
                             SibTermErr* error) {
    std::lock_guard lock(g_TavexFileList.Lock());
    std::string id;
    const CFileInfoTavexEx* record = nullptr;
    // Reads the cached times without asking the service. The record pointer is valid only under
    // the lock, which is why the values are copied out before returning.
    if (!TavexIdForPath(GetServerPath(path), &id) || !(record = g_TavexFileList.Find(id))) {
        error->set(kSibErrInternal, "error getting file id");
        return false;
    }
    if (modTime) *modTime = record->modTime;
    if (createTime) *createTime = record->createTime;
    return true;
}

bool TavexFS::GetFreeDiskSpace(const std::string& path, std::int64_t* freeForUser, std::int64_t* freeTotal,
                               std::int64_t* total, SibTermErr* error) {
    return GetFreeDiskSpaceCached(path, freeForUser, freeTotal, total, error);
}

bool TavexFS::GetFreeDiskSpaceCached(const std::string& path, std::int64_t* freeForUser, std::int64_t* freeTotal,
                                     std::int64_t* total, SibTermErr* error) {
    std::int64_t cachedFree = 0;
    std::int64_t cachedTotal = 0;
    // The service is asked only when no cached figures are to be had; the direct query stores its
    // result, so later calls can be answered here. The output pointers are written without a null
    // test, so all three must be given.
    if (!g_TavexFileList.GetQuotaCache(&cachedFree, &cachedTotal)) {
        return GetFreeDiskSpaceDirect(path, freeForUser, freeTotal, total, error);
    }
    *freeForUser = *freeTotal = cachedFree;
    *total = cachedTotal;
    return true;
}

// Sends its request on the socket itself instead of through TavexRequest, which refuses while the
// id cache is empty. Free space can therefore be asked before the account is listed, but the token
// header has to be fetched here.
bool TavexFS::GetFreeDiskSpaceDirect(const std::string&, std::int64_t* freeForUser, std::int64_t* freeTotal,
                                     std::int64_t* total, SibTermErr* error) {
    auto fail = [&](int code, const std::string& text) {
        // Code 0 means that the failed call has already set a code, which is then kept.
        if (code) error->code = code;
        error->text = text;
        synckit::g_lf.Log(1, "TavexFS::GetFreeDiskSpace: sErr=" + text);
        return false;
    };
    std::string header;
    bool fresh = true;
    if (!authorization(&header, &fresh, error)) return fail(0, error->text);
    SibHttpTxn txn;
    txn.AddRequestHeaders(header + "Accept: */*\r\n");
    if (!socket_.Send(txn, "GET", "/api/profile/quota", progress_, error)) {
        return fail(0, "Error getting quota info: " + error->text);
    }
    synckit::GsJsonReader reader;
    std::string parseError;
    if (!reader.Parse(txn.GetResponseText(), &parseError)) return fail(kSibErrRefused, "Error parsing quota JSON: " + parseError);
    std::string remaining;
    std::int64_t quota = 0;
    // The two figures come in different forms: the remaining space as text with a decimal number,
    // the quota as an integer. Both count in units of 2^30 bytes.
    if (!reader.GetStr("storage_remaining", &remaining) || !reader.GetInt("storage_quota", &quota)) {
        return fail(kSibErrRefused, "Unexpected quota response format");
    }
    double gib = 0;
    // "%lf" also accepts "inf" and "nan", and neither could be converted to an integer below.
    if (std::sscanf(remaining.c_str(), "%lf", &gib) != 1 || !std::isfinite(gib)) {
        return fail(kSibErrRefused, "Error parsing free space");
    }
    // An account over its quota may report less than nothing left.
    const double bytes = std::clamp(gib * 1024.0 * 1024.0 * 1024.0, 0.0, 9.0e18);
    // The clamp's upper limit of 9.0e18 lies below the largest 64-bit integer, about 9.22e18, so
    // this conversion can't overflow. With "1.5" remaining and a quota of 10, the results are
    // 1610612736 and 10737418240 bytes. The service gives one remaining figure, so both free
    // values are the same.
    const auto freeBytes = static_cast<std::int64_t>(bytes);
    *freeForUser = *freeTotal = freeBytes;
    *total = static_cast<std::int64_t>(static_cast<std::uint64_t>(quota) << 30);
    g_TavexFileList.SetQuotaCache(freeBytes, *total, 0);
    return true;
}

}  // namespace tse
