/*
 * Turns a call into a sync request or a throttle reset, reading the account's state afresh on
 * every call. A missing framework model or account counts as signed out.
 */
#include "app/Classes/model/tintra_sync_operation.h"

#include "app/Classes/model/tintra_sync_engine.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"

void TintraSyncOperation::performImmediately(bool immediately) {
    const auto framework = KPXModel::instance();
    const auto account = framework ? framework->accountData() : nullptr;
    const auto engine = TintraSyncEngine::instance();
    if (account && account->authenticationState() == KPXAccountModel::kSignedIn &&
        account->networkState() != KPXAccountModel::kNoNetwork) {
        if (immediately) engine->performSync();
        else engine->performSyncAfterDuration();
        return;
    }
    engine->clearLastSyncDate();
}
