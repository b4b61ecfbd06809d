#pragma once
// What the organizer screen asks of the object that knows its items. The organizer view controller
// forwards the view's questions and actions here, with the same arguments, and answers neutrally when
// it has no mediator. Identifiers are whatever the mediator gave its tiles (a file, or a sample's
// number); the grid selects by them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/variant.h"

class KPXOrganizerViewTile;

// A snapshot of selected identifiers: the view copies the grid's selection into one before it hands the
// selection over, so later changes of the grid's selection never reach it.
using KPXOrganizerItemSet = std::vector<ns::Variant>;

class KPXOrganizerDataMediator {
public:
    virtual ~KPXOrganizerDataMediator() = default;

    // --- Questions --------------------------------------------------------------------------------
    virtual std::int32_t getNumberOfItems() = 0;
    // The tile for an index, or null at or past the end.
    virtual std::shared_ptr<KPXOrganizerViewTile> getTileViewForItem(std::int32_t index) = 0;
    // The current folder's name; nothing at the root.
    virtual std::optional<std::string> folderName() = 0;
    virtual bool allowSelection(KPXOrganizerViewTile& tile) = 0;
    virtual bool allowRenaming(KPXOrganizerViewTile& tile) = 0;
    virtual bool showEmptyFolderMessage() = 0;
    virtual bool isMultipleOptionsAvailableForSharing(std::int32_t shareType) = 0;
    virtual std::vector<std::string> getOptionsListForSharing(std::int32_t shareType) = 0;
    // Removes from the selection the identifiers of items that are gone.
    virtual void validateTileSelectionSet(KPXOrganizerItemSet& selectedTiles) = 0;

    // --- Actions ----------------------------------------------------------------------------------
    virtual void editItemAction(const ns::Variant& identifier) = 0;
    virtual void popFolderAction() = 0;
    virtual void newItemAction() = 0;
    virtual void newItemFromImportAction() = 0;
    // Each ends with the organizer's matching finish call (deleteItemsFinished, ...), now or later.
    virtual void deleteItemsAction(const KPXOrganizerItemSet& items) = 0;
    virtual void duplicateItemsAction(const KPXOrganizerItemSet& items) = 0;
    virtual void saveItemsAction(const KPXOrganizerItemSet& items) = 0;
    virtual void shareItemsViaEmailActionFormatType(const KPXOrganizerItemSet& items, std::int32_t format) = 0;
    virtual void shareItemsViaOthersActionFormatType(const KPXOrganizerItemSet& items, std::int32_t format) = 0;

    // The organizer screen is going away: stop observing and calling it.
    virtual void organizerViewControllerDeallocating() = 0;
};
