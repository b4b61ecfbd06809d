/*
 * Drives blocking transfers through a tracked queue task against a loopback server, and checks the
 * file or bytes received, the error, the result code and the progress. The fixture's runTask
 * queues a scripted task whose worker step does the transfer and stores what came back in the
 * shared Outcome. The main thread turns its run loop until the journal says the task is deleted,
 * and only then does a test read the outcome. One case needs no network: it feeds the data
 * delegate by hand and watches the file grow.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assetkit/source/network/network_data_delegate.h"
#include "assetkit/source/network/network_queue.h"
#include "assetkit/source/network/result_code.h"
#include "assetkit/source/network/service_transfers.h"
#include "assetkit/source/network/synchronous_request.h"
#include "assetkit/source/network/tests/scripted_picker_task.h"
#include "platform/foundation/paths.h"
#include "testing/file_size_limit.h"
#include "testing/http_server/loopback_http_server.h"

namespace {

using assetra::mui::cloud::NetworkQueue;
using assetra::mui::cloud::NetworkTask;

// The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256 is
// (1792 + 1) & 0xff = 1. A piece that is lost, doubled or out of place by 256 bytes therefore
// shows up in a comparison.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

// A missing file reads as empty text, so tests that expect no file ask std::filesystem::exists
// instead.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Written by the worker step and read by the test once runTask has returned. result stays -1 until
// a step stores a code.
struct Outcome {
    net::HTTPURLResponsePtr response;
    ns::ErrorPtr error;
    std::optional<ns::Data> data;
    int result = -1;
};

class PickerSynchronousRequestTest : public ::testing::Test {
protected:
    // Runs `load` as the worker step of a tracked task and waits for the task to go.
    void runTask(const std::function<void(TavexAssetraNetworkTaskProxy*)>& load,
                 const std::function<void()>& whileRunning = {}) {
        // A fresh journal for this run, so a test that calls runTask twice doesn't see the counts
        // and statuses of its first run.
        journal = std::make_shared<PickerTaskJournal>();
        queue.AddGenericTask(std::make_unique<ScriptedPickerTask>(journal,
                                                                  [&, load](TavexAssetraNetworkTaskProxy* proxy) {
                                                                      load(proxy);
                                                                      return NetworkTask::kResultSuccess;
                                                                  }),
                             true);
        // Runs on the test's thread with the task already queued but before the run loop turns,
        // which is the place to cancel a load in progress.
        if (whileRunning) whileRunning();
        // Deletion is the last thing the journal records, later than the worker step and the
        // finalize call. Waiting for it lets the steps capture a test's locals by reference.
        ns::RunLoop::main().runUntil([&] { return journal->deleted.load(); });
    }

    net::URLRequest request(const std::string& path) { return net::URLRequest(*net::URL::URLWithString(server.url(path))); }

    // Declared before the queue and so destroyed after it: the server outlives the queue that
    // talks to it.
    test_http::LoopbackServer server;
    NetworkQueue queue;
    std::shared_ptr<PickerTaskJournal> journal;
    Outcome outcome;
    const std::string target = ns::paths::temporaryDirectory() + "/download.bin";
};

TEST_F(PickerSynchronousRequestTest, ALargeDownloadToAFileArrivesWholeWithProgress) {
    const std::string body = patterned(1200000);
    test_http::Answer answer;
    // Twelve pieces of 100000 bytes, so the body doesn't reach the client in a single write.
    for (std::size_t at = 0; at < body.size(); at += 100000) answer.bodyPieces.push_back(body.substr(at, 100000));
    server.route("/big", answer);
    runTask([&](TavexAssetraNetworkTaskProxy* proxy) {
        assetra::mui::SendSynchronousRequestForFile(request("/big"), proxy, target, &outcome.response, &outcome.error,
                                                    true);
        outcome.result = assetra::mui::TransferResultCode(outcome.response, outcome.error);
    });
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(readFile(target), body);
    std::lock_guard lock(journal->mutex);
    ASSERT_FALSE(journal->statuses.empty());
    EXPECT_EQ(journal->statuses.back(), std::make_pair(std::uint64_t(1200000), std::uint64_t(1200000)));
    // Equal neighbours are allowed; the received count just must not go back.
    for (std::size_t i = 1; i < journal->statuses.size(); ++i)
        EXPECT_LE(journal->statuses[i - 1].first, journal->statuses[i].first);
}

TEST(PickerNetworkDataDelegateTest, AFileDownloadIsWrittenInPiecesOfAboutHalfAMebibyte) {
    const std::string path = ns::paths::temporaryDirectory() + "/pieces.bin";
    // The temporary stream closes at the end of this statement, so the old contents are on the
    // disk before the delegate opens the path.
    std::ofstream(path) << "old contents";
    auto delegate = TavexAssetraMuiNetworkDataDelegate::initWithFile(path, nullptr, false);
    ASSERT_TRUE(delegate);
    EXPECT_EQ(std::filesystem::file_size(path), 0u) << "an old file is replaced";
    const std::string body = patterned(1200000);
    std::vector<std::uintmax_t> sizesOnDisk;
    for (std::size_t at = 0; at < body.size(); at += 65536) {
        // The last piece is shorter: 18 pieces of 65536 make 1179648, which leaves 20352 of the
        // 1200000 bytes.
        const std::size_t length = std::min<std::size_t>(65536, body.size() - at);
        ASSERT_TRUE(delegate->didReceiveData(reinterpret_cast<const std::uint8_t*>(body.data()) + at, length));
        sizesOnDisk.push_back(std::filesystem::file_size(path));
    }
    // A piece can arrive when the held bytes are just under the threshold, so the bound is the
    // threshold plus one piece.
    EXPECT_LE(delegate->largestHeldBytes(), TavexAssetraMuiNetworkDataDelegate::kFileWriteThreshold + 65536);
    std::vector<std::uintmax_t> distinct(sizesOnDisk.begin(), sizesOnDisk.end());
    // std::unique drops only adjacent repeats, which is enough here because the size of a file
    // being appended to never falls.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GE(distinct.size(), 3u) << "0, then two writes before the end";
    delegate->didFinishLoading();
    EXPECT_TRUE(delegate->mDone());
    EXPECT_EQ(readFile(path), body);
}

TEST_F(PickerSynchronousRequestTest, AnUploadReportsSentBytesAndEndsWithTheExpectedCountTwice) {
    server.route("/up", test_http::Answer::text(201, "made"));
    const std::string body = patterned(300000);
    runTask([&](TavexAssetraNetworkTaskProxy* proxy) {
        auto upload = request("/up");
        upload.setHTTPMethod("PUT");
        upload.setHTTPBody(ns::Data(body.begin(), body.end()));
        upload.setValueForHTTPHeaderField(std::to_string(body.size()), "Content-Length");
        assetra::mui::SendSynchronousRequestForData(upload, proxy, &outcome.data, &outcome.response, &outcome.error,
                                                    true);
    });
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode(), 201);
    EXPECT_EQ(std::string(outcome.data->begin(), outcome.data->end()), "made");
    EXPECT_EQ(server.requests().at(0).body, body);
    std::lock_guard lock(journal->mutex);
    ASSERT_FALSE(journal->statuses.empty());
    // The expected count is that of the 300000 bytes sent, not of the four-byte answer, so the
    // progress follows the upload.
    for (const auto& status : journal->statuses) EXPECT_EQ(status.second, 300000u);
    EXPECT_EQ(journal->statuses.back(), std::make_pair(std::uint64_t(300000), std::uint64_t(300000)));
}

TEST_F(PickerSynchronousRequestTest, ADownloadIntoMemoryReportsReceivedBytesOnlyWhenAsked) {
    const std::string body = patterned(40000);
    test_http::Answer answer;
    answer.bodyPieces = {body.substr(0, 20000), body.substr(20000)};
    server.route("/mem", answer);
    for (bool progress : {true, false}) {
        runTask([&](TavexAssetraNetworkTaskProxy* proxy) {
            assetra::mui::SendSynchronousRequestForData(request("/mem"), proxy, &outcome.data, &outcome.response,
                                                        &outcome.error, progress);
        });
        EXPECT_EQ(std::string(outcome.data->begin(), outcome.data->end()), body);
        EXPECT_FALSE(outcome.error);
        // The lock ends with this pass of the loop, before the next runTask replaces the journal
        // that owns the mutex.
        std::lock_guard lock(journal->mutex);
        if (progress) {
            // The body is sent in two pieces of 20000 bytes, and at least two statuses are
            // expected for them.
            ASSERT_GE(journal->statuses.size(), 2u);
            for (const auto& status : journal->statuses) EXPECT_EQ(status.second, 40000u);
            EXPECT_EQ(journal->statuses.back(), std::make_pair(std::uint64_t(40000), std::uint64_t(40000)));
        } else {
            EXPECT_TRUE(journal->statuses.empty());
        }
    }
}

TEST_F(PickerSynchronousRequestTest, ACancelWhileTheServerIsSilentEndsTheLoadWithoutAnError) {
    test_http::Answer silent;
    silent.silent = true;
    server.route("/silent", silent);
    runTask(
        [&](TavexAssetraNetworkTaskProxy* proxy) {
            assetra::mui::SendSynchronousRequestForFile(request("/silent"), proxy, target, &outcome.response,
                                                        &outcome.error, true);
        },
        [&] {
            // Waiting for the request to reach the server makes sure that the cancel hits a load
            // under way and not a task that has yet to start.
            ASSERT_TRUE(server.waitForRequests(1, 20));
            // The queue is new for this test, so its first task has the id 1.
            queue.Cancel(1);
        });
    EXPECT_TRUE(journal->finalizeCancelled);
    // A cancel shows as neither a response nor an error; the finalize flag is what tells it from
    // other ends.
    EXPECT_FALSE(outcome.response);
    EXPECT_FALSE(outcome.error);
    EXPECT_FALSE(std::filesystem::exists(target)) << "a cancelled download leaves no file";
}

TEST_F(PickerSynchronousRequestTest, ACutDownloadLeavesNoFileAndIsAFailure) {
    test_http::Answer cut;
    cut.bodyPieces = {patterned(1000), patterned(1000), patterned(1000)};
    // One of the three pieces goes out before the connection is cut, so the client has a partial
    // body to throw away.
    cut.cutAfterPieces = 1;
    server.route("/cut", cut);
    runTask([&](TavexAssetraNetworkTaskProxy* proxy) {
        assetra::mui::SendSynchronousRequestForFile(request("/cut"), proxy, target, &outcome.response, &outcome.error,
                                                    false);
        outcome.result = assetra::mui::TransferResultCode(outcome.response, outcome.error);
    });
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.result, NetworkTask::kResultConnectionLost);
    EXPECT_FALSE(std::filesystem::exists(target));
}


TEST_F(PickerSynchronousRequestTest, ADownloadWhoseBodyDoesNotAllReachTheDiskFailsAndLeavesNoFile) {
    const struct {
        const char* label;
        std::size_t size;
    } cases[] = {
        {"held until the end, then written at once", 4000},
        {"written on the way", TavexAssetraMuiNetworkDataDelegate::kFileWriteThreshold + 200000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server.route("/body", test_http::Answer::text(200, patterned(c.size)));
        {
            // Both bodies are longer than the 1000 bytes a file may have here. The inner block
            // lifts the limit before the second download, which must then succeed at the same
            // path.
            test_support::FileSizeLimit full(1000);
            runTask([&](TavexAssetraNetworkTaskProxy* proxy) {
                outcome.result = assetra::mui::FetchFile(request("/body"), proxy, target, false);
            });
        }
        // The server sent the whole body, so the failure is not reported as a lost connection.
        EXPECT_EQ(outcome.result, NetworkTask::kResultOther);
        EXPECT_FALSE(std::filesystem::exists(target));
        // With room on the disk the same download arrives whole.
        runTask([&](TavexAssetraNetworkTaskProxy* proxy) {
            outcome.result = assetra::mui::FetchFile(request("/body"), proxy, target, false);
        });
        EXPECT_EQ(outcome.result, NetworkTask::kResultSuccess);
        EXPECT_EQ(readFile(target), patterned(c.size));
    }
}

TEST_F(PickerSynchronousRequestTest, AFileThatCannotBePreparedSendsNothing) {
    server.route("/never", test_http::Answer::text(200, "x"));
    runTask([&](TavexAssetraNetworkTaskProxy* proxy) {
        assetra::mui::SendSynchronousRequestForFile(request("/never"), proxy,
                                                    ns::paths::temporaryDirectory() + "/missing/folder/file",
                                                    &outcome.response, &outcome.error, true);
        outcome.result = assetra::mui::RequestResultCode(outcome.response, outcome.error);
    });
    EXPECT_FALSE(outcome.response);
    EXPECT_FALSE(outcome.error);
    // With neither a response nor an error to go by, RequestResultCode gives 12.
    EXPECT_EQ(outcome.result, 12);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
