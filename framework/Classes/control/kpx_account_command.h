#pragma once
// The user's account actions: sign in, sign out (optionally turning the first-save workflow on), cancel a
// sign-in, bring the storage figures up to date (one token refresh and retry when the service says "not
// authenticated"), check the file system's connection, re-run a request after a token refresh, and the
// alert for an expired sign-in. Called on the main thread. Blocking token refreshes run one at a time on
// the account-command queue, so that the main thread stays free to run the sign-in they wait for;
// completion and retried blocks come back on the main queue.

#include <functional>
#include <memory>

#include "framework/Classes/control/kpx_any_command.h"
#include "platform/foundation/operation_queue.h"

class KPXAccountCommand : public KPXAnyCommand {
public:
    // The account-command queue: made on first use, one operation at a time.
    static std::shared_ptr<ns::OperationQueue> operationQueue();

    // Without an account token (no account service), nothing happens and `completion` never runs.
    // Otherwise: signing in, then a blocking refresh that may show the sign-in screen, then `completion`
    // (when given) on the main queue whatever the outcome.
    static void signInWithCompletionBlock(std::function<void()> completion);
    static void signOut();
    static void signOutAndEnableFirstSaveWorkFlow();
    static void cancelSignIn();
    // The storage quota when signed in; nothing otherwise.
    static void updateAllAccountData();
    static void updateAccountQuotaData(int retryCount = 0);
    static void checkConnectivity();
    // A blocking refresh without the sign-in screen, then `block` on the main queue whatever the outcome;
    // without an account token, nothing (the block is dropped).
    static void retryRequest(std::function<void()> block);
    // Only when the sign-in has expired while signed in: signing in, and the presenter's expired alert.
    static void showAuthenticationExpiredAlert();
};
