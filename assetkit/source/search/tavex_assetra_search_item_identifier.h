#pragma once
// The identifier of one search-hit tile. The grid compares identifiers by object, so one photo always gives
// the same identifier object while any holder keeps it: identifiers of the same photo made at different times
// are equal, those of two photo objects with the same service id are not.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/source/views/tavex_assetra_mui_grid_view.h"
#include "platform/foundation/object.h"
#include "platform/foundation/variant.h"

template <class PhotoT>
class TavexAssetraSearchItemIdentifier : public ns::Object {
public:
    using PhotoPtr = std::shared_ptr<PhotoT>;

    static std::shared_ptr<TavexAssetraSearchItemIdentifier> initWithPhoto(const PhotoPtr& photo) {
        if (!photo) return std::shared_ptr<TavexAssetraSearchItemIdentifier>(new TavexAssetraSearchItemIdentifier(nullptr));
        auto& table = Interned();
        if (auto found = table.find(photo.get()); found != table.end()) {
            if (auto live = found->second.lock()) return live;
        }
        std::shared_ptr<TavexAssetraSearchItemIdentifier> made(new TavexAssetraSearchItemIdentifier(photo));
        table[photo.get()] = made;
        return made;
    }
    // The grid's form of the identifier of `photo`.
    static ns::Variant VariantForPhoto(const PhotoPtr& photo) { return ns::Variant(initWithPhoto(photo)); }
    // The photo inside a grid identifier, or none.
    static PhotoPtr PhotoOf(const ns::Variant& identifier) {
        auto item = identifier.objectAs<TavexAssetraSearchItemIdentifier>();
        return item ? item->GetPhoto() : nullptr;
    }

    ~TavexAssetraSearchItemIdentifier() override {
        if (!photo_) return;
        auto& table = Interned();
        auto found = table.find(photo_.get());
        if (found != table.end() && found->second.expired()) table.erase(found);
    }

    PhotoPtr GetPhoto() const { return photo_; }
    bool ContainsPhoto(const PhotoPtr& photo) const { return photo && photo_ == photo; }
    std::string GetName() const { return photo_ ? photo_->GetTitle() : std::string(); }

private:
    explicit TavexAssetraSearchItemIdentifier(PhotoPtr photo) : photo_(std::move(photo)) {}
    // Live identifiers by photo; an entry goes when its identifier does. Never destroyed: the import menu
    // keeps its screens, and with them their grids' identifiers, until the process ends, and those leave the
    // table as the process's other statics go, in whatever order.
    static std::map<const PhotoT*, std::weak_ptr<TavexAssetraSearchItemIdentifier>>& Interned() {
        static auto* table = new std::map<const PhotoT*, std::weak_ptr<TavexAssetraSearchItemIdentifier>>;
        return *table;
    }
    PhotoPtr photo_;
};

// After the first answers of a new search: a selected hit that the new hits hold again (same service id) is
// re-pointed to the new photo, any other is deselected; then the footer recounts.
template <class PhotoT>
void CarrySelectionOver(TavexAssetraMuiGridView& grid, const std::vector<std::shared_ptr<PhotoT>>& photos) {
    using Identifier = TavexAssetraSearchItemIdentifier<PhotoT>;
    if (grid.selectedTiles().empty()) return;
    const int m = static_cast<int>(grid.selectedTiles().size());
    const std::vector<ns::Variant> selection = grid.selectedTiles();
    for (const ns::Variant& selected : selection) {
        const auto old = Identifier::PhotoOf(selected);
        std::shared_ptr<PhotoT> found;
        if (old)
            for (const auto& photo : photos)
                if (photo && photo->GetIdentifier() == old->GetIdentifier()) {
                    found = photo;
                    break;
                }
        if (!found) {
            grid.deselect(selected);
            continue;
        }
        const ns::Variant now = Identifier::VariantForPhoto(found);
        if (now != selected) {
            grid.deselect(selected);
            grid.select(now);
        }
    }
    if (auto source = grid.dataSource()) source->singleTapOnTileAction(m);
}
