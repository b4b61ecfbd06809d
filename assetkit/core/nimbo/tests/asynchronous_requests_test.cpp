/*
 * Runs the request functions from end to end on one Connection against a storage double, and
 * checks what reaches the completions, the tasks and the stored files. Requests return at once
 * with a task, and their callbacks arrive on the main thread, so a test sees nothing until it
 * pumps the main run loop. The fixture seeds two assets under Work and shuts the connection down
 * before it resets the loop. Callbacks capture test locals by reference, so a test has to wait for
 * its requests, or terminate the connection, before it returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/nimbo/exception_impl.h"
#include "assetkit/core/nimbo/item_impl.h"
#include "assetkit/core/nimbo/nimbo.h"
#include "assetkit/core/nimbo/tests/scripted_token_provider.h"
#include "assetkit/core/nimbo/tests/storage_test_support.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/run_loop.h"
#include "testing/services/cloud_storage/asset_storage_double.h"

namespace asynchronous_requests_tests {

using namespace assetra::nimbo;
using assetra::serialize::JsonValue;
using nimbo_test::ScriptedTokenProvider;
using test_services::AssetStorageDouble;

class AsynchronousRequests : public ::testing::Test {
protected:
    // The main run loop is shared by the whole process, so it is reset before this test can post
    // to it; work left over from an earlier test would otherwise run here.
    AsynchronousRequests() {
        ns::RunLoop::main().resetForTesting();
        tokens = std::make_shared<ScriptedTokenProvider>("test-token");
        connection = Connection::Create(tokens, storage.url(), "key-42", nullptr, nullptr, nullptr);
        storage.putAsset("Work/sketch.png", "image/png", "not really a png");
        storage.putAsset("Work/notes.txt", "text/plain", "hello notes");
    }
    // Terminates first, runs out what was already posted, and then resets the loop. One test has
    // terminated the connection itself by this point, so a second Terminate has to do no harm.
    ~AsynchronousRequests() override {
        connection->Terminate();
        ns::RunLoop::main().runUntilIdle();
        ns::RunLoop::main().resetForTesting();
    }

    // The record carries an identifier and an empty local map, so a test can name a stored file
    // without asking the service about it first.
    static std::shared_ptr<Asset> AssetAt(const std::string& path) {
        return AssetImpl::Create(AssetStorageDouble::identifierOf(path), Item::kMetadataLocal, {});
    }
    static std::shared_ptr<Collection> CollectionAt(const std::string& path) {
        return CollectionImpl::Create(path.empty() ? "files" : AssetStorageDouble::identifierOf(path),
                                      Item::kMetadataLocal, {});
    }
    // Waits for two things: the task has a result and the connection has gone inactive. It
    // therefore does not suit a test that keeps another request stalled on the same connection.
    // The final runUntilIdle delivers callbacks still waiting in the loop. A null task fails the
    // assertion, which returns from this helper but not from the test that called it.
    void Await(const TaskPtr& task) {
        ASSERT_TRUE(task);
        ns::RunLoop::main().runUntil([&] { return task->GetResult() != kResultNotFinished && !connection->GetIsActive(); });
        ns::RunLoop::main().runUntilIdle();
    }

    // Declared before the connection and so destroyed after it, which keeps the double in place
    // while the fixture still holds a connection to its URL.
    AssetStorageDouble storage;
    std::shared_ptr<ScriptedTokenProvider> tokens;
    std::shared_ptr<Connection> connection;
    const std::string folder = ns::paths::temporaryDirectory();
};

// An empty name gives a list with the one root. A null pointer or a non-empty name ends in
// kResultNotSupported with a null list, and the completion still runs once.
TEST_F(AsynchronousRequests, RootsFollowTheNameTheyAreGiven) {
    struct Case {
        // A pointer, so that no name at all (null) differs from an empty name. The strings it
        // points to have to outlive the table.
        const std::string* name;
        bool oneRoot;
    };
    const std::string empty, named = "other";
    for (const Case& c : std::vector<Case>{{&empty, true}, {nullptr, false}, {&named, false}}) {
        int calls = 0;
        // Starts as a non-null empty list, so the check for null further down passes only if the
        // completion really delivered null.
        CollectionListPtr roots = std::make_shared<const std::vector<std::shared_ptr<Collection>>>();
        auto task = RequestCollectionGetRoots(
            connection, c.name,
            [&](const TaskPtr& answered, const CollectionListPtr& received) {
                ++calls;
                EXPECT_TRUE(ns::RunLoop::isMainThread());
                EXPECT_TRUE(answered);
                roots = received;
            },
            Task::kPriorityNormal);
        Await(task);
        EXPECT_EQ(calls, 1);
        if (c.oneRoot) {
            ASSERT_TRUE(roots);
            ASSERT_EQ(roots->size(), 1u);
            EXPECT_EQ(roots->front()->GetGuid(), "files");
            EXPECT_TRUE(roots->front()->GetIsRootCollection());
        } else {
            EXPECT_FALSE(roots);
            EXPECT_EQ(task->GetResult(), kResultNotSupported);
        }
    }
    std::shared_ptr<Collection> root;
    Await(RequestCollectionGetRoot(connection, [&](const TaskPtr&, const std::shared_ptr<Collection>& received) { root = received; },
                                   Task::kPriorityNormal));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetGuid(), "files");
    EXPECT_TRUE(storage.requests().empty()) << "the roots are known without asking";
}

// Work holds the two seeded assets, three added here and one sub-collection, six members in all.
// At two a page that takes at least three requests, yet the completion runs with one joined list.
TEST_F(AsynchronousRequests, MembersArriveOverSeveralPages) {
    for (const char* name : {"a.png", "b.png", "c.png"}) storage.putAsset(std::string("Work/") + name, "image/png");
    storage.putCollection("Work/Sub");
    storage.setPageSize(2);
    ItemListPtr members;
    std::shared_ptr<Collection> answeredFolder;
    auto folderRecord = CollectionAt("Work");
    Await(RequestCollectionGetMembers(
        connection, folderRecord,
        [&](const TaskPtr&, const std::shared_ptr<Collection>& collection, const ItemListPtr& received) {
            answeredFolder = collection;
            members = received;
        },
        Task::kPriorityHigh));
    // Compares pointers: the completion hands back the caller's own record, not a new one for the
    // same folder.
    EXPECT_EQ(answeredFolder, folderRecord);
    ASSERT_TRUE(members);
    EXPECT_EQ(members->size(), 6u);
    EXPECT_GE(storage.requests().size(), 3u);
}

TEST_F(AsynchronousRequests, DownloadsReportProgressOnTheMainThread) {
    const std::string destination = folder + "/notes.txt";
    std::vector<TransferProgressInfo> progress;
    std::shared_ptr<Asset> answered;
    auto asset = AssetAt("Work/notes.txt");
    auto onProgress = [&](const TaskPtr&, const TransferProgressInfo& info) {
        EXPECT_TRUE(ns::RunLoop::isMainThread());
        progress.push_back(info);
    };
    Await(RequestAssetDownloadToFile(connection, asset, destination, DownloadOptions(), "",
                                     [&](const TaskPtr&, const std::shared_ptr<Asset>& a) { answered = a; }, onProgress,
                                     Task::kPriorityNormal));
    EXPECT_EQ(answered, asset);
    EXPECT_EQ(nimbo_test::ReadFile(destination), "hello notes");
    ASSERT_FALSE(progress.empty());
    // The last report has to carry the full length, and "hello notes" is 11 bytes.
    EXPECT_EQ(progress.back().mBytesTransferred, 11u);

    std::shared_ptr<const Data> data;
    // The stored content is plain text under a png name, so an image 40 wide can come only from
    // the rendition asked for, not from the file's own bytes.
    auto task = RequestAssetDownloadToMemory(
        connection, AssetAt("Work/sketch.png"), RenditionDownload("png", 40, 20), "",
        [&](const TaskPtr&, const std::shared_ptr<Asset>&, const std::shared_ptr<const Data>& received) { data = received; },
        nullptr, Task::kPriorityLow);
    Await(task);
    EXPECT_EQ(task->GetResult(), kResultSuccess);
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->IsImage());
    ASSERT_TRUE(data->GetImage());
    EXPECT_EQ(data->GetImage()->width(), 40u);
    EXPECT_EQ(TaskIdentifierOf(task), std::string("AssetDownloadToMemory"));
}

TEST_F(AsynchronousRequests, AnUploadThenItsMetadataAndAnUpdateWithItsTag) {
    const std::string source = folder + "/new.txt";
    nimbo_test::WriteFile(source, "fresh text");
    JsonValue::Map metadata;
    metadata["name"] = JsonValue(std::string("new.txt"));
    metadata["type"] = JsonValue(std::string("text/plain"));
    std::shared_ptr<Asset> created;
    auto upload = RequestAssetUploadFromFile(
        connection, source, JsonValue(metadata), 0,
        std::make_shared<const std::vector<std::shared_ptr<Collection>>>(std::vector{CollectionAt("Work")}),
        [&](const TaskPtr&, const std::shared_ptr<Asset>& asset) { created = asset; }, nullptr, Task::kPriorityNormal);
    Await(upload);
    ASSERT_TRUE(created);
    EXPECT_EQ(storage.content("Work/new.txt").value_or(""), "fresh text");
    // The finished upload already carries the service's metadata, so the caller needs no separate
    // metadata request for the new asset.
    EXPECT_EQ(created->GetMetadataKind(), Item::kMetadataFromService);
    EXPECT_EQ(TaskIdentifierOf(upload), std::string("AssetUploadFromFile"));

    nimbo_test::WriteFile(source, "changed text");
    // Read before the first update, which sends it as If-Match and succeeds. That update changes
    // the content and with it the stored tag, so sending the same tag a second time below fails
    // the precondition.
    const std::string tag = storage.etagOf("Work/new.txt");
    auto update = RequestAssetUpdateFromFile(connection, created, source, tag, nullptr, nullptr, Task::kPriorityNormal);
    Await(update);
    EXPECT_EQ(update->GetResult(), kResultSuccess) << "an empty completion still transfers";
    EXPECT_EQ(storage.content("Work/new.txt").value_or(""), "changed text");
    EXPECT_EQ(storage.requests().back().header("If-Match").value_or(""), tag);
    EXPECT_EQ(TaskIdentifierOf(update), std::string("AssetUpdateFromFile"));

    auto stale = RequestAssetUpdateFromFile(connection, created, source, tag, nullptr, nullptr, Task::kPriorityNormal);
    Await(stale);
    EXPECT_EQ(stale->GetResult(), kResultPreconditionFailed);

    // The record starts with an empty map and the request fills this same object, which is why the
    // result can be read without a completion.
    auto asset = AssetAt("Work/notes.txt");
    auto metadataTask = RequestAssetGetMetadata(connection, asset, "", nullptr, Task::kPriorityNormal);
    Await(metadataTask);
    ASSERT_TRUE(asset->GetMetadata());
    EXPECT_EQ(asset->GetMetadata()->at("name").GetString(), "notes.txt");
    EXPECT_EQ(TaskIdentifierOf(metadataTask), std::string("AssetGetMetadata"));
}

// A task's identifier is the name of the function that made it without the leading Request.
TEST_F(AsynchronousRequests, TaskIdentifiersAndANullConnection) {
    const std::string empty;
    EXPECT_EQ(TaskIdentifierOf(RequestCollectionGetRoots(connection, &empty, nullptr, Task::kPriorityNormal)),
              std::string("CollectionGetRoots"));
    EXPECT_EQ(TaskIdentifierOf(RequestCollectionGetMembers(connection, CollectionAt("Work"), nullptr, Task::kPriorityNormal)),
              std::string("CollectionGetMembers"));
    EXPECT_EQ(TaskIdentifierOf(RequestAssetDownloadToFile(connection, AssetAt("Work/notes.txt"), folder + "/x",
                                                          DownloadOptions(), "", nullptr, nullptr, Task::kPriorityNormal)),
              std::string("AssetDownloadToFile"));
    ns::RunLoop::main().runUntil([&] { return !connection->GetIsActive(); });
    try {
        // A null connection throws, whereas a terminated one makes the same function return a null
        // task.
        RequestAssetGetMetadata(nullptr, AssetAt("x"), "", nullptr, Task::kPriorityNormal);
        ADD_FAILURE() << "no exception";
    } catch (const ExceptionImpl& failure) {
        EXPECT_STREQ(failure.what(), "Require failure");
    }
}

// With a pool of one, the stalled download holds the only worker and the metadata request stays
// queued, so Terminate meets one running and one waiting task. Neither completion may run.
TEST_F(AsynchronousRequests, TerminatingWithQueuedTasksCallsNoCompletion) {
    connection->GetQueue()->SetMaximumPoolSize(1);
    storage.script("notes.txt", AssetStorageDouble::Stall());
    int calls = 0;
    auto first = RequestAssetDownloadToFile(connection, AssetAt("Work/notes.txt"), folder + "/a", DownloadOptions(), "",
                                            [&](const TaskPtr&, const std::shared_ptr<Asset>&) { ++calls; }, nullptr,
                                            Task::kPriorityNormal);
    auto second = RequestAssetGetMetadata(connection, AssetAt("Work/sketch.png"), "",
                                          [&](const TaskPtr&, const std::shared_ptr<Asset>&) { ++calls; },
                                          Task::kPriorityNormal);
    ASSERT_TRUE(first && second);
    // Without this wait, Terminate could come before the download had started, and the running
    // case would go untested.
    ASSERT_TRUE(storage.server().waitForRequests(1, 20));
    connection->Terminate();
    // Gives a callback that was posted by mistake its chance to run; otherwise the count could be
    // zero merely because the loop stood still.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(RequestAssetGetMetadata(connection, AssetAt("Work/sketch.png"), "", nullptr, Task::kPriorityNormal))
        << "a terminated connection refuses new tasks";
}

// The response begins and then stalls, so the cancel lands in the middle of a transfer. Unlike
// termination, a cancel still runs the completion, once, with null data.
TEST_F(AsynchronousRequests, ACancelAfterTheWorkerBeganGivesCancelledAndEmptyOutputs) {
    storage.script("sketch.png", AssetStorageDouble::StallAfter("partial", 100));
    int calls = 0;
    std::shared_ptr<const Data> data = Data::Create("text/plain", "x", 1);
    auto task = RequestAssetDownloadToMemory(
        connection, AssetAt("Work/sketch.png"), DownloadOptions(), "",
        [&](const TaskPtr& answered, const std::shared_ptr<Asset>&, const std::shared_ptr<const Data>& received) {
            ++calls;
            EXPECT_TRUE(answered->IsCancelled());
            data = received;
        },
        nullptr, Task::kPriorityNormal);
    ASSERT_TRUE(storage.server().waitForRequests(1, 20));
    task->Cancel();
    ns::RunLoop::main().runUntil([&] { return !connection->GetIsActive(); });
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(data);
    EXPECT_EQ(task->GetResult(), kResultCancelled);
}

// An exception from a completion has to stop inside the client: the connection stays live and the
// next request completes as usual.
TEST_F(AsynchronousRequests, AThrowingCompletionDisturbsNothingAfterIt) {
    auto throwing = RequestAssetGetMetadata(
        connection, AssetAt("Work/notes.txt"), "",
        [](const TaskPtr&, const std::shared_ptr<Asset>&) { throw std::runtime_error("host failure"); },
        Task::kPriorityNormal);
    // This wait also needs the connection to go inactive, so it would not be met if the throw left
    // the task counted as running.
    Await(throwing);
    bool later = false;
    Await(RequestAssetGetMetadata(connection, AssetAt("Work/sketch.png"), "",
                                  [&](const TaskPtr&, const std::shared_ptr<Asset>&) { later = true; }, Task::kPriorityNormal));
    EXPECT_TRUE(later);
    EXPECT_TRUE(connection->IsLive());
}

}  // namespace asynchronous_requests_tests
