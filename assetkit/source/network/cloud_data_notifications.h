#pragma once
// The receiver of the data connection's answers, supplied by the cloud browser. Every handler runs on the
// main thread and does nothing unless overridden; an exception it throws is dropped. Destroying the
// receiver detaches it, so later answers go nowhere.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/source/network/asset.h"
#include "assetkit/source/network/collection.h"
#include "assetkit/source/network/network_task.h"
#include "assetkit/source/network/rendition.h"

namespace assetra::mui::cloud {

class CloudDataConnection;

class CloudDataNotifications {
public:
    using ResultType = NetworkTask::ResultType;

    CloudDataNotifications() = default;
    CloudDataNotifications(const CloudDataNotifications&) = delete;
    CloudDataNotifications& operator=(const CloudDataNotifications&) = delete;
    virtual ~CloudDataNotifications();

    CloudDataConnection* GetConnection() const { return mConnection; }

    virtual void HandleGetRootCollection(unsigned long, ResultType, std::shared_ptr<Collection>&) {}
    virtual void HandleCollectionGetMembers(unsigned long, ResultType, std::shared_ptr<Collection>&,
                                            std::vector<std::shared_ptr<Item>>&) {}
    virtual void HandleGetThumbnail(unsigned long, ResultType, std::shared_ptr<Item>&, Rendition::ClassKind,
                                    const ui::ImagePtr&) {}
    // The file is a path.
    virtual void HandleGetThumbnailAsFile(unsigned long, ResultType, std::shared_ptr<Item>&, Rendition::ClassKind,
                                          const std::string&) {}
    virtual void HandleGetPageThumbnail(unsigned long, ResultType, std::shared_ptr<Item>&, unsigned long page,
                                        Rendition::ClassKind, const ui::ImagePtr&) {}
    virtual void HandleGetPageThumbnailAsFile(unsigned long, ResultType, std::shared_ptr<Item>&, unsigned long page,
                                              Rendition::ClassKind, const std::string&) {}
    virtual void HandleGetAssetMetadata(unsigned long, ResultType, std::shared_ptr<Asset>&) {}
    virtual void HandleCreateAssetFromFile(unsigned long, ResultType, std::shared_ptr<Collection>&) {}
    virtual void HandleUpdateAssetFromFile(unsigned long, ResultType, std::shared_ptr<Asset>&) {}
    virtual void HandleTaskProgressInfo(unsigned long, std::uint64_t done, std::uint64_t expected) {}
    virtual void HandleActivityChanged(bool active) {}

private:
    friend class CloudDataConnection;
    CloudDataConnection* mConnection = nullptr;
};

}  // namespace assetra::mui::cloud
