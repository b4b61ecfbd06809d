/*
 * Declares the callbacks through which a cloud-storage browser learns how its requests ended, how
 * far a transfer has come and whether the network is busy. Each has an empty body, so an
 * implementer overrides just the answers it needs and ignores the rest. Answers with a task id can
 * be matched to their request by it; those for the root, the members and the metadata carry none
 * and must be told apart by what they deliver.
 */
#pragma once
// The answer methods of the cloud-storage browser, as its notifications adapter calls them on the main
// thread. Shared items are passed by reference for the length of the call only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "assetkit/source/network/asset.h"
#include "assetkit/source/network/collection.h"
#include "assetkit/source/network/network_task.h"
#include "assetkit/source/network/rendition.h"

// Implementers must be owned by a shared_ptr for the adapter to reach them, as it holds a weak_ptr
// and locks it for each call.
class SVBCloudAnswers {
public:
    using ResultType = assetra::mui::cloud::NetworkTask::ResultType;
    using Item = assetra::mui::cloud::Item;
    using Asset = assetra::mui::cloud::Asset;
    using Collection = assetra::mui::cloud::Collection;
    using ClassKind = assetra::mui::cloud::Rendition::ClassKind;

    virtual ~SVBCloudAnswers() = default;
    virtual void handleCollectionGetRootIdResult(std::shared_ptr<Collection>& root, ResultType result) {}
    // The vector is the sender's own, not a copy, so changes made to it here are seen by the
    // sender.
    virtual void handleCollectionGetMembersListResult(const assetra::mui::cloud::Guid& collection,
                                                      std::vector<std::shared_ptr<Item>>& members, ResultType result) {}
    // Names the item by its id alone, while the other thumbnail answers hand over the item itself.
    virtual void handleGetThumbnailTaskIdImageResult(const assetra::mui::cloud::Guid& item, unsigned long taskId,
                                                     const ui::ImagePtr& image, ResultType result) {}
    virtual void handleGetThumbnailAsFileItemFileURLResult(unsigned long taskId, std::shared_ptr<Item>& item,
                                                           const std::string& fileURL, ResultType result) {}
    // The result stands before the item here but comes last in the as-file answers; the order
    // matters when overriding.
    virtual void handleGetPageThumbnailResultTypeItemPageNumberKindImage(unsigned long taskId, ResultType result,
                                                                         std::shared_ptr<Item>& item, unsigned long page,
                                                                         ClassKind kind, const ui::ImagePtr& image) {}
    virtual void handleGetPageThumbnailAsFileItemFileURLResult(unsigned long taskId, std::shared_ptr<Item>& item,
                                                               const std::string& fileURL, ResultType result) {}
    virtual void handleGetAssetMetadataResult(std::shared_ptr<Asset>& asset, ResultType result) {}
    // The collection comes by value, so the implementer has its own share in it and may keep or
    // move it. The asset of the update answer below is passed in the same way.
    virtual void handleCreateAssetFromFileResultTypeCollection(unsigned long taskId, ResultType result,
                                                               std::shared_ptr<Collection> collection) {}
    virtual void handleUpdateAssetFromFileResultTypeAsset(unsigned long taskId, ResultType result,
                                                          std::shared_ptr<Asset> asset) {}
    virtual void handleTaskProgressInfoCurrentBytesExpectedBytes(unsigned long taskId, std::uint64_t current,
                                                                 std::uint64_t expected) {}
    virtual void handleNetworkActivityChanged(bool active) {}
    virtual void handleGetLayerThumbnailResultTypeItemKindImage(unsigned long taskId, ResultType result,
                                                                std::shared_ptr<Item>& item, ClassKind kind,
                                                                const ui::ImagePtr& image) {}
    virtual void handleGetLayerThumbnailAsFileItemFileURLResult(unsigned long taskId, std::shared_ptr<Item>& item,
                                                                const std::string& fileURL, ResultType result) {}
};
