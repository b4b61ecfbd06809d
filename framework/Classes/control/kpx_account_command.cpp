/*
 * Runs the account actions against the account model, which holds the sign-in state that the
 * methods test and set. Every token refresh goes through refreshThen: it blocks the serial command
 * queue, and then the follow-up block runs on the main queue. A quota request refused with error
 * code 1 takes that path once, through retryRequest, and is sent again. Without a model or an
 * account, the account's part of an action is skipped.
 */
#include "framework/Classes/control/kpx_account_command.h"

#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_account_token.h"
#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/view/kpx_authentication_seams.h"

namespace {

std::shared_ptr<KPXAccountModel> accountModel() {
    const auto model = KPXModel::instance();
    return model ? model->accountData() : nullptr;
}

// The blocking refresh on the account-command queue, then `then` on the main queue either way.
void refreshThen(const std::shared_ptr<KPXAccountToken>& token, bool mayUseUI, std::function<void()> then) {
    // The operation owns the token, so a refresh still waiting in the queue keeps it alive. The
    // outcome of refresh is not passed on, so the block has to look at the account state itself.
    KPXAccountCommand::operationQueue()->addOperationWithBlock([token, mayUseUI, then = std::move(then)] {
        token->refresh(mayUseUI);
        if (then) ns::OperationQueue::mainQueue()->addOperationWithBlock(then);
    });
}

float floatValue(const ns::Value& reply, const char* key) {
    // A number or its text, as the service sends either; a missing key gives 0.
    return static_cast<float>(reply[key].realValue(0));
}

}  // namespace

std::shared_ptr<ns::OperationQueue> KPXAccountCommand::operationQueue() {
    static const std::shared_ptr<ns::OperationQueue> queue = [] {
        auto made = ns::OperationQueue::make();
        made->setMaxConcurrentOperationCount(1);
        return made;
    }();
    return queue;
}

void KPXAccountCommand::signInWithCompletionBlock(std::function<void()> completion) {
    const auto account = accountModel();
    const auto token = account ? account->getAccountToken() : nullptr;
    if (!token) return;
    // The state changes before the refresh is queued, so it shows signing in even while an earlier
    // refresh holds the queue.
    account->setAuthenticationState(KPXAccountModel::kSigningIn);
    refreshThen(token, true, std::move(completion));
}

void KPXAccountCommand::signOut() {
    if (const auto files = KPXModel::currentFileSystem()) {
        // Synchronizing stops before the credentials are emptied, and this happens even when there
        // is no account.
        files->setSynchronizingOn(false);
        files->setCredentialsAccessTokenServerEndpoint(std::string(), nullptr, std::string());
    }
    const auto account = accountModel();
    if (!account) return;
    account->setAuthenticationState(KPXAccountModel::kSignedOut);
    account->resetClientInfoAndAccountService();
    account->setAuthenticationExpired(false);
    if (const auto service = account->accountService()) service->logout();
}

void KPXAccountCommand::signOutAndEnableFirstSaveWorkFlow() {
    signOut();
    const auto model = KPXModel::instance();
    if (const auto organizer = model ? model->organizerData() : nullptr) organizer->setFirstSaveWorkflowEnabled(true);
}

void KPXAccountCommand::cancelSignIn() {
    const auto account = accountModel();
    if (!account) return;
    // Set first, so that whatever the cancellation calls at once already finds the account signed
    // out.
    account->setAuthenticationState(KPXAccountModel::kSignedOut);
    if (const auto service = account->accountService()) service->cancelViewControllerAuthentication();
}

void KPXAccountCommand::updateAllAccountData() {
    const auto account = accountModel();
    if (account && account->authenticationState() == KPXAccountModel::kSignedIn) updateAccountQuotaData();
}

void KPXAccountCommand::updateAccountQuotaData(int retryCount) {
    const auto account = accountModel();
    if (!account || account->authenticationState() != KPXAccountModel::kSignedIn) return;
    const auto service = account->accountService();
    if (!service) return;
    // A request under way does not keep the model alive; its reply is dropped when the model has
    // gone.
    std::weak_ptr<KPXAccountModel> weak = account;
    service->getQuotaWithCompletionBlock([weak, retryCount](const ns::Value& reply, const net::HTTPURLResponsePtr&,
                                                            const ns::ErrorPtr& error) {
        const auto model = weak.lock();
        if (!model) return;
        if (!error) {
            model->setStorageUsed(floatValue(reply, "storage_used"));
            model->setStorageRemaining(floatValue(reply, "storage_remaining"));
            model->setStorageQuota(floatValue(reply, "storage_quota"));
        } else if (error->domain() == kKPXAccountServiceErrorDomain && error->code() == 1 && retryCount == 0) {
            // The first call has retryCount 0 and the repeated one has 1, so a second refusal is
            // not tried again. The repeated call tests the state anew and sends nothing if the
            // refresh left the account not signed in. On an error the old figures stay.
            retryRequest([retryCount] { updateAccountQuotaData(retryCount + 1); });
        }
    });
}

void KPXAccountCommand::checkConnectivity() {
    if (const auto files = KPXModel::currentFileSystem()) files->checkConnectivity();
}

void KPXAccountCommand::retryRequest(std::function<void()> block) {
    const auto account = accountModel();
    const auto token = account ? account->getAccountToken() : nullptr;
    if (!token) return;
    refreshThen(token, false, std::move(block));
}

void KPXAccountCommand::showAuthenticationExpiredAlert() {
    const auto account = accountModel();
    if (!account || !account->authenticationExpired() || account->authenticationState() != KPXAccountModel::kSignedIn) {
        return;
    }
    // Leaving the signed-in state first makes a second call return at the test above, so the alert
    // is not asked for twice.
    account->setAuthenticationState(KPXAccountModel::kSigningIn);
    if (const auto presenter = KPXAuthenticationPresenter::instance()) presenter->showAuthenticationExpiredAlert();
}
