#pragma once
// The last-sync record of a job: for each path, what both sides held when they last agreed. It lives in
// the state folder "_gsdata_" of the left side (or the profile folder when the left side is not local) and
// is always replaced whole, atomically. Its "items" keep the form of the first records (path, folder flag,
// and size and date of each side); the content hash and the local identities are kept beside them under
// "details", so that a record written before them reads as before, with those unknown.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/synckit/file_info.h"
#include "platform/synckit/sib_term_err.h"

namespace synckit {

inline constexpr const char* kStateFolderName = "_gsdata_";

struct GsSideSignature {
    std::int64_t size = 0;
    std::int64_t modTime = 0;
    GsFileIdentity identity;  // for a side on this machine; unknown in records written before it was kept
    friend bool operator==(const GsSideSignature&, const GsSideSignature&) = default;
};

struct GsSyncedItem {
    bool isFolder = false;
    GsSideSignature left;
    GsSideSignature right;
    std::string contentHash;  // of the content both sides held; empty when not known
};

// The signature of what a side holds (a folder has none).
GsSideSignature GsSignatureOf(const CFileInfo& info);

class GsSyncState {
public:
    // A missing file is an empty record; an unreadable one is an error (the job then refuses to guess).
    bool Load(const std::string& filePath, SibTermErr* error);
    bool Save(const std::string& filePath, SibTermErr* error) const;

    const GsSyncedItem* Find(const std::string& path) const;
    void Set(const std::string& path, const GsSyncedItem& item) { items_[path] = item; }
    void Remove(const std::string& path) { items_.erase(path); }
    const std::map<std::string, GsSyncedItem>& Items() const { return items_; }

private:
    std::map<std::string, GsSyncedItem> items_;
};

}  // namespace synckit
