#pragma once
// The application's answers to the organizer's document actions: a new page, a new page from a picked
// picture, opening a page, importing a native document, and saving documents to cloud storage.

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/view/kpx_file_import_seams.h"
#include "framework/Classes/view/kpx_organizer_data_model_mediator.h"

class OrganizerViewController;

class OrganizerDataMediator : public KPXOrganizerDataModelMediator,
                              public KPXFileImportMenuDelegate,
                              public KPXFileSaveBrowserDelegate {
public:
    static constexpr const char* kImportTitle = "$$$/OrganizerViewController/FileImportViewTitle=New From";
    // A downloaded picture is decoded no larger than this.
    static constexpr double kMaximumPictureSide = 4000;
    // The platform's downward popover arrow.
    static constexpr int kArrowDown = 2;

    static std::shared_ptr<OrganizerDataMediator> createWithOrganizer(const std::shared_ptr<OrganizerViewController>& organizer);

    void createNewDocument(const std::shared_ptr<KPXDocument>& document) override;
    void editExistingDocument(const std::shared_ptr<KPXDocument>& document) override;
    void importNewDocument() override;
    void saveItemsAction(const KPXOrganizerItemSet& items) override;

    std::optional<cg::Rect> fileImportMenuPopUpArrowAnchor() override;
    std::optional<unsigned> fileImportMenuPopUpArrowDirection() override { return kArrowDown; }
    void fileImportMenuDidSelectAssets(const std::vector<KPXFileImportMenuAsset>& assets) override;
    bool implementsFileImportMenuDidSelectOriginalAsset() const override { return true; }
    void fileImportMenuDidSelectOriginalAssetAssetName(const KPXFileImportMenuAsset& asset,
                                                      const std::string& name) override;
    void fileImportMenuDidCancelFileImport() override {}
    void fileSaveBrowserDidCompleteFileSave() override;

    // The picture of a picked asset, upright; none when it cannot be had.
    static cg::ImagePtr pictureOfAsset(const KPXFileImportMenuAsset& asset);
    // Where a picked picture goes in a new page: the initial page view, turned for a landscape organizer.
    static cg::Rect pictureDestination(bool landscape);
};
