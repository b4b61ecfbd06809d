/*
 * Runs the language-pack download against a loopback HTTP server, with real files in the test's
 * data folder. Most tests go through the pack object: they set up a route, trigger a check, turn
 * the main run loop until the downloader is idle, then compare the requests sent, the stored file,
 * the loaded texts and the recorded check date. The last test drives a downloader directly with a
 * recording delegate. Because a recorded check starts the quiet period, a test that wants another
 * request first clears the date.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/http_date.h"
#include "platform/net/tests/recording_delegate.h"
#include "platform/net/url_error.h"
#include "platform/uikit/application.h"
#include "shared/dld/src/tests/dld_test_fixture.h"
#include "testing/http_server/loopback_http_server.h"

namespace {

namespace fs = std::filesystem;
using dld_test::packText;
using test_http::Answer;
using test_http::LoopbackServer;

// A fixed date in the past differs from the time at which the test writes the file, so finding it
// on the file proves that it came from the header.
constexpr const char* kServerDate = "Sun, 06 Nov 2022 08:49:37 GMT";

// Supplies a server and a pack object pointed at it, with automatic loading on and a quiet period
// of one day, long enough that a second check within a test falls inside it.
class DldDownloadTest : public dld_test::DldTest {
protected:
    void SetUp() override {
        DldTest::SetUp();
        dld->setUrl(server.url("/packs"));
        dld->setDefaultContext(kDldDefaultContext);
        dld->setAutoLoadResources(true);
        dld->setQuietPeriod(86400);
        packPath = dld->packPath("fr-FR");
    }

    // One check, run until the downloader is idle again.
    void check() {
        // When the check is refused, no download starts and the wait ends at once. Otherwise the
        // busy flag falls in the same callback that informs the delegate, so the delegate's call
        // is over when the loop goes on.
        dld->downloadResources();
        EXPECT_TRUE(net_test::runMainLoopUntil([&] { return !dld->downloader()->isDownloading(); }));
    }

    std::optional<ns::Date> modificationDate(const std::string& path) const {
        auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(path);
        // A file whose attributes cannot be read gives no date.
        if (!attributes) return std::nullopt;
        return (*attributes)[ns::NSFileModificationDate].dateValue();
    }

    // The flag follows the outcome of the last download, not the presence of a pack: the tests
    // expect it false after a 500 although the older pack is still in use.
    static bool packLoadedFlag() { return ns::UserDefaults::standard()->boolForKey(kDldLanguagePackLoadedKey); }

    LoopbackServer server;
    std::string packPath;
};

TEST_F(DldDownloadTest, ConditionalChecksStoreKeepAndRecord) {
    // The value holds a backslash and an n, not a newline; the lookup further down expects a real
    // newline, which shows that values are unescaped on the way in.
    Answer fresh = Answer::text(200, packText({{"$$$/Model/DocumentTitleFormat", "Sans titre %d\\nbis"}}),
                                {{"Last-Modified", kServerDate}});
    server.routeSequence("/packs/fr-FR.plist", {fresh, Answer::text(304, ""), Answer::text(500, "down")});

    // First check: nothing stored, so nothing conditional; the pack is stored, dated and loaded.
    check();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].header("If-Modified-Since"), std::nullopt);
    ASSERT_TRUE(fs::exists(packPath));
    EXPECT_FALSE(fs::exists(dld->temporaryPackPath("fr-FR")));
    // The stored file carries the server's date instead of the time of writing, and the second
    // request below is expected to send that same date back.
    EXPECT_EQ(modificationDate(packPath), net::dateFromHTTPDateString(kServerDate));
    EXPECT_EQ(defaultTableValue("$$$/Model/DocumentTitleFormat"), "Sans titre %d\nbis");
    EXPECT_TRUE(dld->lastCheckDate().has_value());
    EXPECT_TRUE(packLoadedFlag());
    const auto storedBytes = ns::readFile(packPath);

    // Inside the quiet period nothing is sent.
    check();
    // The check above returns immediately when nothing starts, so the loop gets a little more time
    // in which a stray request would show up.
    net_test::runMainLoopFor(0.1);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(dld->canUpdate());

    // The next check sends the server's own date back; 304 keeps the pack and records the time.
    dld->setLastCheckDate(std::nullopt);
    check();
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].header("If-Modified-Since"), kServerDate);
    EXPECT_TRUE(dld->lastCheckDate().has_value());
    EXPECT_EQ(ns::readFile(packPath), storedBytes);
    EXPECT_EQ(defaultTableValue("$$$/Model/DocumentTitleFormat"), "Sans titre %d\nbis");

    // A server error records the time and leaves the stored pack in use.
    dld->setLastCheckDate(std::nullopt);
    check();
    ASSERT_EQ(server.requests().size(), 3u);
    // A failed check counts as a check too, so a broken server is not asked again until the quiet
    // period ends.
    EXPECT_TRUE(dld->lastCheckDate().has_value());
    EXPECT_FALSE(packLoadedFlag());
    EXPECT_EQ(ns::readFile(packPath), storedBytes);
    EXPECT_EQ(defaultTableValue("$$$/Model/DocumentTitleFormat"), "Sans titre %d\nbis");

    // Deleting the packs lifts the quiet period; the check then has nothing to be conditional on.
    dld->deleteAllLanguagePacks();
    EXPECT_FALSE(fs::exists(packPath));
    EXPECT_EQ(dld->dictionary(), nullptr);
    EXPECT_FALSE(dld->lastCheckDate().has_value());
    check();
    ASSERT_EQ(server.requests().size(), 4u);
    // With the file gone there is no date to send, so the server is asked for the full pack. Only
    // this request's header matters here, not its answer.
    EXPECT_EQ(server.requests()[3].header("If-Modified-Since"), std::nullopt);
}

TEST_F(DldDownloadTest, EnteringTheBackgroundCancelsWithoutRecording) {
    Answer slow = Answer::text(200, "");
    // The first 20 characters arrive and the rest is held back, which keeps the download open
    // while the notification is posted.
    slow.bodyPieces = {packText({{"k", "v"}}).substr(0, 20), "rest that never comes"};
    slow.delayBetweenPieces = 5;
    server.route("/packs/fr-FR.plist", slow);

    dld->downloadResources();
    ASSERT_TRUE(dld->downloader()->isDownloading());
    // Waiting for the status places the cancellation in the middle of the body, after a good
    // response has already been seen.
    ASSERT_TRUE(net_test::runMainLoopUntil([&] { return dld->downloader()->lastStatusCode() == 200; }));
    ns::NotificationCenter::defaultCenter()->post(ui::ApplicationDidEnterBackgroundNotification);

    EXPECT_FALSE(dld->downloader()->isDownloading());
    // Gives late callbacks of the cancelled connection a chance to arrive; they must neither
    // record a date nor write a file.
    net_test::runMainLoopFor(0.1);
    EXPECT_FALSE(dld->lastCheckDate().has_value());
    EXPECT_FALSE(fs::exists(packPath));
    EXPECT_FALSE(fs::exists(dld->temporaryPackPath("fr-FR")));
    // Not held back: the next resume asks again.
    EXPECT_TRUE(dld->canUpdate());
    server.route("/packs/fr-FR.plist", Answer::text(304, ""));
    check();
    // One request was cancelled and one was answered with 304.
    EXPECT_EQ(server.requests().size(), 2u);
}

// The first body breaks the cap and fails during transfer; the other two fit, arrive with status
// 200 and must be turned down by their content. All three end the same way: the check is recorded
// and the old pack stays.
TEST_F(DldDownloadTest, AnswersThatAreNoPackLeaveTheStoredOne) {
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"over the size cap", packText({{"$$$/Model/DocumentTitleFormat", std::string(4096, 'x')}})},
        {"not a property list", "<html>maintenance</html>"},
        {"a list, not a dictionary", "<plist version=\"1.0\"><array><string>x</string></array></plist>"},
    };
    // A cap of 2048 bytes lets a value of 4096 characters exceed it without a body of several
    // megabytes.
    dld->downloader()->setMaximumBodySize(2048);
    for (const auto& c : cases) {
        storePack({{"$$$/Model/DocumentTitleFormat", "Stored %d"}});
        // Loading is forced because the pack was put in place by the test and no download is
        // waiting.
        dld->loadResources(true);
        const auto storedBytes = ns::readFile(packPath);
        // The previous round recorded a check, and without this the quiet period would stop the
        // request.
        dld->setLastCheckDate(std::nullopt);
        server.route("/packs/fr-FR.plist", Answer::text(200, c.body));

        check();
        EXPECT_TRUE(dld->lastCheckDate().has_value()) << c.what;
        EXPECT_EQ(ns::readFile(packPath), storedBytes) << c.what;
        EXPECT_FALSE(fs::exists(dld->temporaryPackPath("fr-FR"))) << c.what;
        EXPECT_EQ(defaultTableValue("$$$/Model/DocumentTitleFormat"), "Stored %d") << c.what;
        EXPECT_FALSE(packLoadedFlag()) << c.what;
    }
}

TEST_F(DldDownloadTest, FailedWriteKeepsTheStoredPackAndItsDate) {
    // The pack is stored before the hook is installed, so its own writes are not counted.
    storePack({{"$$$/Model/DocumentTitleFormat", "Stored %d"}});
    dld->loadResources(true);
    const auto storedBytes = ns::readFile(packPath);
    const auto storedDate = modificationDate(packPath);
    server.route("/packs/fr-FR.plist", Answer::text(200, packText({{"$$$/Model/DocumentTitleFormat", "New %d"}}),
                                                    {{"Last-Modified", kServerDate}}));
    // The download itself lands (the first rename); every later write, the stored pack's included, fails.
    int renames = 0;
    ns::FileFaults::setHook([&](ns::fileops::Op step) {
        // Only renames are counted, since the increment is skipped for other steps. The first
        // gives 1 and passes, the second gives 2 and fails with ENOSPC, as do those after it.
        return step == ns::fileops::Op::Rename && ++renames >= 2 ? ENOSPC : 0;
    });
    check();
    // The hook refers to a local counter, so it has to be removed before the test returns.
    ns::FileFaults::clear();

    EXPECT_EQ(ns::readFile(packPath), storedBytes);
    // The answer carried a different Last-Modified; had that date reached the old file, later
    // checks would claim to hold a version that was never stored.
    EXPECT_EQ(modificationDate(packPath), storedDate);
    EXPECT_EQ(defaultTableValue("$$$/Model/DocumentTitleFormat"), "Stored %d");
    EXPECT_FALSE(packLoadedFlag());
}

TEST_F(DldDownloadTest, LocaleThatIsNoPlainNameNeverLeavesTheStorageFolder) {
    dld->setLocale("../x");
    ns::UserDefaults::standard()->setString("../../y", kDldLocaleKey);
    // Both the configured name and the user default are refused, which leaves the preferred
    // language.
    EXPECT_EQ(dld->effectiveLocale(), "fr-FR");
    server.route("/packs/fr-FR.plist", Answer::text(304, ""));
    check();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/packs/fr-FR.plist");

    // This is where a pack called "../x" would land if the name were joined unchecked to a storage
    // folder directly below the library folder.
    const std::string outside = ns::paths::libraryDirectory() + "/x.plist";
    writeText(outside, "keep me");
    // A refused name still gives true, because false is kept for a file that could not be removed.
    EXPECT_TRUE(dld->deleteLanguagePack("../x"));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(DldDownloadTest, LookupsStartACheckOnlyWhenAskedTo) {
    server.route("/packs/fr-FR.plist", Answer::text(304, ""));
    dld->getResource("$$$/Model/DocumentTitleFormat");
    EXPECT_FALSE(dld->downloader()->isDownloading());

    dld->setAutoDownloadResources(true);
    dld->getResource("$$$/Model/DocumentTitleFormat");
    // On the main thread the check has begun by the time the lookup returns.
    EXPECT_TRUE(dld->downloader()->isDownloading());
    ASSERT_TRUE(net_test::runMainLoopUntil([&] { return dld->lastCheckDate().has_value(); }));
    EXPECT_EQ(server.requests().size(), 1u);

    // Inside the quiet period lookups ask nothing; outside it a lookup on another thread has the check
    // made on the main thread.
    std::thread([&] { dld->getResourceByTable("Errors", "failed"); }).join();
    net_test::runMainLoopFor(0.1);
    EXPECT_EQ(server.requests().size(), 1u);
    dld->setLastCheckDate(std::nullopt);
    std::thread([&] { dld->getResourceByTable("Errors", "failed"); }).join();
    // Waits for the date and not for an idle downloader, because right after the join the download
    // may not have begun and the downloader would look idle.
    ASSERT_TRUE(net_test::runMainLoopUntil([&] { return dld->lastCheckDate().has_value(); }));
    EXPECT_EQ(server.requests().size(), 2u);
}

// What the downloader tells its delegate, in order.
class RecordingDownloaderDelegate : public DldDownloaderDelegate {
public:
    void downloadSuccess(const std::string& path) override { events.push_back("success " + path); }
    void downloadError(const ns::ErrorPtr& error) override {
        events.push_back("error " + std::to_string(error->code()));
        errors.push_back(error);
    }
    void fileNotModified() override { events.push_back("not modified"); }
    std::vector<std::string> events;
    std::vector<ns::ErrorPtr> errors;
};

TEST_F(DldDownloadTest, DownloaderReportsEachOutcome) {
    // The downloader holds its delegate weakly, so this local pointer is what keeps the recorder
    // alive during the test.
    auto delegate = std::make_shared<RecordingDownloaderDelegate>();
    auto downloader = DldDownloader::make(delegate);
    const std::string target = ns::paths::temporaryDirectory() + "/pack.tmp.plist";
    server.route("/ok", Answer::text(200, "body"));
    server.route("/same", Answer::text(304, ""));
    server.route("/broken", Answer::text(500, "oops"));
    auto run = [&](const std::string& path) {
        ns::ErrorPtr error;
        // No date is passed, so none of these requests is conditional; the 304 is simply what the
        // route answers.
        EXPECT_TRUE(downloader->download(server.url(path), target, std::nullopt, &error));
        EXPECT_TRUE(net_test::runMainLoopUntil([&] { return !downloader->isDownloading(); }));
    };

    run("/ok");
    EXPECT_EQ(ns::readFile(target), ns::Data({'b', 'o', 'd', 'y'}));
    run("/same");
    run("/broken");
    // Each run leaves exactly one event: a 304 or a 500 is reported with the response and not
    // again when loading finishes. Code 104 is kDldBadStatus.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"success " + target, "not modified", "error 104"}));
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0]->domain(), kDldDownloaderErrorDomain);
    EXPECT_EQ(delegate->errors[0]->localizedDescription(),
              "Error downloading from URL [" + server.url("/broken") + "]; status received [500]");

    // Refusals leave the running download alone.
    ns::ErrorPtr error;
    EXPECT_FALSE(downloader->download("not a url", target, std::nullopt, &error));
    EXPECT_EQ(error->code(), kDldCouldNotCreateURL);
    EXPECT_EQ(error->localizedDescription(), "Could not create URL from string not a url");
    Answer silent;
    // A route that does not answer keeps the download running, so the next call meets a busy
    // downloader.
    silent.silent = true;
    server.route("/silent", silent);
    ASSERT_TRUE(downloader->download(server.url("/silent"), target, std::nullopt, &error));
    EXPECT_FALSE(downloader->download(server.url("/ok"), target, std::nullopt, &error));
    EXPECT_EQ(error->code(), kDldDownloadInProgress);
    EXPECT_EQ(error->localizedDescription(), "Another download in progress");
    EXPECT_TRUE(downloader->isDownloading());
    downloader->cancelCurrentConnection();
}

}  // namespace
