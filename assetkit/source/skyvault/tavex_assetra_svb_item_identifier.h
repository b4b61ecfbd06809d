#pragma once
// One listed cloud item of the cloud-storage browser: the item, what is to be downloaded of it, and the
// state of its thumbnail and metadata requests. Two identifiers are equal for the same item or the same
// Guid, so a listing made again finds its old selection.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "assetkit/source/network/item.h"
#include "platform/foundation/object.h"

struct DownloadInfo {
    // 0 the file itself, 1 a JPEG rendition, 2 a PNG rendition.
    int requestedDownloadType = 0;
    std::vector<unsigned> renditionSelection;
    // 0 the whole asset, 1 a layer selection, 2 a page selection.
    int resultType = 0;
    bool requestResolved = false;
    std::uint32_t preferredRenditionWidth = 0;
    std::uint32_t preferredRenditionHeight = 0;
};

struct DynamicTaskInfo {
    enum State { kNeverRequested = 0, kPending = 1, kAnswered = 2, kCancelled = 3 };
    unsigned long taskId = 0;
    int state = kNeverRequested;
};

class TavexAssetraSVBItemIdentifier : public ns::Object {
public:
    explicit TavexAssetraSVBItemIdentifier(std::shared_ptr<assetra::mui::cloud::Item> item);

    bool isEqual(const TavexAssetraSVBItemIdentifier& other) const;
    bool isEqual(const ns::ObjectPtr& other) const;
    assetra::mui::cloud::Guid getIdentifier() const;
    std::string getGuidString() const;
    std::string getName() const;
    const std::shared_ptr<assetra::mui::cloud::Item>& getItemPtr() const { return item_; }
    bool isCollection() const;
    bool isAsset() const;
    bool isReadyToDownload() const { return downloadInfo.requestResolved; }
    std::size_t getLayerCount() const;
    // The number the thumbnail request window knows this identifier's requests by; never 0, never reused.
    std::uint32_t token() const { return token_; }

    DownloadInfo downloadInfo;
    DynamicTaskInfo thumbnailTask;
    DynamicTaskInfo metadataTask;

private:
    std::shared_ptr<assetra::mui::cloud::Item> item_;
    std::uint32_t token_;
};

using TavexAssetraSVBItemIdentifierPtr = std::shared_ptr<TavexAssetraSVBItemIdentifier>;
