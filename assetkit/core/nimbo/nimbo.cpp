/*
 * Turns each public request function into a task that runs on the connection's worker and reports
 * on the main thread. A request function reads the connection's timeout, builds a task that holds
 * its own copies of the arguments, and passes it to Schedule, which returns the task or null.
 * Perform then makes the matching blocking call and leaves any output in a member;
 * MainThreadFinalize gives that member to the completion through Finish. Finalising after a
 * cancellation can overlap a Perform that is still running, so tasks whose worker writes an output
 * member substitute an empty value when cancelled.
 */
#include "assetkit/core/nimbo/nimbo.h"

#include "assetkit/core/nimbo/download_requests.h"
#include "assetkit/core/nimbo/exception_impl.h"
#include "assetkit/core/nimbo/metadata_request.h"

namespace assetra::nimbo {

namespace {

// What the seven tasks share: the timeout kept for the blocking call, the completion, and its one call.
class RequestTask : public NetworkTask {
public:
    // A negative timeout is kept as 0, for example -5 becomes 0, in line with the base class.
    RequestTask(nimbo::Task::Priority priority, double timeout, ProgressNotifier progress)
        : NetworkTask(priority, timeout, std::move(progress)), mTimeout(timeout < 0 ? 0 : timeout) {}

    virtual const char* TaskIdentifier() const = 0;

protected:
    // The task as the observer of its transfer, sharing the task's ownership; empty once nobody owns it.
    std::shared_ptr<network::HttpRequestObserver> Observer() const {
        // Needs the self-reference set by ChangeWeakSelf; without it there is no ownership to
        // share.
        std::shared_ptr<nimbo::Task> self = GetTaskPtr();
        if (!self) return nullptr;
        // This constructor shares the owner count of self but points at the observer base, so a
        // request that holds the observer keeps the whole task alive. The const_cast is needed
        // because Observer is const while the observer's callbacks are not.
        return std::shared_ptr<network::HttpRequestObserver>(
            self, static_cast<network::HttpRequestObserver*>(const_cast<RequestTask*>(this)));
    }

    // Calls the completion at most once, while the connection is live, and lets it go on this thread.
    template <class Completion, class... Outputs>
    void Finish(Completion& completion, const Outputs&... outputs) {
        // An empty completion is allowed: the task still runs, and its result can be read from the
        // task.
        if (!completion) return;
        if (MayInvokeHostNotifiers()) {
            // A throwing completion must not skip the reset below.
            try {
                completion(GetTaskPtr(), outputs...);
            } catch (...) {
            }
        }
        // Cleared even when the connection is no longer live and the call was skipped, so whatever
        // the host captured is released here and not whenever the last task reference goes.
        completion = nullptr;
    }

    const double mTimeout;
};

// Lists root collections, optionally by name. The name is copied because the caller's pointer need
// not outlive the request call, and mHasName keeps a null pointer distinct from an empty string.
class CollectionGetRootsTask : public RequestTask {
public:
    CollectionGetRootsTask(nimbo::Task::Priority priority, double timeout, const std::string* name, RootsCompletion completion)
        : RequestTask(priority, timeout, nullptr), mCompletion(std::move(completion)), mName(name ? *name : ""),
          mHasName(name != nullptr) {}

    Result Perform(ResourceProvider& provider) override {
        // Rebuilds the optional pointer from the copy; it stays valid for the whole call because
        // the task owns the string.
        return CollectionGetRoots(provider, mHasName ? &mName : nullptr, *this, mRoots);
    }
    // After a cancellation the completion gets a null list, so it has to test the pointer before
    // reading it.
    void MainThreadFinalize() override { Finish(mCompletion, IsCancelled() ? CollectionListPtr() : mRoots); }
    const char* TaskIdentifier() const override { return "CollectionGetRoots"; }

private:
    RootsCompletion mCompletion;
    std::string mName;
    bool mHasName;
    CollectionListPtr mRoots;
};

// Lists the items of one collection. The list starts out empty instead of null, so a task whose
// Perform never ran still has a list to hand over.
class CollectionGetMembersTask : public RequestTask {
public:
    CollectionGetMembersTask(nimbo::Task::Priority priority, double timeout, const std::shared_ptr<Collection>& collection,
                             MembersCompletion completion)
        : RequestTask(priority, timeout, nullptr), mCollection(collection), mCompletion(std::move(completion)),
          mMembers(std::make_shared<const std::vector<std::shared_ptr<Item>>>()) {}

    Result Perform(ResourceProvider& provider) override {
        return CollectionGetMembers(provider, *this, mCollection, mMembers);
    }
    void MainThreadFinalize() override {
        // A cancelled task passes a fresh empty list, where the roots task passes null; mMembers
        // itself may still be in the worker's hands.
        Finish(mCompletion, mCollection,
               IsCancelled() ? std::make_shared<const std::vector<std::shared_ptr<Item>>>() : mMembers);
    }
    const char* TaskIdentifier() const override { return "CollectionGetMembers"; }

private:
    std::shared_ptr<Collection> mCollection;
    MembersCompletion mCompletion;
    ItemListPtr mMembers;
};

// Downloads an asset into a file. The task holds its own copy of the options, because the caller's
// reference may be gone by the time a worker runs.
class AssetDownloadToFileTask : public RequestTask {
public:
    AssetDownloadToFileTask(nimbo::Task::Priority priority, double timeout, ProgressNotifier progress,
                            const std::shared_ptr<Asset>& asset, std::string destination,
                            const DownloadOptions& options, std::string etag, AssetCompletion completion)
        : RequestTask(priority, timeout, std::move(progress)), mAsset(asset), mDestination(std::move(destination)),
          mOptions(Copy(options)), mEtag(std::move(etag)), mCompletion(std::move(completion)) {}

    Result Perform(ResourceProvider& provider) override {
        // The task goes in twice: as the proxy that receives status, headers and the current
        // request, and as the observer that receives the transfer's progress.
        return AssetDownloadToFile(provider, mTimeout, *this, Observer(), mAsset, mDestination, *mOptions, mEtag);
    }
    // The asset is an input, so it is passed back even after a failure or cancellation; the
    // completion has to read the task's result to tell how it ended.
    void MainThreadFinalize() override { Finish(mCompletion, mAsset); }
    const char* TaskIdentifier() const override { return "AssetDownloadToFile"; }

private:
    std::shared_ptr<Asset> mAsset;
    std::string mDestination;
    std::unique_ptr<DownloadOptions> mOptions;
    std::string mEtag;
    AssetCompletion mCompletion;
};

// Downloads an asset into memory. It differs from the file variant in having an output, mData,
// which the worker fills and the completion receives.
class AssetDownloadToMemoryTask : public RequestTask {
public:
    AssetDownloadToMemoryTask(nimbo::Task::Priority priority, double timeout, ProgressNotifier progress,
                              const std::shared_ptr<Asset>& asset, const DownloadOptions& options, std::string etag,
                              DataCompletion completion)
        : RequestTask(priority, timeout, std::move(progress)), mAsset(asset), mOptions(Copy(options)),
          mEtag(std::move(etag)), mCompletion(std::move(completion)) {}

    Result Perform(ResourceProvider& provider) override {
        return AssetDownloadToMemory(provider, mTimeout, *this, Observer(), mAsset, *mOptions, mEtag, mData);
    }
    void MainThreadFinalize() override {
        // A null pointer stands for cancelled here, and mData isn't read in that case.
        Finish(mCompletion, mAsset, IsCancelled() ? std::shared_ptr<const Data>() : mData);
    }
    const char* TaskIdentifier() const override { return "AssetDownloadToMemory"; }

private:
    std::shared_ptr<Asset> mAsset;
    std::unique_ptr<DownloadOptions> mOptions;
    std::string mEtag;
    DataCompletion mCompletion;
    std::shared_ptr<const Data> mData;
};

// Uploads a file as a new asset. Source, metadata and the collection list are inputs kept by the
// task, while mAsset starts empty and is filled by the request.
class AssetUploadFromFileTask : public RequestTask {
public:
    AssetUploadFromFileTask(nimbo::Task::Priority priority, double timeout, ProgressNotifier progress, std::string source,
                            const serialize::JsonValue& metadata, StorageType storageType,
                            const CollectionListPtr& collections, AssetCompletion completion)
        : RequestTask(priority, timeout, std::move(progress)), mSource(std::move(source)), mMetadata(metadata),
          mStorageType(storageType), mCollections(collections), mCompletion(std::move(completion)) {}

    Result Perform(ResourceProvider& provider) override {
        return AssetUploadFromFile(provider, mTimeout, *this, Observer(), mSource, mMetadata, mStorageType,
                                   mCollections, mAsset);
    }
    // Here the asset is an output, unlike in the download and update tasks, so a cancelled upload
    // reports null.
    void MainThreadFinalize() override { Finish(mCompletion, IsCancelled() ? std::shared_ptr<Asset>() : mAsset); }
    const char* TaskIdentifier() const override { return "AssetUploadFromFile"; }

private:
    std::string mSource;
    serialize::JsonValue mMetadata;
    StorageType mStorageType;
    CollectionListPtr mCollections;
    AssetCompletion mCompletion;
    std::shared_ptr<Asset> mAsset;
};

// Replaces the content of an existing asset from a file. The asset is known from the start, so it
// is handed back whatever the outcome.
class AssetUpdateFromFileTask : public RequestTask {
public:
    AssetUpdateFromFileTask(nimbo::Task::Priority priority, double timeout, ProgressNotifier progress,
                            const std::shared_ptr<Asset>& asset, std::string source,
                            const serialize::JsonValue& metadata, std::string etag, AssetCompletion completion)
        : RequestTask(priority, timeout, std::move(progress)), mAsset(asset), mSource(std::move(source)),
          mMetadata(metadata), mEtag(std::move(etag)), mCompletion(std::move(completion)) {}

    Result Perform(ResourceProvider& provider) override {
        return AssetUpdateFromFile(provider, mTimeout, *this, Observer(), mAsset, mSource, mMetadata, mStorageType,
                                   mEtag);
    }
    void MainThreadFinalize() override { Finish(mCompletion, mAsset); }
    const char* TaskIdentifier() const override { return "AssetUpdateFromFile"; }

private:
    std::shared_ptr<Asset> mAsset;
    std::string mSource;
    serialize::JsonValue mMetadata;
    // Fixed for updates: no constructor argument sets it, whereas an upload takes it from the
    // caller.
    const StorageType mStorageType = 0;
    std::string mEtag;
    AssetCompletion mCompletion;
};

// Reads metadata into the asset. There is no separate output, since AssetGetMetadata changes the
// asset it is given, and no progress is reported, hence the null notifier.
class AssetGetMetadataTask : public RequestTask {
public:
    AssetGetMetadataTask(nimbo::Task::Priority priority, double timeout, const std::shared_ptr<Asset>& asset, std::string key,
                         AssetCompletion completion)
        : RequestTask(priority, timeout, nullptr), mAsset(asset), mKey(std::move(key)),
          mCompletion(std::move(completion)) {}

    Result Perform(ResourceProvider& provider) override { return AssetGetMetadata(provider, *this, mAsset, mKey); }
    void MainThreadFinalize() override { Finish(mCompletion, mAsset); }
    const char* TaskIdentifier() const override { return "AssetGetMetadata"; }

private:
    std::shared_ptr<Asset> mAsset;
    std::string mKey;
    AssetCompletion mCompletion;
};

// Steps 4 and 5 of every request: the weak self-reference, then the connection.
TaskPtr Schedule(const std::shared_ptr<Connection>& connection, std::shared_ptr<RequestTask> task) {
    // Has to come first: ScheduleTask locks this reference to get the pointer it gives to the
    // connection.
    task->ChangeWeakSelf(task);
    // Null tells the caller that the task was refused, for example because the connection is of
    // another kind.
    if (!task->ScheduleTask(connection)) return nullptr;
    return task;
}

// Checks the connection before anything is built. A null connection therefore raises a failure
// here, while a connection that refuses the task leads to a null return from Schedule.
double TimeoutOf(const std::shared_ptr<Connection>& connection) {
    Require(connection != nullptr);
    return connection->GetNetworkTimeout();
}

}  // namespace

TaskPtr RequestCollectionGetRoots(const std::shared_ptr<Connection>& connection, const std::string* name,
                                  RootsCompletion completion, Task::Priority priority) {
    // Read once per request, so a later change of the connection's timeout doesn't affect a task
    // already created.
    const double timeout = TimeoutOf(connection);
    return Schedule(connection, std::make_shared<CollectionGetRootsTask>(priority, timeout, name, std::move(completion)));
}

TaskPtr RequestCollectionGetMembers(const std::shared_ptr<Connection>& connection,
                                    const std::shared_ptr<Collection>& collection, MembersCompletion completion,
                                    Task::Priority priority) {
    const double timeout = TimeoutOf(connection);
    return Schedule(connection,
                    std::make_shared<CollectionGetMembersTask>(priority, timeout, collection, std::move(completion)));
}

TaskPtr RequestAssetDownloadToFile(const std::shared_ptr<Connection>& connection, const std::shared_ptr<Asset>& asset,
                                   const std::string& destination, const DownloadOptions& options,
                                   const std::string& etag, AssetCompletion completion, ProgressFunction progress,
                                   Task::Priority priority) {
    const double timeout = TimeoutOf(connection);
    // Both callbacks are moved into the task, which becomes their owner; destination, options and
    // etag are copied.
    return Schedule(connection, std::make_shared<AssetDownloadToFileTask>(priority, timeout, std::move(progress), asset,
                                                                          destination, options, etag,
                                                                          std::move(completion)));
}

TaskPtr RequestAssetDownloadToMemory(const std::shared_ptr<Connection>& connection,
                                     const std::shared_ptr<Asset>& asset, const DownloadOptions& options,
                                     const std::string& etag, DataCompletion completion, ProgressFunction progress,
                                     Task::Priority priority) {
    const double timeout = TimeoutOf(connection);
    return Schedule(connection, std::make_shared<AssetDownloadToMemoryTask>(priority, timeout, std::move(progress),
                                                                            asset, options, etag, std::move(completion)));
}

TaskPtr RequestAssetUploadFromFile(const std::shared_ptr<Connection>& connection, const std::string& source,
                                   const serialize::JsonValue& metadata, StorageType storageType,
                                   const CollectionListPtr& collections, AssetCompletion completion,
                                   ProgressFunction progress, Task::Priority priority) {
    const double timeout = TimeoutOf(connection);
    return Schedule(connection,
                    std::make_shared<AssetUploadFromFileTask>(priority, timeout, std::move(progress), source, metadata,
                                                              storageType, collections, std::move(completion)));
}

TaskPtr RequestAssetUpdateFromFile(const std::shared_ptr<Connection>& connection, const std::shared_ptr<Asset>& asset,
                                   const std::string& source, const serialize::JsonValue& metadata,
                                   const std::string& etag, AssetCompletion completion, ProgressFunction progress,
                                   Task::Priority priority) {
    const double timeout = TimeoutOf(connection);
    return Schedule(connection, std::make_shared<AssetUpdateFromFileTask>(priority, timeout, std::move(progress), asset,
                                                                          source, metadata, etag,
                                                                          std::move(completion)));
}

TaskPtr RequestAssetGetMetadata(const std::shared_ptr<Connection>& connection, const std::shared_ptr<Asset>& asset,
                                const std::string& key, AssetCompletion completion, Task::Priority priority) {
    const double timeout = TimeoutOf(connection);
    return Schedule(connection,
                    std::make_shared<AssetGetMetadataTask>(priority, timeout, asset, key, std::move(completion)));
}

// Asks for the list of roots and narrows it to the first one, so it shares the task type and the
// identifier of RequestCollectionGetRoots.
TaskPtr RequestCollectionGetRoot(const std::shared_ptr<Connection>& connection, RootCompletion completion,
                                 Task::Priority priority) {
    // A local is enough, because the task copies the name before this function returns.
    const std::string empty;
    RootsCompletion first;
    // An empty completion leaves first empty, so Finish skips it. Wrapping it regardless would
    // make the lambda call an empty function, which throws.
    if (completion) {
        first = [completion = std::move(completion)](const TaskPtr& task, const CollectionListPtr& roots) {
            // A list of two roots yields the first; a null list, as after a cancellation, or an
            // empty one yields null.
            completion(task, roots && !roots->empty() ? roots->front() : nullptr);
        };
    }
    return RequestCollectionGetRoots(connection, &empty, std::move(first), priority);
}

TaskPtr RequestAssetUpdateFromFile(const std::shared_ptr<Connection>& connection, const std::shared_ptr<Asset>& asset,
                                   const std::string& source, const std::string& etag, AssetCompletion completion,
                                   ProgressFunction progress, Task::Priority priority) {
    // The variant without metadata passes an empty JSON map, so the request below it still
    // receives a map value.
    return RequestAssetUpdateFromFile(connection, asset, source,
                                      serialize::JsonValue(std::map<std::string, serialize::JsonValue>()), etag,
                                      std::move(completion), std::move(progress), priority);
}

const char* TaskIdentifierOf(const TaskPtr& task) {
    // The identifier isn't part of the public task type, so the cast finds it. A null task and a
    // task of another type both give an empty string, and the literals returned stay valid after
    // the task is gone.
    auto* request = dynamic_cast<RequestTask*>(task.get());
    return request ? request->TaskIdentifier() : "";
}

}  // namespace assetra::nimbo
