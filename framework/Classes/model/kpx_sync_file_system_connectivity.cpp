// The connectivity check: with synchronisation switched on and the engine idle, an expired or missing token
// is renewed off the main thread (the renewal blocks while the main thread may show the sign-in), and the
// check comes back to the main thread to look at the token once more.

#include "framework/Classes/model/kpx_account_token.h"
#include "framework/Classes/model/kpx_call_block_on_main_thread.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "platform/foundation/operation_queue.h"
#include "sync/tse_sync_engine.h"

void KPXSyncFileSystem::checkConnectivity() { checkConnectivity(false); }

void KPXSyncFileSystem::recheckConnectivity() { checkConnectivity(true); }

void KPXSyncFileSystem::checkConnectivity(bool recheck) {
    if (!synchronizingOn_ || (syncEngine_ && syncEngine_->isStarted())) return;
    const auto token = accountToken_;
    if (recheck) {
        // What to start once a token is at hand is not settled; the check ends here.
        if (token) (void)token->getToken();
        return;
    }
    if (!didTokenExpire_ && token && token->getToken()) return;
    didTokenExpire_ = false;
    std::weak_ptr<KPXSyncFileSystem> weak = std::static_pointer_cast<KPXSyncFileSystem>(shared_from_this());
    KPXFileSystem::operationQueue()->addOperationWithBlock([token, weak] {
        if (token) (void)token->refresh(false);
        kpx::callBlockOnMainThread(true, [weak] {
            if (auto self = weak.lock()) self->recheckConnectivity();
        });
    });
}
