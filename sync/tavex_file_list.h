#pragma once
// The process-wide cache of the signed-in account's cloud tree, which joins the service's ids to the kit's
// paths: per id the item's record (parent, children, full path), path-to-id and id-to-path lookups, the
// transaction ids of this client's own changes, the storage quota, and how the last population went.
//
// Every operation on the entries holds the recursive entries lock for its whole run; callers that change a
// record they got from operator[] hold Lock() themselves. Transactions have a lock of their own.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/foundation/clock.h"
#include "platform/foundation/json.h"
#include "platform/synckit/copy_progress.h"
#include "platform/synckit/sib_term_err.h"
#include "sync/tavex_file_info.h"

namespace tse {

class TavexFS;

// How long a transaction of this client is remembered, in seconds.
inline constexpr double kTransactionLifetime = 900;

class TavexFileList {
public:
    TavexFileList();

    std::recursive_mutex& Lock() const { return entriesLock_; }
    bool IsEmpty() const;
    std::size_t GetCount() const;

    // 0 when the cache is empty, has no root, or a listed child is missing; otherwise 1, with `id` the item's
    // id or "" when the path does not resolve.
    int GetIdFromPath(const std::string& path, std::string* id) const;
    bool GetPathFromId(const std::string& id, std::string* path, std::string* error) const;
    CFileInfoTavexEx* GetRootElement();
    // The stored record; a missing id is traced and gets a new empty record.
    CFileInfoTavexEx& operator[](const std::string& id);
    // The stored record, or nothing.
    CFileInfoTavexEx* Find(const std::string& id);
    CFileInfoTavexEx* SetAt(const std::string& id, const CFileInfoTavexEx& info);

    bool RemoveById(const std::string& id, std::string* error);
    // An empty name keeps the item's name and only recomputes the paths at and below it.
    bool RenameAssetById(const std::string& id, const std::string& newName, std::string* error);
    bool CheckRelationships(const std::string& id, synckit::SibTermErr* termErr, std::string* error) const;

    // Enters one listed item (a JSON object of the sync API) below `parentId` ("" for the root), and its
    // children.
    bool ListNode(TavexFS& fs, const std::string& parentId, const ns::Value* node, synckit::SibTermErr* termErr,
                  std::string* error);
    bool PopulateAccount(TavexFS& fs, synckit::ICopyProgress* progress, synckit::SibTermErr* termErr,
                         std::string* error);
    bool PopulateAccountIndex(TavexFS& fs, synckit::ICopyProgress* progress, synckit::SibTermErr* termErr,
                              std::string* error);

    bool AddTransaction(const std::string& tid, const std::string& itemId);
    bool IsMyOwnTransaction(const std::string& tid, const std::string& itemId);
    void CleanupOldTids();
    std::size_t TransactionCount() const;

    // Stored unless `timestamp` is older than a valid cached one; a negative timestamp invalidates.
    bool SetQuotaCache(std::int64_t freeBytes, std::int64_t totalBytes, std::int64_t timestamp);
    // False when no valid quota is cached.
    bool GetQuotaCache(std::int64_t* freeBytes, std::int64_t* totalBytes) const;

    void RemoveAll();
    void RemoveAllRefs();

    // Population state, under Lock().
    bool populationInProgress = false;
    int populationErrorCode = 0;
    std::string populationErrorText;

    void SetClockForTesting(std::shared_ptr<ns::Clock> clock);

private:
    bool renameLocked(const std::string& id, const std::string& newName, std::string* error);
    bool removeLocked(const std::string& id, std::string* error);
    bool enterChildren(TavexFS& fs, const std::string& id, const ns::Value& node, synckit::SibTermErr* termErr,
                       std::string* error);
    void cleanupLocked();

    mutable std::recursive_mutex entriesLock_;
    std::unordered_map<std::string, CFileInfoTavexEx> entries_;
    std::string rootId_;  // the entry with the root flag, so lookups need not walk the map

    mutable std::mutex transactionLock_;
    std::unordered_map<std::string, TidInfo> transactions_;
    std::shared_ptr<ns::Clock> clock_;

    mutable std::mutex quotaLock_;
    std::int64_t quotaFree_ = -1;
    std::int64_t quotaTotal_ = -1;
    std::int64_t quotaTimestamp_ = -1;
};

extern TavexFileList g_TavexFileList;

// A diagnostic that never stops the program: an assertion line in the kit log naming file and line.
void TavexTrace(const char* file, int line, const std::string& what);
#define TAVEX_CHECK(condition, what) \
    do {                                                          \
        if (!(condition)) ::tse::TavexTrace(__FILE__, __LINE__, what); \
    } while (false)

// An id of the service may become a request path and a key: letters, digits, "-", "_" and ".", never "." or
// "..".
bool TavexIsSafeId(const std::string& id);
// The cached id of a path, or false when the lookup failed or found nothing.
bool TavexIdForPath(const std::string& path, std::string* id);
// The text after the last "/" (an id of the service's resource paths).
std::string TavexLastPart(const std::string& text);

}  // namespace tse
