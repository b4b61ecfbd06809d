/*
 * Runs the blocking upload, update and download functions against a loopback double of the storage
 * service and checks three things: the result, the requests the service recorded and the files
 * left on disk. The fixture owns the service, a provider with a fixed token, a proxy that records
 * statuses and a temporary folder; its helpers put each transfer on a worker thread and join it,
 * so outputs can be read straight after the call. A test that needs an unusual answer scripts it
 * on the service before making the request that should get it.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/nimbo/download_requests.h"
#include "assetkit/core/nimbo/item_impl.h"
#include "assetkit/core/nimbo/request_protocol.h"
#include "assetkit/core/nimbo/tests/storage_test_support.h"
#include "assetkit/core/nimbo/upload_requests.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/paths.h"
#include "testing/services/cloud_storage/asset_storage_double.h"

namespace {

using namespace assetra::nimbo;
using assetra::network::HttpRequest;
using assetra::serialize::JsonValue;
using nimbo_test::FixedResourceProvider;
using nimbo_test::OnWorker;
using nimbo_test::ReadFile;
using nimbo_test::WriteFile;
using test_services::AssetStorageDouble;

constexpr double kTimeout = 30;
// Marks a side of a rendition that is not given. The other side then decides the size, and with
// both sides left out the URL has no size at all.
constexpr std::uint32_t kNo = RenditionDownload::kNoLength;

// The statuses the running task would see, and the request it could cancel.
class TransferProxy : public TaskProxy {
public:
    // Called on the worker while a test may call Request() from its own thread, as the cancel test
    // does, hence the lock.
    void ChangeHttpRequest(const std::shared_ptr<HttpRequest>& request) override {
        std::lock_guard lock(mMutex);
        mRequest = request;
    }
    void ChangeHTTPStatus(int status) override {
        std::lock_guard lock(mMutex);
        // Appended, not overwritten, so a request that is sent again shows both answers in order,
        // such as 401 and then 200.
        mStatuses.push_back(status);
    }
    std::shared_ptr<HttpRequest> Request() {
        std::lock_guard lock(mMutex);
        return mRequest;
    }
    std::vector<int> Statuses() {
        std::lock_guard lock(mMutex);
        return mStatuses;
    }

private:
    std::mutex mMutex;
    std::shared_ptr<HttpRequest> mRequest;
    std::vector<int> mStatuses;
};

// Opens a gate at the first piece of the body.
class FirstBytesGate : public assetra::network::HttpRequestObserver {
public:
    void OnDataReceived(const std::shared_ptr<HttpRequest>&, const ProgressInfo& progress, double) override {
        // A progress report can come before any of the body has. Ignoring those with no bytes
        // means that a thread let through by Wait() knows the download is in the middle of its
        // body.
        if (progress.mBytesElapsed == 0) return;
        std::lock_guard lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mMutex);
        // The condition is tested before sleeping, so bytes that arrived before Wait() was called
        // are not missed, and a spurious wake-up goes back to sleep.
        mChanged.wait(lock, [&] { return mOpen; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
};

// An empty argument leaves its entry out of the map instead of storing an empty string.
// UploadMetadata("a.bin", "") is therefore metadata without a type, which an upload refuses.
JsonValue UploadMetadata(const std::string& name, const std::string& type) {
    JsonValue::Map map;
    if (!name.empty()) map["name"] = JsonValue(name);
    if (!type.empty()) map["type"] = JsonValue(type);
    return JsonValue(map);
}

class Transfers : public ::testing::Test {
protected:
    // ExpectOnly() lists this whole folder, so a test may keep nothing in it but the files it
    // names there.
    void SetUp() override { mFolder = ns::paths::temporaryDirectory(); }

    // Takes the readable path and lets the double turn it into the encoded identifier. The asset
    // need not exist on the service: the tests for missing assets build theirs here too.
    std::shared_ptr<Asset> AssetAt(const std::string& path, Metadata metadata = {}) {
        return AssetImpl::Create(AssetStorageDouble::identifierOf(path), Item::kMetadataLocal, metadata);
    }

    // The lambda captures by reference, the arguments included. That holds because OnWorker()
    // joins the thread before it returns, while they are all still alive.
    Result ToFile(const std::shared_ptr<Asset>& asset, const std::string& destination, const DownloadOptions& options,
                  const std::string& tag = {}, std::shared_ptr<assetra::network::HttpRequestObserver> observer = nullptr) {
        return OnWorker([&] {
            return AssetDownloadToFile(mProvider, kTimeout, mProxy, observer, asset, destination, options, tag);
        });
    }

    Result ToMemory(const std::shared_ptr<Asset>& asset, const DownloadOptions& options,
                    std::shared_ptr<const Data>& output, const std::string& tag = {}) {
        return OnWorker([&] {
            return AssetDownloadToMemory(mProvider, kTimeout, mProxy, nullptr, asset, options, tag, output);
        });
    }

    // The folder holds nothing but these names.
    void ExpectOnly(const std::vector<std::string>& names) {
        auto contents = ns::FileManager::defaultManager()->contentsOfDirectoryAtPath(mFolder);
        // A failed ASSERT leaves only this helper and the calling test goes on. The comparison
        // below depends on order, which does not matter while callers pass one name at most.
        ASSERT_TRUE(contents);
        EXPECT_EQ(*contents, names);
    }

    // Must stay above mProvider: members are initialised in the order of declaration, and the
    // provider's initialiser asks the service for its URL.
    AssetStorageDouble mService;
    FixedResourceProvider mProvider{mService.url(), "test-token"};
    // Gathers the statuses of every transfer in the test that uses it. A test that compares the
    // whole list makes a single transfer through it or brings a proxy of its own.
    TransferProxy mProxy;
    std::string mFolder;
};

TEST_F(Transfers, RenditionOptionsBecomeUrlParametersAndAccept) {
    mService.putAsset("deck.pdf", "application/pdf", "%PDF", ns::Dictionary{{"pages", 5}});
    struct Case {
        std::shared_ptr<DownloadOptions> options;
        std::string suffix;
        std::string accept;
    };
    // Each row gives the options, the text expected after the asset's URL and the Accept header. A
    // 90 by 40 rendition asks for size=90, and kNo by 300 for size=300. An unsupported or empty
    // type drops the rendition and its Accept header, yet a page number survives that, as
    // ";page=0" shows. Page -1 means no page, while page 0 is a real one.
    const std::vector<Case> cases = {
        {std::make_shared<RenditionDownload>("png", 120, 120), "/:rendition;size=120", "image/png"},
        {std::make_shared<RenditionDownload>("jpg", kNo, 300), "/:rendition;size=300", "image/jpeg"},
        {std::make_shared<RenditionDownload>("png", 90, 40), "/:rendition;size=90", "image/png"},
        {std::make_shared<RenditionDownload>("pdf", kNo, kNo), "/:rendition", "application/pdf"},
        {std::make_shared<RenditionDownload>("gif", 120, 120), "", ""},
        {std::make_shared<RenditionDownload>("", 120, 120), "", ""},
        {std::make_shared<PageDownload>("png", 120, 120, 3), "/:rendition;size=120;page=3", "image/png"},
        {std::make_shared<PageDownload>("png", 120, 120, -1), "/:rendition;size=120", "image/png"},
        {std::make_shared<PageDownload>("gif", 120, 120, 0), ";page=0", ""},
        {std::make_shared<DownloadOptions>(), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix + " " + c.accept);
        std::shared_ptr<const Data> data;
        // The result is ignored on purpose: this test is about the request, which the service has
        // recorded as its last one whatever came of it.
        ToMemory(AssetAt("deck.pdf"), *c.options, data);
        const test_http::RecordedRequest sent = mService.requests().back();
        EXPECT_EQ(sent.target, "/files/deck%2Epdf" + c.suffix);
        const std::string accept = sent.header("Accept").value_or("");
        if (c.accept.empty()) {
            EXPECT_TRUE(accept.empty() || accept == "*/*") << accept;
        } else {
            EXPECT_EQ(accept, c.accept);
        }
        EXPECT_EQ(sent.header("Accept-Encoding").value_or("").find("gzip"), std::string::npos);
        EXPECT_EQ(sent.header("Authorization").value_or(""), "Bearer test-token");
    }
}

TEST_F(Transfers, MemoryDownloadsGiveAnImageForImageTypesAndExactBytesOtherwise) {
    // The length is given because the text has a NUL after its first 8 bytes, where a plain C
    // string would end. The count is 8 for "%PDF-1.4", 3 for the NUL, 0x01 and 0xff, and 7 for "
    // binary": 18.
    const std::string pdf("%PDF-1.4\0\x01\xff binary", 18);
    mService.putAsset("doc.pdf", "application/pdf", pdf);
    mService.putAsset("pic.png", "image/png", "not really a png");

    std::shared_ptr<const Data> data;
    ASSERT_EQ(ToMemory(AssetAt("doc.pdf"), DownloadOptions(), data), kResultSuccess);
    EXPECT_FALSE(data->IsImage());
    EXPECT_EQ(data->GetContentType(), "application/pdf");
    EXPECT_EQ(std::string(data->GetBytes().begin(), data->GetBytes().end()), pdf);

    // The stored asset is a PDF, but the answer's type decides the kind of record. A rendition to
    // PNG comes back as a decoded image, and its raw bytes are not kept beside it.
    ASSERT_EQ(ToMemory(AssetAt("doc.pdf"), RenditionDownload("png", 120, 120), data), kResultSuccess);
    EXPECT_TRUE(data->IsImage());
    EXPECT_EQ(data->GetContentType(), "image/png");
    ASSERT_TRUE(data->GetImage());
    EXPECT_EQ(data->GetImage()->width(), 120u);
    EXPECT_EQ(data->GetImage()->height(), 120u);
    EXPECT_TRUE(data->GetBytes().empty());

    // An image type whose bytes do not decode: an image record without an image.
    ASSERT_EQ(ToMemory(AssetAt("pic.png"), DownloadOptions(), data), kResultSuccess);
    EXPECT_TRUE(data->IsImage());
    EXPECT_EQ(data->GetImage(), nullptr);

    // Failures leave the output alone: a missing asset, a body past the in-memory cap, a cut connection.
    const std::shared_ptr<const Data> before = data;
    EXPECT_EQ(ToMemory(AssetAt("gone.png"), DownloadOptions(), data), kResultNotFound);
    test_http::Answer huge = AssetStorageDouble::Cut("x", 10);
    // Announces 104,857,600 bytes although hardly any follow. The expected kResultFailed, not
    // kResultConnectionLost, shows that the announced length is enough to refuse the body.
    huge.headers = {{"Content-Type", "application/pdf"}, {"Content-Length", std::to_string(100ll * 1024 * 1024)}};
    mService.script("/files/doc%2Epdf", huge);
    EXPECT_EQ(ToMemory(AssetAt("doc.pdf"), DownloadOptions(), data), kResultFailed);
    mService.script("/files/doc%2Epdf", AssetStorageDouble::Cut("%PDF", 100));
    EXPECT_EQ(ToMemory(AssetAt("doc.pdf"), DownloadOptions(), data), kResultConnectionLost);
    EXPECT_EQ(ToMemory(nullptr, DownloadOptions(), data), kResultInvalidArgument);
    // Compares the pointers, not the contents: after four failures the output must still be the
    // very object it held before them.
    EXPECT_EQ(data, before);
}

TEST_F(Transfers, SlowStalledAndRedirectedAnswers) {
    const std::string body = "a body that arrives a few bytes at a time";
    mService.putAsset("t.txt", "text/plain", body);
    mService.script("/files/t%2Etxt", AssetStorageDouble::Trickle(body, 4));
    std::shared_ptr<const Data> data;
    ASSERT_EQ(ToMemory(AssetAt("t.txt"), DownloadOptions(), data), kResultSuccess);
    EXPECT_EQ(std::string(data->GetBytes().begin(), data->GetBytes().end()), body);

    // A service that never answers: the request's time-out ends it as an unreachable host.
    const std::string destination = mFolder + "/t.txt";
    WriteFile(destination, "old");
    mService.script("/files/t%2Etxt", AssetStorageDouble::Stall());
    // Calls the download directly because ToFile() passes kTimeout, and the test would then wait
    // out the full 30 instead of 0.2.
    EXPECT_EQ(OnWorker([&] {
                  return AssetDownloadToFile(mProvider, 0.2, mProxy, nullptr, AssetAt("t.txt"), destination,
                                             DownloadOptions(), "");
              }),
              kResultCannotReachHost);
    EXPECT_EQ(ReadFile(destination), "old");
    ExpectOnly({"t.txt"});

    // A redirect to another service: the token stays behind, so the other one refuses.
    AssetStorageDouble other;
    other.putAsset("t.txt", "text/plain", "elsewhere");
    mService.script("/files/t%2Etxt", AssetStorageDouble::RedirectTo(other.url() + "/files/t%2Etxt"));
    EXPECT_EQ(ToMemory(AssetAt("t.txt"), DownloadOptions(), data), kResultNotAuthorized);
    // One recorded request proves that the redirect was followed and that the refusal came from
    // the second service. It also shows no second attempt there, as the fixed provider cannot
    // refresh its token.
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_FALSE(other.requests()[0].header("Authorization"));
}

TEST_F(Transfers, FileDownloadsReplaceTheDestinationAndLeaveNoTemporaryFile) {
    // Large enough that its disk writes start while the rest arrives; bytes that differ along the body
    // show a stretch written twice, out of place or left out.
    std::string content(19 * 1024 * 1024 + 17, '\0');
    // The first term alone would repeat every 251 bytes. Adding i / 4093 moves the values on by
    // one every 4093 bytes, so the pattern comes round only after 251 * 4093 = 1,027,343 bytes. It
    // starts 0, 131, 11, the last being 262 % 251.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131 + i / 4093) % 251);
    mService.putAsset("Work/big.bin", "application/octet-stream", content);
    const std::string destination = mFolder + "/big.bin";
    WriteFile(destination, "old");
    ASSERT_EQ(ToFile(AssetAt("Work/big.bin"), destination, DownloadOptions()), kResultSuccess);
    EXPECT_EQ(ReadFile(destination), content);
    ExpectOnly({"big.bin"});
    EXPECT_EQ(mProxy.Statuses(), std::vector<int>{200});
}

// The first token is refused; the refresh brings the one the service takes.
class RefreshingProvider : public FixedResourceProvider {
public:
    using FixedResourceProvider::FixedResourceProvider;
    // Overrides the token given to the constructor, which is why the test can pass an empty one.
    // The answer changes once CreateAccessToken() has run.
    std::string GetAccessToken() const override { return mRefreshed ? "test-token" : "stale-token"; }
    // The assignment is also the return value: it records the refresh and reports it as
    // successful, which lets the refused request be sent again.
    bool CreateAccessToken() override { return mRefreshed = true; }

private:
    bool mRefreshed = false;
};

TEST_F(Transfers, AFileDownloadSentAgainAfterARefusedTokenHoldsOnlyTheSecondBody) {
    mService.putAsset("r.bin", "application/octet-stream", "the content");
    const std::string destination = mFolder + "/r.bin";
    // The two empty answers matter most. With no second body to write over the first, the
    // refusal's JSON or the old content could be left in the file, so each row says exactly what
    // it must hold.
    const struct {
        const char* label;
        std::optional<test_http::Answer> second;  // none: the stored file itself
        int status;
        std::string held;
    } cases[] = {
        {"the file", std::nullopt, 200, "the content"},
        {"an empty 200", test_http::Answer::text(200, ""), 200, ""},
        {"a 204", test_http::Answer::text(204, ""), 204, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(destination, "old");
        // A new provider and proxy for each row: mRefreshed stays true once set, so a reused
        // provider would never offer the stale token again, and a reused proxy would still hold
        // the statuses of earlier rows.
        RefreshingProvider provider(mService.url(), "");
        TransferProxy proxy;
        // The refusal comes with a body of its own, which must never pass for the file.
        mService.scriptFile("r.bin", AssetStorageDouble::Status(401, "{\"error\": \"token expired\"}"));
        // Queued behind the 401, so it answers the repeated request. Without it the double falls
        // back to the stored asset.
        if (c.second) mService.scriptFile("r.bin", *c.second);
        ASSERT_EQ(OnWorker([&] {
                      return AssetDownloadToFile(provider, kTimeout, proxy, nullptr, AssetAt("r.bin"), destination,
                                                 DownloadOptions(), "");
                  }),
                  kResultSuccess);
        EXPECT_EQ(proxy.Statuses(), (std::vector<int>{401, c.status}));
        EXPECT_EQ(ReadFile(destination), c.held);
        ExpectOnly({"r.bin"});
    }
}

TEST_F(Transfers, FailedFileDownloadsLeaveTheDestinationWholeAndNoTemporaryFile) {
    mService.putAsset("a.bin", "application/octet-stream", std::string(100, 'n'));
    const std::string destination = mFolder + "/a.bin";
    struct Case {
        const char* label;
        std::optional<test_http::Answer> answer;
        std::uint64_t limit;
        Result expected;
    };
    // The first row scripts no answer: the stored asset of 100 bytes simply exceeds a limit of 10.
    // The others keep the normal limit and fail because of what the service sends.
    const std::vector<Case> cases = {
        {"past the cap", std::nullopt, 10, kResultFailed},
        {"cut connection", AssetStorageDouble::Cut("new", 100), kMaximumDownloadFileSize, kResultConnectionLost},
        {"server error", AssetStorageDouble::Status(500), kMaximumDownloadFileSize, kResultServerError},
        {"throttled", AssetStorageDouble::Throttled(), kMaximumDownloadFileSize, kResultFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile(destination, "old");
        if (c.answer) mService.script("/files/a%2Ebin", *c.answer);
        // The call returns the limit it replaces, which is put back right after the download
        // because the setting outlives this test. The check in between has to be an EXPECT, since
        // an ASSERT would return with the small limit still in force.
        const std::uint64_t limit = SetDownloadFileLimitForTesting(c.limit);
        EXPECT_EQ(ToFile(AssetAt("a.bin"), destination, DownloadOptions()), c.expected);
        SetDownloadFileLimitForTesting(limit);
        EXPECT_EQ(ReadFile(destination), "old");
        ExpectOnly({"a.bin"});
    }

    // A body that cannot be made to reach the disk is not moved over the old file.
    {
        WriteFile(destination, "old");
        // The fault lasts only for this block, so the checks after it run on a working file
        // system. The count of matched calls shows that a sync was really attempted and that the
        // download did not fail for another reason.
        ns::ScopedFileFault unsynced(ns::FileFault::failing(1, EIO).of(ns::fileops::Op::Sync));
        EXPECT_EQ(ToFile(AssetAt("a.bin"), destination, DownloadOptions()), kResultFailed);
        EXPECT_GE(ns::FileFaults::matchedCalls(), 1u);
    }
    EXPECT_EQ(ReadFile(destination), "old");
    ExpectOnly({"a.bin"});

    // No temporary file can be made: nothing is sent.
    const std::size_t sent = mService.requests().size();
    // The folder "missing" does not exist, so there is no place for a temporary file. The
    // unchanged request count shows that this file is made before anything is sent.
    EXPECT_EQ(ToFile(AssetAt("a.bin"), mFolder + "/missing/a.bin", DownloadOptions()), kResultNoTemporaryFile);
    EXPECT_EQ(mService.requests().size(), sent);
    EXPECT_EQ(ToFile(nullptr, destination, DownloadOptions()), kResultInvalidArgument);
}

TEST_F(Transfers, ATaggedDownloadAnsweredNotModifiedLeavesTheDestination) {
    mService.putAsset("p.png", "image/png", "fresh");
    const std::string destination = mFolder + "/p.png";
    WriteFile(destination, "cached");
    const std::string tag = mService.etagOf("p.png");
    // The tag without its surrounding quotes: "tag-0" in quotes has 7 characters, and the 5 from
    // index 1 remain. Both forms must reach the service quoted.
    const std::string bare = tag.substr(1, tag.size() - 2);
    for (const std::string& given : {tag, bare}) {
        EXPECT_EQ(ToFile(AssetAt("p.png"), destination, DownloadOptions(), given), kResultNotModified);
        EXPECT_EQ(mService.requests().back().header("If-None-Match").value_or(""), tag);
        EXPECT_EQ(ReadFile(destination), "cached");
        ExpectOnly({"p.png"});
    }
    // An old tag gets the content.
    EXPECT_EQ(ToFile(AssetAt("p.png"), destination, DownloadOptions(), "\"tag-0\""), kResultSuccess);
    EXPECT_EQ(ReadFile(destination), "fresh");
    // No tag, no condition.
    EXPECT_EQ(ToFile(AssetAt("p.png"), destination, DownloadOptions()), kResultSuccess);
    EXPECT_FALSE(mService.requests().back().header("If-None-Match"));
}

TEST_F(Transfers, ACancelMidDownloadLeavesNoTemporaryFile) {
    mService.script("/files/slow%2Ebin", AssetStorageDouble::StallAfter("first bytes", 1 << 20));
    const std::string destination = mFolder + "/slow.bin";
    auto gate = std::make_shared<FirstBytesGate>();
    Result result = kResultNotFinished;
    // Started by hand because OnWorker() would block until the download ended, and this thread has
    // to cancel it. The result may be read only after the join.
    std::thread worker([&] {
        result = AssetDownloadToFile(mProvider, kTimeout, mProxy, gate, AssetAt("slow.bin"), destination,
                                     DownloadOptions(), "");
    });
    // Without this wait, Request() could still be null, or the cancel could come before any of the
    // body and leave the interesting case untested.
    gate->Wait();
    mProxy.Request()->Cancel();
    worker.join();
    EXPECT_EQ(result, kResultCancelled);
    // No old file was written in this test, so the folder must be empty: neither a partial
    // destination nor a temporary file remains.
    ExpectOnly({});
}

TEST_F(Transfers, UploadsPutTheNamedFileIntoTheLastCollectionAndReadItsMetadata) {
    mService.putCollection("Work");
    const std::string source = mFolder + "/local.png";
    WriteFile(source, "png bytes");
    // Two collections, to show that the last one alone gives the path. Its identifier already
    // contains the whole way from the root, so the first is not joined to it.
    auto collections = std::make_shared<const std::vector<std::shared_ptr<Collection>>>(
        std::vector<std::shared_ptr<Collection>>{CollectionImpl::Create("files", Item::kMetadataLocal, {}),
                                                 CollectionImpl::Create("files/Work", Item::kMetadataLocal, {})});
    std::shared_ptr<Asset> asset;
    ASSERT_EQ(OnWorker([&] {
                  return AssetUploadFromFile(mProvider, kTimeout, mProxy, nullptr, source,
                                             UploadMetadata("a b.png", "image/png"), 0, collections, asset);
              }),
              kResultSuccess);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->GetGuid(), "files/Work/a%20b%2Epng");
    EXPECT_EQ(asset->GetMetadataKind(), Item::kMetadataFromService);
    // "png bytes" is 9 bytes long. The size was not part of the metadata sent, so it can only come
    // from the read that follows the upload.
    EXPECT_EQ(asset->GetMetadata()->at("size").GetNumber(), 9);
    EXPECT_EQ(mService.content("Work/a b.png"), "png bytes");
    EXPECT_EQ(mService.typeOf("Work/a b.png"), "image/png");

    const auto requests = mService.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].target, "/files/Work/a%20b%2Epng");
    EXPECT_EQ(requests[0].header("Content-Type").value_or(""), "image/png");
    EXPECT_EQ(requests[0].header("If-None-Match").value_or(""), "*") << "a new asset replaces nothing";
    EXPECT_EQ(requests[1].target, "/files/Work/a%20b%2Epng/:metadata");
    // The task sees the upload only.
    EXPECT_EQ(mProxy.Statuses(), std::vector<int>{201});
}

TEST_F(Transfers, UploadFailures) {
    const std::string source = mFolder + "/local.bin";
    WriteFile(source, "plain");
    const std::string infected = mFolder + "/infected.bin";
    WriteFile(infected, std::string("x") + AssetStorageDouble::kInfectedMarker);
    auto root = std::make_shared<const std::vector<std::shared_ptr<Collection>>>(
        std::vector<std::shared_ptr<Collection>>{CollectionImpl::Create("files", Item::kMetadataLocal, {})});
    // The output is passed in by the caller and shared by the calls below, so that one failure
    // after another can be shown to leave it null.
    auto upload = [&](const std::string& file, const JsonValue& metadata,
                      const std::shared_ptr<const std::vector<std::shared_ptr<Collection>>>& into,
                      std::shared_ptr<Asset>& asset) {
        return OnWorker([&] {
            return AssetUploadFromFile(mProvider, kTimeout, mProxy, nullptr, file, metadata, 0, into, asset);
        });
    };

    std::shared_ptr<Asset> asset;
    EXPECT_EQ(upload(source, UploadMetadata("a.bin", ""), root, asset), kResultInvalidArgument);
    // Metadata that is a plain string and not a map has no entries, so it fails for want of a type
    // just as the line above does.
    EXPECT_EQ(upload(source, JsonValue(std::string("a.bin")), root, asset), kResultInvalidArgument);
    EXPECT_TRUE(mService.requests().empty());

    EXPECT_EQ(upload(infected, UploadMetadata("v.bin", "application/octet-stream"), root, asset), kResultInfected);
    EXPECT_FALSE(mService.content("v.bin"));
    // The text speaks of an infection, but the answer is an ordinary 403. Wording in the body
    // alone must not turn kResultForbidden into kResultInfected.
    mService.script("/files/a%2Ebin", test_http::Answer::text(403, "upload content is infected\n"));
    EXPECT_EQ(upload(source, UploadMetadata("a.bin", "text/plain"), root, asset), kResultForbidden);
    mService.script("/files/a%2Ebin", AssetStorageDouble::Status(409));
    EXPECT_EQ(upload(source, UploadMetadata("a.bin", "text/plain"), root, asset), kResultConflict);
    EXPECT_EQ(upload(mFolder + "/vanished", UploadMetadata("a.bin", "text/plain"), root, asset), kResultFailed);
    // The name is taken: the asset there keeps its bytes.
    mService.putAsset("taken.bin", "application/octet-stream", "first");
    EXPECT_EQ(upload(source, UploadMetadata("taken.bin", "text/plain"), root, asset), kResultPreconditionFailed);
    EXPECT_EQ(mService.content("taken.bin"), "first");
    EXPECT_FALSE(asset);

    // No collection and no name: nothing to address the new asset by.
    mService.script("/", AssetStorageDouble::Status(201, "{}"));
    EXPECT_EQ(upload(source, UploadMetadata("", "text/plain"), nullptr, asset), kResultUnusableReply);
    EXPECT_FALSE(asset);

    // The metadata read fails: the asset is still the output.
    mService.script("/:metadata", AssetStorageDouble::Status(500));
    EXPECT_EQ(upload(source, UploadMetadata("b.txt", "text/plain"), root, asset), kResultServerError);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->GetGuid(), "files/b%2Etxt");
    // The metadata read never succeeded, so the asset still has the local, empty metadata it was
    // created with.
    EXPECT_EQ(asset->GetMetadataKind(), Item::kMetadataLocal);
}

TEST_F(Transfers, UpdatesAreConditionalOnTheTagOrOnTheAssetExisting) {
    mService.putAsset("doc.txt", "text/plain", "v1");
    const std::string source = mFolder + "/doc.txt";
    WriteFile(source, "v2");
    auto update = [&](const std::shared_ptr<Asset>& asset, const JsonValue& metadata, const std::string& tag) {
        return OnWorker([&] {
            return AssetUpdateFromFile(mProvider, kTimeout, mProxy, nullptr, asset, source, metadata, 0, tag);
        });
    };
    // Gives the asset a type of its own, which an update falls back on when its metadata argument
    // has none.
    const Metadata typed{{"type", JsonValue(std::string("text/plain"))}};

    EXPECT_EQ(update(AssetAt("doc.txt", typed), JsonValue(), ""), kResultSuccess);
    EXPECT_EQ(mService.requests().back().header("If-Match").value_or(""), "\"*\"");
    EXPECT_EQ(mService.requests().back().header("Content-Type").value_or(""), "text/plain");
    EXPECT_EQ(mService.content("doc.txt"), "v2");

    const std::string stale = "\"tag-0\"";
    // The reverse of the call above: the asset has no type and the metadata supplies it. The stale
    // tag must be sent as given and not replaced by the default condition.
    EXPECT_EQ(update(AssetAt("doc.txt"), UploadMetadata("", "text/markdown"), stale), kResultPreconditionFailed);
    EXPECT_EQ(mService.requests().back().header("If-Match").value_or(""), stale);
    WriteFile(source, "v3");
    // Read only now, because the successful update above changed the content and a tag taken
    // before it would be stale.
    const std::string current = mService.etagOf("doc.txt");
    EXPECT_EQ(update(AssetAt("doc.txt"), UploadMetadata("", "text/markdown"), current), kResultSuccess);
    EXPECT_EQ(mService.content("doc.txt"), "v3");
    EXPECT_EQ(mService.typeOf("doc.txt"), "text/markdown");

    // "*" holds only for an asset that exists.
    EXPECT_EQ(update(AssetAt("gone.txt", typed), JsonValue(), ""), kResultPreconditionFailed);
    EXPECT_FALSE(mService.content("gone.txt"));

    // A type entry that is no string: sent without a type.
    EXPECT_EQ(update(AssetAt("doc.txt", {{"type", JsonValue(1.0)}}), JsonValue(), ""), kResultSuccess);
    EXPECT_FALSE(mService.requests().back().header("Content-Type"));

    WriteFile(source, std::string("!") + AssetStorageDouble::kInfectedMarker);
    EXPECT_EQ(update(AssetAt("doc.txt", typed), JsonValue(), ""), kResultInfected);

    const std::size_t sent = mService.requests().size();
    // Neither the metadata nor the asset has a type, which is refused before sending. That differs
    // from the entry of the wrong kind above, which is sent without a type.
    EXPECT_EQ(update(AssetAt("doc.txt"), JsonValue(), ""), kResultInvalidArgument);
    EXPECT_EQ(update(nullptr, UploadMetadata("", "text/plain"), ""), kResultInvalidArgument);
    EXPECT_EQ(mService.requests().size(), sent);
}

}  // namespace
