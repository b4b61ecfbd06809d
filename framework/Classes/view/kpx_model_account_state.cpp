/*
 * Looks up the shared model afresh on each call and keeps nothing, so an answer holds only for the
 * moment it is given.
 */
#include "framework/Classes/view/kpx_model_account_state.h"

#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_file_system.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_organizer_model.h"

std::shared_ptr<KPXAccountModel> KPXCurrentAccount() {
    auto model = KPXModel::instance();
    return model ? model->accountData() : nullptr;
}

std::shared_ptr<KPXFileSystem> KPXCurrentFileSystem() {
    auto model = KPXModel::instance();
    auto organizer = model ? model->organizerData() : nullptr;
    return organizer ? organizer->fileSystem() : nullptr;
}

bool KPXAccountSignedIn() {
    auto account = KPXCurrentAccount();
    // Any state other than kSignedIn counts as signed out, and so does a missing account.
    return account && account->authenticationState() == KPXAccountModel::kSignedIn;
}
