#pragma once
// The client's asynchronous requests: each schedules one task on the connection's worker queue and returns
// it at once (empty when the connection refused it). The task runs the matching blocking request on a
// worker; its completion then runs once on the main thread while the connection is live, its exceptions
// dropped. A cancelled task's completion gets empty outputs: its worker may still be writing them.

#include <functional>
#include <memory>
#include <string>

#include "assetkit/core/nimbo/connection.h"
#include "assetkit/core/nimbo/data.h"
#include "assetkit/core/nimbo/download_options.h"
#include "assetkit/core/nimbo/item.h"
#include "assetkit/core/nimbo/listing_requests.h"
#include "assetkit/core/nimbo/network_task.h"
#include "assetkit/core/nimbo/upload_requests.h"
#include "assetkit/core/serialize/json_value.h"

namespace assetra::nimbo {

using TaskPtr = std::shared_ptr<Task>;
using ProgressFunction = NetworkTask::ProgressNotifier;
using CollectionListPtr = std::shared_ptr<const std::vector<std::shared_ptr<Collection>>>;
using ItemListPtr = std::shared_ptr<const std::vector<std::shared_ptr<Item>>>;

using RootsCompletion = std::function<void(const TaskPtr& task, const CollectionListPtr& roots)>;
using MembersCompletion = std::function<void(const TaskPtr& task, const std::shared_ptr<Collection>& collection,
                                             const ItemListPtr& members)>;
using AssetCompletion = std::function<void(const TaskPtr& task, const std::shared_ptr<Asset>& asset)>;
using DataCompletion = std::function<void(const TaskPtr& task, const std::shared_ptr<Asset>& asset,
                                          const std::shared_ptr<const Data>& data)>;

// Each raises "Require failure" for a null connection.
TaskPtr RequestCollectionGetRoots(const std::shared_ptr<Connection>& connection, const std::string* name,
                                  RootsCompletion completion, Task::Priority priority);
TaskPtr RequestCollectionGetMembers(const std::shared_ptr<Connection>& connection,
                                    const std::shared_ptr<Collection>& collection, MembersCompletion completion,
                                    Task::Priority priority);
TaskPtr RequestAssetDownloadToFile(const std::shared_ptr<Connection>& connection, const std::shared_ptr<Asset>& asset,
                                   const std::string& destination, const DownloadOptions& options,
                                   const std::string& etag, AssetCompletion completion, ProgressFunction progress,
                                   Task::Priority priority);
TaskPtr RequestAssetDownloadToMemory(const std::shared_ptr<Connection>& connection,
                                     const std::shared_ptr<Asset>& asset, const DownloadOptions& options,
                                     const std::string& etag, DataCompletion completion, ProgressFunction progress,
                                     Task::Priority priority);
// The completion receives the new asset.
TaskPtr RequestAssetUploadFromFile(const std::shared_ptr<Connection>& connection, const std::string& source,
                                   const serialize::JsonValue& metadata, StorageType storageType,
                                   const CollectionListPtr& collections, AssetCompletion completion,
                                   ProgressFunction progress, Task::Priority priority);
TaskPtr RequestAssetUpdateFromFile(const std::shared_ptr<Connection>& connection, const std::shared_ptr<Asset>& asset,
                                   const std::string& source, const serialize::JsonValue& metadata,
                                   const std::string& etag, AssetCompletion completion, ProgressFunction progress,
                                   Task::Priority priority);
// An empty key reads all metadata.
TaskPtr RequestAssetGetMetadata(const std::shared_ptr<Connection>& connection, const std::shared_ptr<Asset>& asset,
                                const std::string& key, AssetCompletion completion, Task::Priority priority);

// The single root collection (the roots request with an empty name): the completion gets the first root,
// or an empty pointer.
using RootCompletion = std::function<void(const TaskPtr& task, const std::shared_ptr<Collection>& root)>;
TaskPtr RequestCollectionGetRoot(const std::shared_ptr<Connection>& connection, RootCompletion completion,
                                 Task::Priority priority);
// An update that sends an empty metadata object.
TaskPtr RequestAssetUpdateFromFile(const std::shared_ptr<Connection>& connection, const std::shared_ptr<Asset>& asset,
                                   const std::string& source, const std::string& etag, AssetCompletion completion,
                                   ProgressFunction progress, Task::Priority priority);

// The class name of a task made here ("CollectionGetRoots" ...); empty for any other task.
const char* TaskIdentifierOf(const TaskPtr& task);

}  // namespace assetra::nimbo
