#pragma once
// The framework's way to copy documents into the user's cloud storage: it sets the asset kit up for the
// signed-in account, makes a temporary copy of each document, and shows the kit's cloud browser in upload
// mode over the organizer, where the user picks the destination folder. When the browser is done the
// delegate hears how it went and every temporary copy is removed. One object per process, installed in
// the organizer's save-browser slot at start-up.
#include <memory>
#include <string>
#include <vector>

#include "assetkit/source/core/tavex_assetra_options.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_controller.h"
#include "framework/Classes/view/kpx_file_import_seams.h"

class KPXFileSaveBrowserInternal : public IKPXFileSaveBrowser,
                                   public TavexAssetraDataSourceControllerDelegate,
                                   public std::enable_shared_from_this<KPXFileSaveBrowserInternal> {
public:
    static const std::shared_ptr<KPXFileSaveBrowserInternal>& instance();

    // The seam.
    void prepareBrowserForViewController(const ui::ViewControllerPtr& controller,
                                         std::weak_ptr<KPXFileSaveBrowserDelegate> delegate) override;
    void showFileSaveBrowserMimeType(const std::vector<std::shared_ptr<KPXFile>>& items,
                                     const std::string& mimeType) override {
        showSkyvaultFileBrowserMimeType(items, mimeType);
    }
    void dismissFileSaveBrowser() override { dismissSkyvaultFilePickerIfShowing(); }

    // The kit set up for saving: the translation once per process (and the upright orientations on a
    // phone), a new token bridge for the current account every time.
    void setUpBrowser();
    void showSkyvaultFileBrowserMimeType(const std::vector<std::shared_ptr<KPXFile>>& items, const std::string& mimeType);
    void DataSourceShouldBeDismissed(const ui::ViewControllerPtr& controller) override;
    void dismissSkyvaultFilePickerIfShowing();

    ui::ViewControllerPtr presentingViewController() const { return presentingViewController_.lock(); }
    const std::shared_ptr<TavexAssetraSVB>& skyvaultController() const { return skyvaultController_; }
    std::shared_ptr<KPXFileSaveBrowserDelegate> delegate() const { return delegate_.lock(); }

private:
    std::weak_ptr<ui::ViewController> presentingViewController_;
    std::shared_ptr<TavexAssetraSVB> skyvaultController_;
    std::weak_ptr<KPXFileSaveBrowserDelegate> delegate_;
    bool kitTranslationInstalled_ = false;
};
