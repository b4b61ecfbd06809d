#pragma once
// The change listener of one cloud connection: what its long poll saw, waiting for the kit to take it.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/synckit/copy_progress.h"
#include "platform/synckit/file_info.h"
#include "platform/synckit/sib_term_err.h"
#include "sync/tavex_file_info.h"

namespace tse {

class TavexFS;

class CsLongPoll : public synckit::ICopyProgress {
public:
    explicit CsLongPoll(TavexFS* owner);
    ~CsLongPoll() override;

    bool cbCopyProgress(std::int64_t, std::int64_t) override { return true; }
    void cbFsLog(int, const std::string&) override {}
    bool cbFsWillLog(int) const override { return false; }

    // A poll that brought no events.
    virtual void cbOnPollTimeout() {}
    // Reports each change's path, then keeps the changes for the kit.
    virtual void cbOnPollChange(const std::vector<synckit::CFsItemChange>& changes);

    // Hands over the kept changes and forgets them.
    std::vector<synckit::CFsItemChange> TakeChanges();
    bool HasChanges() const;

    TavexFS* Owner() const { return m_pFS; }

    // The subscription: registers, then fills the id cache and ends its population (recording a failure
    // as the population error the waiting connections report).
    bool Register(synckit::SibTermErr* error);
    bool UnRegister(synckit::SibTermErr* error);
    // One long poll; its changes go to cbOnPollChange.
    bool PollOnce(synckit::SibTermErr* error);

    // Asset metadata: fetched from the service, read from a notification, or parsed from an object.
    bool GetAssetInfoAndParse(const std::string& uri, CFileInfoTavexEx* record, synckit::SibTermErr* error);
    bool GetAssetInfoFromNotification(const ns::Value* event, CFileInfoTavexEx* record, synckit::SibTermErr* error);
    static bool ParseAssetInfo(const ns::Value* metadata, CFileInfoTavexEx* record, synckit::SibTermErr* error);

    std::string m_sHeaders;
    std::string m_sRegistrationId;
    std::string m_sLastUid;
    std::int64_t m_nLastTimestamp = 0;

private:
    friend class CsChangeRules;
    void endPopulation(int code, const std::string& text);

    TavexFS* m_pFS;
    mutable std::mutex m_lock;
    std::vector<synckit::CFsItemChange> m_changes;
    bool m_bHasChanges = false;
};

}  // namespace tse
