#pragma once
// The rules by which one poll's notification events become change records for the kit, keeping the id
// cache in step with the account as they go. Changes this client made itself update the cache but are
// mostly not reported back; a folder moved or deleted reports every item below it, each at its own path.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/synckit/file_info.h"
#include "platform/synckit/sib_term_err.h"

namespace tse {

class CsLongPoll;

class CsChangeRules {
public:
    explicit CsChangeRules(CsLongPoll& poll) : poll_(poll) {}

    // False when the event fails the poll, with its error.
    bool Apply(const ns::Value& event, synckit::SibTermErr* error);
    const std::vector<synckit::CFsItemChange>& Records() const { return records_; }

    // Records for every item below a folder: post-order (children first) for moves away (type 3) and
    // deletions (type 1), pre-order (parents first, type 4) for arrivals.
    bool NotifyChildren(const std::string& folderId, bool postOrder, bool deleting, synckit::SibTermErr* error);

private:
    bool onDelete(const std::string& resource, bool own, synckit::SibTermErr* error);
    bool onAdded(const ns::Value& event, const std::string& resource, bool own, synckit::SibTermErr* error);
    bool link(const std::string& assetId, const std::string& parentId, bool own, synckit::SibTermErr* error);
    bool onRename(const std::string& resource, const std::string& value, bool own, synckit::SibTermErr* error);
    bool onTrashed(const std::string& resource, bool own, synckit::SibTermErr* error);
    bool onRestored(const std::string& resource, bool own, synckit::SibTermErr* error);
    bool onQuota(const ns::Value& event);
    bool onContentChange(const std::string& resource, bool own, synckit::SibTermErr* error);

    void add(int type, const std::string& path);
    void addFreeSpaceChange();
    bool pathOf(const std::string& id, std::string* path, synckit::SibTermErr* error);
    bool nameLegal(const std::string& id, std::string* text) const;
    bool relationsHold(const std::string& id, synckit::SibTermErr* error, const std::string& prefix);

    CsLongPoll& poll_;
    std::vector<synckit::CFsItemChange> records_;
    synckit::CFsItemChange working_;
    bool hasFreeSpaceChange_ = false;
};

}  // namespace tse
