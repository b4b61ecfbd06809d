#pragma once
// Turns the cloud data connection's handler calls into the answer methods of one browser. Each browser
// has an adapter of its own, attached to its own connection, so an answer reaches the browser that asked;
// the browser is held weakly, so an answer arriving after it is gone is dropped.
#include <memory>
#include "assetkit/source/network/cloud_data_notifications.h"
#include "assetkit/source/skyvault/svb_cloud_answers.h"

namespace assetra::mui {

class SVBCloudDataNotifications : public cloud::CloudDataNotifications {
public:
    explicit SVBCloudDataNotifications(std::weak_ptr<SVBCloudAnswers> browser) : mBrowser(std::move(browser)) {}

    void HandleGetRootCollection(unsigned long, ResultType result, std::shared_ptr<cloud::Collection>& root) override;
    void HandleCollectionGetMembers(unsigned long, ResultType result, std::shared_ptr<cloud::Collection>& collection,
                                    std::vector<std::shared_ptr<cloud::Item>>& members) override;
    void HandleGetThumbnail(unsigned long taskId, ResultType result, std::shared_ptr<cloud::Item>& item,
                            cloud::Rendition::ClassKind, const ui::ImagePtr& image) override;
    void HandleGetThumbnailAsFile(unsigned long taskId, ResultType result, std::shared_ptr<cloud::Item>& item,
                                  cloud::Rendition::ClassKind, const std::string& fileURL) override;
    void HandleGetPageThumbnail(unsigned long taskId, ResultType result, std::shared_ptr<cloud::Item>& item,
                                unsigned long page, cloud::Rendition::ClassKind kind, const ui::ImagePtr& image) override;
    void HandleGetPageThumbnailAsFile(unsigned long taskId, ResultType result, std::shared_ptr<cloud::Item>& item,
                                      unsigned long page, cloud::Rendition::ClassKind, const std::string& fileURL) override;
    void HandleGetAssetMetadata(unsigned long, ResultType result, std::shared_ptr<cloud::Asset>& asset) override;
    void HandleCreateAssetFromFile(unsigned long taskId, ResultType result,
                                   std::shared_ptr<cloud::Collection>& collection) override;
    void HandleUpdateAssetFromFile(unsigned long taskId, ResultType result, std::shared_ptr<cloud::Asset>& asset) override;
    void HandleTaskProgressInfo(unsigned long taskId, std::uint64_t done, std::uint64_t expected) override;
    void HandleActivityChanged(bool active) override;
    // No request of the connection is answered by these two; they complete the browser's answers.
    virtual void HandleGetLayerThumbnail(unsigned long taskId, ResultType result, std::shared_ptr<cloud::Item>& item,
                                         cloud::Rendition::ClassKind kind, const ui::ImagePtr& image);
    virtual void HandleGetLayerThumbnailAsFile(unsigned long taskId, ResultType result,
                                               std::shared_ptr<cloud::Item>& item, cloud::Rendition::ClassKind,
                                               const std::string& fileURL);

private:
    std::weak_ptr<SVBCloudAnswers> mBrowser;
};

}  // namespace assetra::mui
