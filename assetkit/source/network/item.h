#pragma once
// The picker's own record of a cloud item, wrapping the cloud-storage client's record of the same thing
// and keeping what the browser screens show without asking the client again: the identifier, the name,
// the metadata digest and the last thumbnail. Items are created, changed and read on the main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/core/nimbo/item.h"
#include "assetkit/source/network/guid.h"
#include "assetkit/source/network/metadata.h"
#include "assetkit/source/network/rendition.h"

namespace assetra::mui::cloud {

class Asset;
class Collection;

class Item {
public:
    enum Kind : std::uint32_t {
        kKindCollection = 1,
        kKindAsset = 2,
    };

    virtual ~Item() = default;

    // An asset or a collection for the client's record, with its metadata read; empty for a record of
    // neither kind.
    static std::shared_ptr<Item> Create(const std::shared_ptr<nimbo::Item>& item);

    virtual std::shared_ptr<nimbo::Item> GetNimboItem() const = 0;
    // Digests the client record's current metadata.
    virtual void UpdateMetadata();

    Kind GetKind() const { return mKind; }
    const Guid& GetGuid() const { return mGuid; }
    // Empty until the first metadata update.
    const std::string& GetName() const { return mName; }
    bool IsNameKnown() const { return mNameKnown; }
    bool IsMetadataValid() const { return mMetadataValid; }
    const Metadata& GetMetadata() const { return mMetadata; }
    // The metadata's MIME type; empty while the metadata has not been read.
    std::string GetMimeType() const;
    // The download options of the metadata; null while it has not been read.
    ns::Value GetDownloadOptionsMetadata() const;

    bool IsThumbnailValid() const { return mThumbnailValid; }
    const Rendition& GetThumbnailRendition() const { return mThumbnail; }
    void ChangeThumbnail(const Rendition& rendition);

protected:
    Item(Kind kind, const std::shared_ptr<nimbo::Item>& record);

private:
    const Kind mKind;
    Guid mGuid;
    bool mNameKnown = false;
    std::string mName;
    bool mMetadataValid = false;
    Metadata mMetadata;
    bool mThumbnailValid = false;
    Rendition mThumbnail;
};

// The same object as the subclass when the kind says so; empty otherwise and for an empty argument.
std::shared_ptr<Asset> CastToAsset(const std::shared_ptr<Item>& item);
std::shared_ptr<Collection> CastToCollection(const std::shared_ptr<Item>& item);

// The thumbnail's image when the item exists and has a valid thumbnail.
ui::ImagePtr GetThumbnail(const std::shared_ptr<Item>& item);

// Lets go of the thumbnails' images and files (on a memory warning); each stays valid, of no kind.
void ReleaseRenditions(const std::vector<std::shared_ptr<Item>>& items);

}  // namespace assetra::mui::cloud
