#pragma once
// The identifier of one photo-sharing tile. The grid compares identifiers by object, so one photo always
// gives the same identifier object while any holder keeps it: identifiers of the same photo made at
// different times are equal, those of two photo objects with the same service id are not.

#include <memory>
#include <string>

#include "assetkit/source/network/flickr_photo.h"
#include "platform/foundation/object.h"
#include "platform/foundation/variant.h"
#include "platform/uikit/image.h"

class TavexAssetraFlickrItemIdentifier : public ns::Object {
public:
    using PhotoPtr = std::shared_ptr<assetra::mui::flickr::Photo>;

    static std::shared_ptr<TavexAssetraFlickrItemIdentifier> initWithPhoto(const PhotoPtr& photo);
    // The grid's form of the identifier of `photo`.
    static ns::Variant VariantForPhoto(const PhotoPtr& photo) { return ns::Variant(initWithPhoto(photo)); }
    ~TavexAssetraFlickrItemIdentifier() override;

    PhotoPtr GetPhoto() const { return photo_; }
    bool ContainsPhoto(const PhotoPtr& photo) const { return photo && photo_ == photo; }
    ui::ImagePtr GetThumbnail() const;
    std::string GetName() const;

private:
    explicit TavexAssetraFlickrItemIdentifier(PhotoPtr photo) : photo_(std::move(photo)) {}
    PhotoPtr photo_;
};

// The photo inside a grid identifier, or none.
std::shared_ptr<assetra::mui::flickr::Photo> FlickrPhotoOf(const ns::Variant& identifier);
