#pragma once
// A data mediator for organizer tests: a folder of `count` items named "item-N" (identifier and title),
// tiles drawn from the organizer's reuse cache or made new, and every call recorded in order. Item actions
// report their end to the organizer at once unless `finishActions` is off, so tests can end them later.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/Classes/view/kpx_organizer_data_mediator.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "framework/Classes/view/kpx_organizer_view_tile.h"
#include "platform/foundation/format.h"

namespace kpx::testing {

class RecordingOrganizerDataMediator : public KPXOrganizerDataMediator {
public:
    std::int32_t count = 0;
    std::optional<std::string> folder;
    bool emptyFolderMessage = false;
    // Identifiers that may not be selected or renamed.
    std::set<std::string> unselectable;
    std::set<std::string> unrenamable;
    // Identifiers whose items are gone: a selection check drops them.
    std::set<std::string> gone;
    std::map<std::int32_t, std::vector<std::string>> shareOptions;
    // The thumbnail each new or recycled tile gets; none when null.
    ui::ImagePtr thumbnail;
    // Makes the tiles when the cache has none; the plain organizer tile when empty.
    std::function<std::shared_ptr<KPXOrganizerViewTile>()> tileMaker;
    bool finishActions = true;
    std::weak_ptr<KPXOrganizerViewController> organizer;

    std::vector<std::string> calls;
    std::vector<KPXOrganizerItemSet> itemSets;
    std::int32_t tilesMade = 0;
    std::int32_t tileRequests = 0;

    static std::string nameOf(std::int32_t index) { return ns::format("item-%d", index); }
    static std::string joined(const KPXOrganizerItemSet& items) {
        std::string text;
        for (const auto& id : items) {
            if (!text.empty()) text += ',';
            text += id.stringValue("?");
        }
        return text;
    }

    std::int32_t getNumberOfItems() override { return count; }
    std::shared_ptr<KPXOrganizerViewTile> getTileViewForItem(std::int32_t index) override {
        ++tileRequests;
        if (index < 0 || index >= count) return nullptr;
        auto controller = organizer.lock();
        auto tile = std::dynamic_pointer_cast<KPXOrganizerViewTile>(
            controller ? controller->dequeueReusableTileWithIdentifier("DocumentTile") : nullptr);
        if (!tile) {
            tile = tileMaker ? tileMaker() : KPXOrganizerViewTile::make();
            ++tilesMade;
        }
        tile->setIdentifier(ns::Variant(nameOf(index)));
        tile->setLabelText(nameOf(index));
        tile->setThumbnailImage(thumbnail);
        return tile;
    }
    std::optional<std::string> folderName() override { return folder; }
    bool allowSelection(KPXOrganizerViewTile& tile) override {
        return !unselectable.count(tile.identifier().stringValue());
    }
    bool allowRenaming(KPXOrganizerViewTile& tile) override {
        return !unrenamable.count(tile.identifier().stringValue());
    }
    bool showEmptyFolderMessage() override { return emptyFolderMessage; }
    bool isMultipleOptionsAvailableForSharing(std::int32_t type) override { return shareOptions.count(type) > 0; }
    std::vector<std::string> getOptionsListForSharing(std::int32_t type) override {
        const auto found = shareOptions.find(type);
        return found == shareOptions.end() ? std::vector<std::string>{} : found->second;
    }
    void validateTileSelectionSet(KPXOrganizerItemSet& selected) override {
        calls.push_back("validate");
        std::erase_if(selected, [this](const ns::Variant& id) { return gone.count(id.stringValue()) > 0; });
    }

    void editItemAction(const ns::Variant& identifier) override { calls.push_back("edit " + identifier.stringValue("?")); }
    void popFolderAction() override { calls.push_back("pop"); }
    void newItemAction() override { calls.push_back("new"); }
    void newItemFromImportAction() override { calls.push_back("import"); }
    void deleteItemsAction(const KPXOrganizerItemSet& items) override {
        record("delete", items);
        if (auto c = finisher()) c->deleteItemsFinished();
    }
    void duplicateItemsAction(const KPXOrganizerItemSet& items) override {
        record("duplicate", items);
        if (auto c = finisher()) c->duplicateItemsFinished();
    }
    void saveItemsAction(const KPXOrganizerItemSet& items) override {
        record("save", items);
        if (auto c = finisher()) c->saveItemsFinished();
    }
    void shareItemsViaEmailActionFormatType(const KPXOrganizerItemSet& items, std::int32_t format) override {
        record(ns::format("email %d", format), items);
        if (auto c = finisher()) c->shareItemsFinished();
    }
    void shareItemsViaOthersActionFormatType(const KPXOrganizerItemSet& items, std::int32_t format) override {
        record(ns::format("others %d", format), items);
        if (auto c = finisher()) c->shareItemsFinished();
    }
    void organizerViewControllerDeallocating() override { calls.push_back("deallocating"); }

private:
    void record(const std::string& what, const KPXOrganizerItemSet& items) {
        calls.push_back(what + " " + joined(items));
        itemSets.push_back(items);
    }
    std::shared_ptr<KPXOrganizerViewController> finisher() const {
        return finishActions ? organizer.lock() : nullptr;
    }
};

// An organizer screen that answers with the recording mediator.
class RecordingOrganizerViewController : public KPXOrganizerViewController {
public:
    std::shared_ptr<RecordingOrganizerDataMediator> mediator = std::make_shared<RecordingOrganizerDataMediator>();
    ~RecordingOrganizerViewController() override { mediator->organizerViewControllerDeallocating(); }
    std::shared_ptr<KPXOrganizerDataMediator> organizerDataMediator() const override { return mediator; }
};

}  // namespace kpx::testing
