#pragma once
// What the application installs in the import menu's seam: it sets the asset kit up before every prepare
// and keeps one menu for the life of the process, made on the first prepare.

#include <memory>

#include "framework/Classes/view/assetpicker/kpx_file_import_menu_internal.h"
#include "framework/Classes/view/kpx_file_import_seams.h"

class KPXFileImportMenuImpl : public IKPXFileImportMenu {
public:
    explicit KPXFileImportMenuImpl(KPXFileImportSources sources = KPXFileImportSources::kit());
    // Fills the seam's slot with a new menu.
    static void install();

    void prepareMenuFor(const ui::ViewControllerPtr& controller, std::weak_ptr<KPXFileImportMenuDelegate> delegate,
                        bool multiSelect, const std::vector<std::string>& acceptableMimeTypes,
                        const std::string& originalMimeType) override;
    void setTitle(const std::string& title) override;
    void addCustomOptionWithLabel(int tag, const std::string& label) override;
    void showFileImportMenu(bool dropDown) override;
    void dismissFileImportMenu() override;
    void willAnimateRotation() override;
    void dismissSkyvaultFilePicker() override;
    // The translation, the download folder and (on the phone) the portraits once; a new token bridge on
    // every call.
    void setUpFilePicker() override;

    const std::shared_ptr<KPXFileImportMenuInternal>& menu() const { return menu_; }

private:
    KPXFileImportSources sources_;
    std::shared_ptr<KPXFileImportMenuInternal> menu_;
    bool translationInstalled_ = false;
    bool downloadLocationInstalled_ = false;
};
