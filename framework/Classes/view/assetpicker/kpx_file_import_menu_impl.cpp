/*
 * Stands between the application's import menu interface and the menu that does the work.
 * Preparing first sets up the kit's global hooks (translation, orientations, download folder,
 * account token) and then hands the request to the inner menu. The remaining calls are forwarded
 * and do nothing until a first prepare has made that menu. A title or custom option therefore has
 * to follow the prepare it belongs to, because each prepare builds a new view.
 */
#include "framework/Classes/view/assetpicker/kpx_file_import_menu_impl.h"

#include "assetkit/source/api_impl/assetra_api.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/assetpicker/tavex_assetra_account_token_bridge.h"
#include "platform/uikit/file_url.h"

namespace {

constexpr AssetraInterfaceOrientation kBothPortraits = 3;

}  // namespace

KPXFileImportMenuImpl::KPXFileImportMenuImpl(KPXFileImportSources sources) : sources_(std::move(sources)) {}

void KPXFileImportMenuImpl::install() { KPXFileImportMenu::setImplementation(std::make_shared<KPXFileImportMenuImpl>()); }

void KPXFileImportMenuImpl::setUpFilePicker() {
    // One flag covers both the translation hook and the orientation limit, so the layout is looked
    // at on the first call only.
    if (!translationInstalled_) {
        translationInstalled_ = true;
        AssetraChangeHandler_TranslateZString([](const std::string& text) { return kpx::LocalizeZString(text); });
        if (KPXViewConstants::layoutType() == 0) AssetraChangeValidInterfaceOrientations(kBothPortraits);
    }
    auto model = KPXModel::instance();
    // The folder is fixed when the framework model is made; without one there is none to install yet.
    if (!downloadLocationInstalled_ && model && !model->filePickerDownloadDirectory().empty()) {
        // Set only once a folder has really been found, so a call made too early leaves the
        // download location to be tried again on the next prepare.
        downloadLocationInstalled_ = true;
        AssetraChangeDownloadLocation(ui::fileURLWithPath(model->filePickerDownloadDirectory()));
    }
    auto account = model ? model->accountData() : nullptr;
    // Built anew each time so that the kit works with the token the account has now; with no model
    // or account the bridge gets a null token.
    AssetraChangeQISInterface(
        std::make_shared<TavexAssetraAccountTokenBridge>(account ? account->getAccountToken() : nullptr));
}

void KPXFileImportMenuImpl::prepareMenuFor(const ui::ViewControllerPtr& controller,
                                           std::weak_ptr<KPXFileImportMenuDelegate> delegate, bool multiSelect,
                                           const std::vector<std::string>& acceptableMimeTypes,
                                           const std::string& originalMimeType) {
    setUpFilePicker();
    // The sources are copied in on the first prepare only; later prepares reuse the menu and with
    // it the source controllers it has already made.
    if (!menu_) menu_ = KPXFileImportMenuInternal::make(sources_);
    menu_->prepare(controller, std::move(delegate), multiSelect,
                   std::set<std::string>(acceptableMimeTypes.begin(), acceptableMimeTypes.end()), originalMimeType);
}

void KPXFileImportMenuImpl::setTitle(const std::string& title) {
    if (menu_) menu_->setTitle(title);
}

void KPXFileImportMenuImpl::addCustomOptionWithLabel(int tag, const std::string& label) {
    if (menu_) menu_->addCustomOptionWithLabel(tag, label);
}

void KPXFileImportMenuImpl::showFileImportMenu(bool dropDown) {
    if (menu_) menu_->show(dropDown);
}

void KPXFileImportMenuImpl::dismissFileImportMenu() {
    if (menu_) menu_->dismiss();
}

void KPXFileImportMenuImpl::willAnimateRotation() {
    if (menu_) menu_->willAnimateRotation();
}

void KPXFileImportMenuImpl::dismissSkyvaultFilePicker() {
    if (menu_) menu_->dismissSkyvaultFilePicker();
}
