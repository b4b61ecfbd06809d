#pragma once
// What the picker's network side reads of the asset kit's process-wide session (the picker screens own
// it): the account-token source, the download folder, the number of concurrent network tasks and the
// language captured with the session's locale. The kit fills the slot when it sets itself up; an empty
// slot answers like a session nobody configured: no token source, no download folder, 10 tasks, no
// language.

#include <functional>
#include <memory>
#include <string>

#include "assetkit/source/core/tavex_assetra_account_token_provider.h"
#include "platform/foundation/value.h"

namespace assetra::mui {

class ISession {
public:
    static constexpr unsigned kDefaultConcurrentNetworkTasks = 10;

    virtual ~ISession() = default;
    virtual std::shared_ptr<TavexAssetraAccountTokenProvider> GetQISInterface() const { return nullptr; }
    virtual unsigned GetMaximumConcurrentNetworkTasks() const { return kDefaultConcurrentNetworkTasks; }
    // A folder path (not a URL); empty when none was installed.
    virtual std::string GetDownloadLocation() const { return {}; }
    // The language code of the locale the session was made with (a string value, or null).
    virtual ns::Value GetLocaleLanguageCode() const { return {}; }
};

class SessionSlot {
public:
    SessionSlot() = delete;
    static void setInstance(std::shared_ptr<ISession> session);
    // The installed session, or the unconfigured one; any thread.
    static std::shared_ptr<ISession> Acquire();
};

}  // namespace assetra::mui
