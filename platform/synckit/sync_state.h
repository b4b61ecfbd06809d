#pragma once
// The last-sync record of a job: for each path, what both sides held when they last agreed. It lives in
// the state folder "_gsdata_" of the left side (or the profile folder when the left side is not local) and
// is always replaced whole, atomically.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/synckit/sib_term_err.h"

namespace synckit {

inline constexpr const char* kStateFolderName = "_gsdata_";

struct GsSideSignature {
    std::int64_t size = 0;
    std::int64_t modTime = 0;
    friend bool operator==(const GsSideSignature&, const GsSideSignature&) = default;
};

struct GsSyncedItem {
    bool isFolder = false;
    GsSideSignature left;
    GsSideSignature right;
};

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
