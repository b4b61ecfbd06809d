/*
 * Passes each answer of the cloud connection on to the browser that owns this adapter, fitting the
 * arguments to the browser's methods: some are reordered, some dropped, and two items are reduced
 * to their ids. Every handler locks the weak pointer first, which keeps the browser alive until
 * its method returns, and does nothing when the browser is gone. Nothing is stored or checked
 * here, so failed results and null objects go through for the browser to judge.
 */
#include "assetkit/source/skyvault/svb_cloud_data_notifications.h"

namespace assetra::mui {

void SVBCloudDataNotifications::HandleGetRootCollection(unsigned long, ResultType result,
                                                        std::shared_ptr<cloud::Collection>& root) {
    // The task id is dropped, so the browser cannot tell two root requests apart.
    if (auto browser = mBrowser.lock()) browser->handleCollectionGetRootIdResult(root, result);
}

void SVBCloudDataNotifications::HandleCollectionGetMembers(unsigned long, ResultType result,
                                                           std::shared_ptr<cloud::Collection>& collection,
                                                           std::vector<std::shared_ptr<cloud::Item>>& members) {
    // The browser gets the collection's id, not the object. A null collection becomes a default
    // Guid, so the browser must look at the result before it trusts the id. The members are handed
    // on by reference, without a copy.
    if (auto browser = mBrowser.lock())
        browser->handleCollectionGetMembersListResult(collection ? collection->GetGuid() : cloud::Guid(), members,
                                                      result);
}

void SVBCloudDataNotifications::HandleGetThumbnail(unsigned long taskId, ResultType result,
                                                   std::shared_ptr<cloud::Item>& item, cloud::Rendition::ClassKind,
                                                   const ui::ImagePtr& image) {
    // A null item becomes a default Guid here too; the task id still tells which request was
    // answered. The rendition kind is not passed on.
    if (auto browser = mBrowser.lock())
        browser->handleGetThumbnailTaskIdImageResult(item ? item->GetGuid() : cloud::Guid(), taskId, image, result);
}

void SVBCloudDataNotifications::HandleGetThumbnailAsFile(unsigned long taskId, ResultType result,
                                                         std::shared_ptr<cloud::Item>& item,
                                                         cloud::Rendition::ClassKind, const std::string& fileURL) {
    // Unlike the image answer above, this one passes the item itself, which may be null. The
    // rendition kind is dropped.
    if (auto browser = mBrowser.lock()) browser->handleGetThumbnailAsFileItemFileURLResult(taskId, item, fileURL, result);
}

void SVBCloudDataNotifications::HandleGetPageThumbnail(unsigned long taskId, ResultType result,
                                                       std::shared_ptr<cloud::Item>& item, unsigned long page,
                                                       cloud::Rendition::ClassKind kind, const ui::ImagePtr& image) {
    // The page and the kind both go through, since one item can have thumbnails of several pages
    // under way at once.
    if (auto browser = mBrowser.lock())
        browser->handleGetPageThumbnailResultTypeItemPageNumberKindImage(taskId, result, item, page, kind, image);
}

void SVBCloudDataNotifications::HandleGetPageThumbnailAsFile(unsigned long taskId, ResultType result,
                                                             std::shared_ptr<cloud::Item>& item, unsigned long,
                                                             cloud::Rendition::ClassKind, const std::string& fileURL) {
    // The page number and the kind are dropped, so only the task id can link the file to its page.
    if (auto browser = mBrowser.lock())
        browser->handleGetPageThumbnailAsFileItemFileURLResult(taskId, item, fileURL, result);
}

void SVBCloudDataNotifications::HandleGetAssetMetadata(unsigned long, ResultType result,
                                                       std::shared_ptr<cloud::Asset>& asset) {
    // There is no task id in this answer; the browser has just the asset to go by.
    if (auto browser = mBrowser.lock()) browser->handleGetAssetMetadataResult(asset, result);
}

void SVBCloudDataNotifications::HandleCreateAssetFromFile(unsigned long taskId, ResultType result,
                                                          std::shared_ptr<cloud::Collection>& collection) {
    // The browser's method takes the collection by value, so the pointer is copied and the
    // sender's own stays as it was even if the browser moves from its copy.
    if (auto browser = mBrowser.lock()) browser->handleCreateAssetFromFileResultTypeCollection(taskId, result, collection);
}

void SVBCloudDataNotifications::HandleUpdateAssetFromFile(unsigned long taskId, ResultType result,
                                                          std::shared_ptr<cloud::Asset>& asset) {
    // The asset is copied in the same way as the collection above.
    if (auto browser = mBrowser.lock()) browser->handleUpdateAssetFromFileResultTypeAsset(taskId, result, asset);
}

void SVBCloudDataNotifications::HandleTaskProgressInfo(unsigned long taskId, std::uint64_t done, std::uint64_t expected) {
    // The counts go on unchanged, so the browser must allow for an expected count of 0 before
    // dividing by it.
    if (auto browser = mBrowser.lock()) browser->handleTaskProgressInfoCurrentBytesExpectedBytes(taskId, done, expected);
}

void SVBCloudDataNotifications::HandleActivityChanged(bool active) {
    if (auto browser = mBrowser.lock()) browser->handleNetworkActivityChanged(active);
}

void SVBCloudDataNotifications::HandleGetLayerThumbnail(unsigned long taskId, ResultType result,
                                                        std::shared_ptr<cloud::Item>& item,
                                                        cloud::Rendition::ClassKind kind, const ui::ImagePtr& image) {
    // Matches the page thumbnail handler without a page number.
    if (auto browser = mBrowser.lock())
        browser->handleGetLayerThumbnailResultTypeItemKindImage(taskId, result, item, kind, image);
}

void SVBCloudDataNotifications::HandleGetLayerThumbnailAsFile(unsigned long taskId, ResultType result,
                                                              std::shared_ptr<cloud::Item>& item,
                                                              cloud::Rendition::ClassKind, const std::string& fileURL) {
    // The kind is dropped, as in the other as-file handlers.
    if (auto browser = mBrowser.lock())
        browser->handleGetLayerThumbnailAsFileItemFileURLResult(taskId, item, fileURL, result);
}

}  // namespace assetra::mui
