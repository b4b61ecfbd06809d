#pragma once
// The cloud browser's one door to the cloud-storage client: the root folder, folder listings, thumbnails
// and page thumbnails (in memory or as files), an asset's metadata, uploads and updates. Every request
// returns at once, with a task id (never reused; 0 for an answer given from the cache inside the call, or
// for a request that asked nothing); the answer comes later through the receiver's handlers. Main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/core/nimbo/connection.h"
#include "assetkit/core/nimbo/task.h"
#include "assetkit/source/network/cloud_cache.h"
#include "assetkit/source/network/cloud_data_notifications.h"
#include "platform/graphics/geometry.h"

namespace assetra::mui::cloud {

class CloudDataConnection {
public:
    static constexpr const char* kUserAgent = "TavexAssetraFilePicker/2.0.86 (ios; U)";
    static constexpr const char* kDownloadFolder = "Skyvault";

    // Throws assetra::mui::Error (6) when `target` already has a connection; the first stays attached.
    explicit CloudDataConnection(CloudDataNotifications& target);
    ~CloudDataConnection();
    CloudDataConnection(const CloudDataConnection&) = delete;
    CloudDataConnection& operator=(const CloudDataConnection&) = delete;

    void RequestGetRootCollection();
    void RequestCollectionGetMembers(const std::shared_ptr<Collection>& folder);
    unsigned long RequestGetThumbnail(const std::shared_ptr<Item>& item, const std::string& mimeType, int priority,
                                      Rendition::ClassKind kind);
    unsigned long RequestGetThumbnailAsFile(const std::shared_ptr<Item>& item, const std::string& mimeType,
                                            cg::Size size);
    unsigned long RequestGetPageThumbnail(const std::shared_ptr<Item>& item, unsigned long page,
                                          const std::string& mimeType, int priority, Rendition::ClassKind kind);
    unsigned long RequestGetPageThumbnailAsFile(const std::shared_ptr<Item>& item, unsigned long page,
                                                const std::string& mimeType, cg::Size size);
    unsigned long RequestGetAssetMetadata(const std::shared_ptr<Asset>& asset, int priority);
    // `file` is a path.
    unsigned long RequestCreateAssetFromFile(const std::shared_ptr<Collection>& folder, const std::string& name,
                                             const std::string& file, const std::string& mimeType);
    unsigned long RequestUpdateAssetFromFile(const std::shared_ptr<Asset>& asset, const std::string& name,
                                             const std::string& file, const std::string& mimeType);

    // A cancelled request is never answered; its id leaves the table at once.
    void Cancel(unsigned long taskIdentifier);
    // Operation-queue priorities: -8 and -4 low, 4 and 8 high, anything else normal.
    void ChangePriority(unsigned long taskIdentifier, int priority);
    // Lets go of the thumbnails of the items of every cached listing.
    void HandleMemoryWarning();

    const std::shared_ptr<nimbo::Connection>& GetClientConnection() const { return mConnection; }

    // The tables behind the requests.
    static nimbo::Task::Priority ClientPriority(int priority);
    static NetworkTask::ResultType GetResultType(const std::shared_ptr<nimbo::Task>& task);
    static std::string RenditionFormat(const std::string& mimeType);
    static std::uint32_t PageSide(Rendition::ClassKind kind);
    static Rendition::ClassKind PageFileKind(std::uint32_t width, std::uint32_t height);
    // The file of one rendition of an item: its own for each asset (named from its whole identifier, never
    // from its last part alone), page, size and format.
    static std::string RenditionFilePath(const Item& item, const std::string& rendition, std::uint32_t width,
                                         std::uint32_t height, const std::string& format);

private:
    friend class CloudDataNotifications;

    struct TaskEntry {
        std::shared_ptr<nimbo::Task> task;
        std::uint32_t id = 0;
    };

    std::uint32_t RegisterTask(const std::shared_ptr<nimbo::Task>& task);
    std::uint32_t UnregisterTask(const nimbo::Task* task);
    const TaskEntry* FindTask(const nimbo::Task* task) const;
    // The id of a request the client took, or of one it refused, which is answered as a failure on a later
    // pass of the main loop.
    template <class Fail>
    std::uint32_t Registered(const std::shared_ptr<nimbo::Task>& task, Fail fail);
    // True when a task's completion is to be ignored (no task, or cancelled).
    static bool Ignored(const std::shared_ptr<nimbo::Task>& task);
    template <class Call>
    void Notify(const Call& call);
    std::function<void(const std::shared_ptr<nimbo::Task>&, const nimbo::TransferProgressInfo&)> ProgressFunction();

    void AnswerThumbnail(std::uint32_t id, NetworkTask::ResultType result, std::shared_ptr<Item> item,
                         Rendition rendition);

    std::unique_ptr<CloudCache> mCache;
    CloudDataNotifications* mNotifications = nullptr;
    std::shared_ptr<nimbo::Connection> mConnection;
    std::vector<TaskEntry> mTasks;
    std::uint32_t mNextTaskIdentifier = 1;
    // Lets answers posted to the main loop know whether the connection still exists.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace assetra::mui::cloud
