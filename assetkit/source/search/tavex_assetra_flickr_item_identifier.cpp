/*
 * Keeps one live identifier for each photo, so that asking twice for the same photo gives the same
 * object. A static table maps the photo's address to a weak pointer: initWithPhoto looks there
 * first and adds what it makes, and the destructor takes the entry out again. The remaining
 * functions read through to the photo and give an empty result when there is none.
 */
#include "assetkit/source/search/tavex_assetra_flickr_item_identifier.h"

#include <map>

namespace {

// Live identifiers by photo; an entry goes when its identifier does.
std::map<const assetra::mui::flickr::Photo*, std::weak_ptr<TavexAssetraFlickrItemIdentifier>>& Interned() {
    static std::map<const assetra::mui::flickr::Photo*, std::weak_ptr<TavexAssetraFlickrItemIdentifier>> table;
    return table;
}

}  // namespace

std::shared_ptr<TavexAssetraFlickrItemIdentifier> TavexAssetraFlickrItemIdentifier::initWithPhoto(
    const PhotoPtr& photo) {
    // An identifier without a photo stays out of the table, so each such call makes a new one.
    if (!photo) return std::shared_ptr<TavexAssetraFlickrItemIdentifier>(new TavexAssetraFlickrItemIdentifier(nullptr));
    auto& table = Interned();
    if (auto found = table.find(photo.get()); found != table.end()) {
        // An entry may outlast its object for a moment; lock() then gives null and the entry is
        // overwritten below.
        if (auto live = found->second.lock()) return live;
    }
    std::shared_ptr<TavexAssetraFlickrItemIdentifier> made(new TavexAssetraFlickrItemIdentifier(photo));
    table[photo.get()] = made;
    return made;
}

TavexAssetraFlickrItemIdentifier::~TavexAssetraFlickrItemIdentifier() {
    if (!photo_) return;
    auto& table = Interned();
    auto found = table.find(photo_.get());
    // Only an expired entry is removed: if a new identifier for the same photo has already taken
    // the slot, it must stay.
    if (found != table.end() && found->second.expired()) table.erase(found);
}

ui::ImagePtr TavexAssetraFlickrItemIdentifier::GetThumbnail() const {
    return photo_ ? photo_->GetThumbnail() : nullptr;
}

std::string TavexAssetraFlickrItemIdentifier::GetName() const { return photo_ ? photo_->GetTitle() : std::string(); }

std::shared_ptr<assetra::mui::flickr::Photo> FlickrPhotoOf(const ns::Variant& identifier) {
    auto item = identifier.objectAs<TavexAssetraFlickrItemIdentifier>();
    return item ? item->GetPhoto() : nullptr;
}
