#pragma once
// The framework's answer to the organizer's data questions and generic actions, over the framework model:
// the items of the current folder (sample tiles first at the root), opening, entering and leaving
// folders, deleting and duplicating. What depends on the application (new, imported and opened documents,
// sample content, saving, sharing) is left to hooks. It watches the model and turns folder changes into
// grid and header refreshes, and storage and sync problems and an expired sign-in into alerts that wait
// until the organizer is on screen.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_file.h"
#include "framework/Classes/view/kpx_organizer_data_mediator.h"
#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/image.h"

class KPXOrganizerViewController;

class KPXOrganizerDataModelMediator : public ns::Object, public KPXOrganizerDataMediator {
public:
    static constexpr const char* kDocumentTileIdentifier = "DocumentTile";

    KPXOrganizerDataModelMediator();
    ~KPXOrganizerDataModelMediator() override;
    // Attaches the observers; call once the mediator is shared (the makers do).
    void init();

    std::shared_ptr<KPXOrganizerViewController> organizer() const { return organizer_.lock(); }
    void setOrganizer(const std::shared_ptr<KPXOrganizerViewController>& organizer);

    const std::optional<std::string>& alertTitle() const { return alertTitle_; }
    const std::optional<std::string>& alertMessage() const { return alertMessage_; }
    bool shouldShowQuotaExceeded() const { return shouldShowQuotaExceeded_; }
    bool shouldShowFileSystemFull() const { return shouldShowFileSystemFull_; }
    bool shouldShowSynchronizationError() const { return shouldShowSynchronizationError_; }
    bool isObserving() const { return isObserving_; }

    // --- The organizer's questions and actions -------------------------------------------------------
    std::int32_t getNumberOfItems() override;
    std::shared_ptr<KPXOrganizerViewTile> getTileViewForItem(std::int32_t index) override;
    std::optional<std::string> folderName() override;
    bool allowSelection(KPXOrganizerViewTile& tile) override;
    bool allowRenaming(KPXOrganizerViewTile& tile) override;
    bool showEmptyFolderMessage() override;
    bool isMultipleOptionsAvailableForSharing(std::int32_t shareType) override { return false; }
    std::vector<std::string> getOptionsListForSharing(std::int32_t shareType) override { return {}; }
    void validateTileSelectionSet(KPXOrganizerItemSet& selectedTiles) override;
    void editItemAction(const ns::Variant& identifier) override;
    void popFolderAction() override;
    void newItemAction() override;
    void newItemFromImportAction() override { importNewDocument(); }
    void deleteItemsAction(const KPXOrganizerItemSet& items) override;
    void duplicateItemsAction(const KPXOrganizerItemSet& items) override;
    void saveItemsAction(const KPXOrganizerItemSet& items) override;
    void shareItemsViaEmailActionFormatType(const KPXOrganizerItemSet& items, std::int32_t format) override;
    void shareItemsViaOthersActionFormatType(const KPXOrganizerItemSet& items, std::int32_t format) override;
    void organizerViewControllerDeallocating() override { detachObservers(); }

    // --- Hooks -------------------------------------------------------------------------------------
    virtual void createNewDocument(const std::shared_ptr<KPXDocument>& document) {}
    virtual void importNewDocument() {}
    virtual void editExistingDocument(const std::shared_ptr<KPXDocument>& document) {}
    virtual std::int32_t getNumberOfSampleTiles() { return 0; }
    virtual void getSampleTileAt(std::int32_t index, ui::ImagePtr& image, std::optional<std::string>& label) {}
    virtual void showSampleContentAction(std::int32_t index) {}

    // --- Folders and alerts --------------------------------------------------------------------------
    void pushFolder(const std::shared_ptr<KPXFile>& folder);
    // Makes the folder current and slides the grid in: from the right when entering, from the left when
    // leaving.
    void animateFolderTransition(bool push, const std::shared_ptr<KPXFile>& folder);
    void attachObservers();
    void detachObservers();
    virtual void showSynchAlert();
    void dismissSynchAlert();
    virtual void showAuthenticationExpiredAlert();

private:
    void observedChange(const char* keyPath);
    void applyAlertRules(const char* keyPath);
    bool atRoot() const;
    static std::vector<std::shared_ptr<KPXFile>> filesOf(const KPXOrganizerItemSet& items);

    std::weak_ptr<KPXOrganizerViewController> organizer_;
    std::optional<std::string> alertTitle_;
    std::optional<std::string> alertMessage_;
    bool shouldShowQuotaExceeded_ = true;
    bool shouldShowFileSystemFull_ = true;
    bool shouldShowSynchronizationError_ = true;
    bool isObserving_ = false;
    std::vector<ns::ObserverToken> observers_;
};
