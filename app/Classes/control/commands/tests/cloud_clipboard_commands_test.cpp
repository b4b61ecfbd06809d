/*
 * Runs the copy, paste and clear clipboard commands against an HTTP key-value service on the local
 * machine. A copy fills the local record and posts the drawing, then its timestamp; a paste
 * fetches the timestamp and downloads the drawing only when that timestamp is newer than the local
 * one. The tests steer this choice by setting the record's timestamp, scripting the service's
 * answers and rewriting the bundle that names the service. Stores finish on the main loop, so
 * tests pump it with runUntil or settle before looking at results, while a paste has its result
 * when it returns.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include "app/Classes/control/commands/cloud_clipboard_commands.h"
#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/control/services/cloud_clipboard.h"
#include "app/Classes/model/clipboard_data.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/run_loop.h"
#include "testing/http_server/key_value_service.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"

namespace {

using test_http::Answer;

// A shared clipboard service on 127.0.0.1 that the commands reach through the bundle's configuration,
// with a short request limit.
class CloudClipboardCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // The base class must have built the model and page first. The 1.5 second limit keeps
        // tests with failing requests short.
        configure(service.baseURL(), 1.5);
    }
    void TearDown() override {
        // A store still under way would outlive the test.
        settle();
        // The bundle is process-wide and names this fixture's service, which is about to be
        // destroyed, so it is removed before the next test.
        ns::Bundle::setMain(nullptr);
        CommandTest::TearDown();
    }

    void configure(const std::string& url, double timeout) {
        ns::Dictionary info;
        // An empty URL leaves the key out of the property list altogether, which is how tests run
        // the commands with no service. Each call installs a new bundle from its own directory, so
        // a test can switch services halfway.
        if (!url.empty()) info[CloudClipboard::kServiceURLKey] = url;
        info[CloudClipboard::kRequestTimeoutKey] = timeout;
        const std::string root = ns::paths::makeUniqueDirectory("bundle-");
        ASSERT_TRUE(ns::writeFileAtomically(root + "/Info.plist",
                                            *ns::dataFromPropertyList(ns::Value(info), ns::PropertyListFormat::Xml)));
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(root));
    }

    // Runs the main loop until `done` or ten seconds of real time.
    static bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the loop runs, so a condition that already holds returns
        // true without running any queued work. The short sleep gives the request time to progress
        // between passes.
        while (!done()) {
            ns::RunLoop::main().runUntilIdle();
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Runs what the loop holds, then lets every store under way hear its answer.
    static void settle() {
        // This pass has to come first: a store that a queued block has yet to start is not
        // counted, and runUntil would see zero and return at once.
        ns::RunLoop::main().runUntilIdle();
        ASSERT_TRUE(runUntil([] { return CloudClipboard::storesUnderWayForTesting() == 0; }));
    }

    ClipboardData& record() { return *appData().clipboardData(); }
    geom::Box<float> contentBounds(artwork::Layer& l) { return graphics::AllGraphicsTightBounds::calculate(l); }
    // Whole seconds, to match the timestamps a copy sends. With a fractional record of 10.7, an
    // upper bound read in the same second would be 10 and the comparison would fail.
    static double now() { return std::floor(static_cast<double>(std::time(nullptr))); }

    // A copy of the active layer made here, with `figures` figures, stored locally at `timestamp`.
    void holdLocalCopy(double timestamp, int figures = 1) {
        // The figures stay in the active layer after the copy, so callers take their starting
        // count after this call. The timestamp is replaced only in the local record; with a
        // service configured, the service keeps the real time of the copy.
        for (int i = 0; i < figures; ++i) page_testing::addFigure(layer(2));
        CopyLayerToCloudClipboardCommand::perform();
        ASSERT_TRUE(record().copiedArtwork());
        record().setCopyTimestamp(timestamp);
        settle();
    }

    // Built together with the fixture, so its address is already known when SetUp writes it into
    // the bundle.
    test_http::KeyValueService service{"/clipboard"};
};

// Encoding works on UTF-8 bytes, so "é" becomes two escapes, %C3%A9, with upper-case digits. A
// space becomes %20 and not a plus sign, which lets the same encoding serve the form body and the
// query.
TEST(CloudClipboardTest, URLEncodeKeepsOnlyUnreservedCharacters) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"&", "%26"},
        {"=", "%3D"},
        {" ", "%20"},
        {"é", "%C3%A9"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"azAZ09-._~", "azAZ09-._~"},
        {"dorvo-timestamp", "dorvo-timestamp"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CloudClipboard::URLEncode(c.text), c.encoded) << c.text;
}

// Leading spaces are skipped and trailing text is ignored, so "  42abc" reads as 42. Text for
// infinity or NaN and the overflowing 1e999 read as 0: as a timestamp, infinity would count as
// newer than any local copy.
TEST(CloudClipboardTest, LeadingNumberReadsAsThePlatformDoes) {
    using cloud_clipboard::leadingNumber;
    EXPECT_EQ(leadingNumber(std::nullopt), 0);
    EXPECT_EQ(leadingNumber(std::string()), 0);
    EXPECT_EQ(leadingNumber(std::string("abc")), 0);
    EXPECT_EQ(leadingNumber(std::string("1700000000.000000")), 1700000000.0);
    EXPECT_EQ(leadingNumber(std::string("  42abc")), 42);
    EXPECT_EQ(leadingNumber(std::string("-3.5")), -3.5);
    EXPECT_EQ(leadingNumber(std::string("inf")), 0);
    EXPECT_EQ(leadingNumber(std::string("nan")), 0);
    EXPECT_EQ(leadingNumber(std::string("1e999")), 0);
}

TEST_F(CloudClipboardCommandTest, KeysComeFromThePreferenceWithADefault) {
    EXPECT_EQ(cloud_clipboard::contentKey(), "dorvo");
    EXPECT_EQ(cloud_clipboard::timestampKey(), "dorvo-timestamp");
    // A preference that is not a string is passed over and the default key stays. A string is used
    // as it stands, and the timestamp key is the content key plus "-timestamp", unescaped at this
    // stage.
    ns::UserDefaults::standard()->setInteger(7, "prefClipboardKey");
    EXPECT_EQ(cloud_clipboard::contentKey(), "dorvo");
    ns::UserDefaults::standard()->setString("team&a=b#c", "prefClipboardKey");
    EXPECT_EQ(cloud_clipboard::timestampKey(), "team&a=b#c-timestamp");
}

TEST_F(CloudClipboardCommandTest, CopySendsContentThenTimestampAndKeepsTheLocalRecord) {
    page_testing::addFigure(layer(2));
    int flashes = 0;
    // Counts how often the record announces a new drawing; one copy must announce it exactly once.
    auto token = ns::observeKeyPath(appData().clipboardData(), "copiedArtwork", 0, [&](const ns::KeyValueChange&) { ++flashes; });
    const double before = now();
    CopyLayerToCloudClipboardCommand::perform();
    const double after = now();

    ASSERT_TRUE(runUntil([&] { return service.stores().size() == 2; }));
    const auto requests = service.server().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/clipboard");
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". Content goes before the timestamp so that a device which sees the new timestamp finds
    // the drawing already stored.
    EXPECT_EQ(requests[0].body.rfind("key=dorvo&value=", 0), 0u);
    EXPECT_EQ(requests[1].body.rfind("key=dorvo-timestamp&value=", 0), 0u);
    // The drawing reached the service whole: the form value decodes to the FXG text.
    const auto stores = service.stores();
    EXPECT_NE(stores[0].second.find("<Graphic"), std::string::npos);
    // Encoding the decoded value again must give the raw body back, which shows that no character
    // of the drawing was lost or left unescaped in the form.
    EXPECT_EQ(requests[0].body, "key=dorvo&value=" + CloudClipboard::URLEncode(stores[0].second));
    EXPECT_EQ(stores[1].second, ns::format("%@.000000", static_cast<long long>(record().copyTimestamp())));

    EXPECT_EQ(record().copiedArtworkSource(), ClipboardData::kSourceCopied);
    EXPECT_GE(record().copyTimestamp(), before);
    EXPECT_LE(record().copyTimestamp(), after);
    EXPECT_EQ(flashes, 1);
    EXPECT_TRUE(alerts->errors.empty());
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"ClipboardCopy"});
    // The copy holds the figure in its top layer, with the layer's opacity.
    auto& top = *page_testing::layerAt(*record().copiedArtwork(), 1);
    EXPECT_EQ(top.numChildren(), 1u);
}

TEST_F(CloudClipboardCommandTest, CopyOfThePhotoLayerFailsAndAHiddenLayerCopiesNothing) {
    // Layer 0 is the photo layer. Copying it raises an alert and logs no analytics, whereas the
    // hidden layer below raises no further alert and logs the action although nothing is copied or
    // sent.
    state().makeLayerActive(&layer(0));
    CopyLayerToCloudClipboardCommand::perform();
    ASSERT_EQ(alerts->errors.size(), 1u);
    EXPECT_EQ(alerts->errors[0]->localizedDescription().rfind("Could not copy the layer.", 0), 0u);
    EXPECT_FALSE(record().copiedArtwork());
    EXPECT_TRUE(analytics->ids().empty());

    state().makeLayerActive(&layer(2));
    layer(2).setVisible(false);
    CopyLayerToCloudClipboardCommand::perform();
    // Lets any store that was started reach the service, so the empty request list proves that
    // none was sent.
    settle();
    EXPECT_FALSE(record().copiedArtwork());
    EXPECT_TRUE(service.server().requests().empty());
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"ClipboardCopy"});
}

TEST_F(CloudClipboardCommandTest, AFailedContentStoreIsReportedAndSendsNoTimestamp) {
    // Only the content key gets the failing answer. A timestamp sent after this failure would
    // announce a drawing that the service does not have.
    service.answerStores("dorvo", Answer::text(500, "broken"));
    page_testing::addFigure(layer(2));
    CopyLayerToCloudClipboardCommand::perform();
    ASSERT_TRUE(runUntil([&] { return !alerts->errors.empty(); }));
    // The alert can appear before the loop is idle. Settling gives a wrongly sent timestamp the
    // chance to arrive before the stores are counted.
    settle();
    EXPECT_EQ(alerts->errors[0]->localizedDescription().rfind("Could not copy the layer.", 0), 0u);
    ASSERT_EQ(service.stores().size(), 1u);
    EXPECT_FALSE(service.value("dorvo-timestamp"));
    // The local copy stays usable.
    EXPECT_TRUE(record().copiedArtwork());
}

TEST_F(CloudClipboardCommandTest, AnUnreachableServiceIsReportedOnCopy) {
    // Nothing listens on this port, so the connection itself fails instead of returning an error
    // status. The copy is still kept locally.
    configure("http://127.0.0.1:" + std::to_string(test_http::LoopbackServer::unusedPort()), 1.5);
    page_testing::addFigure(layer(2));
    CopyLayerToCloudClipboardCommand::perform();
    ASSERT_TRUE(runUntil([&] { return !alerts->errors.empty(); }));
    EXPECT_TRUE(record().copiedArtwork());
}

TEST_F(CloudClipboardCommandTest, AKeyWithFormCharactersIsEncodedInBodyAndQuery) {
    const std::string key = "a&b=c#d e";
    ns::UserDefaults::standard()->setString(key, "prefClipboardKey");
    page_testing::addFigure(layer(2));
    CopyLayerToCloudClipboardCommand::perform();
    ASSERT_TRUE(runUntil([&] { return service.stores().size() == 2; }));
    EXPECT_TRUE(service.value(key));
    EXPECT_TRUE(service.value(key + "-timestamp"));
    // A second device with an older record downloads under the same key.
    record().setCopyTimestamp(0);
    // With the local timestamp at 0 the stored one is newer, so the paste makes two fetches after
    // the copy's two stores: first the timestamp, then the content. In the query & becomes %26, =
    // becomes %3D, # becomes %23 and the space %20.
    PasteLayerFromCloudClipboardCommand::performWithPoint({0, 0});
    const auto requests = service.server().requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].target, "/clipboard?key=a%26b%3Dc%23d%20e-timestamp");
    EXPECT_EQ(requests[3].target, "/clipboard?key=a%26b%3Dc%23d%20e");
    EXPECT_EQ(record().copiedArtworkSource(), ClipboardData::kSourceFetched);
}

// The text a copy on another device leaves on the service.
std::string remoteDrawing(int figures) {
    artwork::Artwork drawing(artwork::Artwork::undoPolicyPerLayer);
    for (int i = 0; i < figures; ++i) page_testing::addFigure(*page_testing::layerAt(drawing, 1));
    // Every call writes to the same path, so the text is read back before returning and the next
    // call may overwrite the file.
    const std::string path = ns::paths::temporaryDirectory() + "/remote.fxg";
    drawing.saveAsFXG(path, 0);
    auto data = ns::readFile(path);
    return std::string(data->begin(), data->end());
}

TEST_F(CloudClipboardCommandTest, PasteChoosesBetweenLocalAndDownloadedCopies) {
    const double local = 1000;
    // Local copies hold one figure and remote drawings three, so the number added shows which one
    // was pasted. A remote timestamp that is missing, unreadable, equal or sent with an error
    // status leaves the choice with the local copy. Once the remote is newer there is no falling
    // back: bad content makes the paste return false, adds nothing and leaves the record as it
    // was.
    const struct Case {
        const char* name;
        std::optional<Answer> timestamp;  // none: never stored
        std::optional<Answer> content;
        bool holdLocal;
        bool expected;
        int expectedFigures;  // added to the active layer
        int expectedSource;
    } cases[] = {
        {"no remote timestamp, local copy", std::nullopt, std::nullopt, true, true, 1, ClipboardData::kSourceCopied},
        {"no remote timestamp, nothing local", std::nullopt, std::nullopt, false, false, 0, ClipboardData::kSourceCleared},
        {"empty timestamp", Answer::text(200, ""), std::nullopt, true, true, 1, ClipboardData::kSourceCopied},
        {"text timestamp", Answer::text(200, "abc"), std::nullopt, false, false, 0, ClipboardData::kSourceCleared},
        {"equal timestamps stay local", Answer::text(200, "1000.000000"), Answer::text(200, remoteDrawing(3)), true, true,
         1, ClipboardData::kSourceCopied},
        {"newer remote downloads", Answer::text(200, "2000.000000"), Answer::text(200, remoteDrawing(3)), true, true, 3,
         ClipboardData::kSourceFetched},
        {"remote null", Answer::text(200, "2000.000000"), Answer::text(200, "null"), true, false, 0,
         ClipboardData::kSourceCopied},
        {"remote padded null", Answer::text(200, "2000.000000"), Answer::text(200, " null \n"), true, false, 0,
         ClipboardData::kSourceCopied},
        {"remote too short", Answer::text(200, "2000.000000"), Answer::text(200, "<a/>"), true, false, 0,
         ClipboardData::kSourceCopied},
        {"remote error page", Answer::text(200, "2000.000000"), Answer::text(500, remoteDrawing(3)), true, false, 0,
         ClipboardData::kSourceCopied},
        {"timestamp error page", Answer::text(503, "2000.000000"), Answer::text(200, remoteDrawing(3)), true, true, 1,
         ClipboardData::kSourceCopied},
        {"remote not UTF-8", Answer::text(200, "2000.000000"), Answer::text(200, "\xff\xfe<Graphic>\xff"), true, false, 0,
         ClipboardData::kSourceCopied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closePage();
        openPage();
        // The clipboard record belongs to the model's app data and survives closing the page, so
        // it is emptied by hand. A timestamp of 0 also lets the "abc" row, which reads as 0, count
        // as not newer.
        record().setCopiedArtworkSource(nullptr, ClipboardData::kSourceCleared);
        record().setCopyTimestamp(0);
        // Each row gets its own service, so scripted answers cannot carry over. The local copy is
        // made with no service configured, which keeps its stores away from `own`; only then is
        // the bundle pointed at it.
        test_http::KeyValueService own{"/clipboard"};
        configure("", 1.5);
        if (c.holdLocal) holdLocalCopy(local);
        configure(own.baseURL(), 1.5);
        if (c.timestamp) own.answerFetches("dorvo-timestamp", *c.timestamp);
        if (c.content) own.answerFetches("dorvo", *c.content);
        alerts->errors.clear();

        // Counted after holdLocalCopy, which has already added a figure to this layer.
        const std::size_t before = layer(2).numChildren();
        EXPECT_EQ(PasteLayerFromCloudClipboardCommand::performWithPoint({0, 0}), c.expected);
        EXPECT_EQ(layer(2).numChildren() - before, static_cast<std::size_t>(c.expectedFigures));
        EXPECT_EQ(record().copiedArtworkSource(), c.expectedSource);
        EXPECT_TRUE(alerts->errors.empty());
    }
}

TEST_F(CloudClipboardCommandTest, ADownloadThatIsNoDrawingAlertsAndKeepsTheRecord) {
    holdLocalCopy(1000);
    auto* held = record().copiedArtwork();
    service.answerFetches("dorvo-timestamp", Answer::text(200, "2000"));
    // This text is well-formed, long enough and not "null", so it is not turned away quietly like
    // the bad content in the table above. It fails when read as a drawing, and that does raise an
    // alert.
    service.answerFetches("dorvo", Answer::text(200, "<?xml version=\"1.0\"?><html><body>hello</body></html>"));
    EXPECT_FALSE(PasteLayerFromCloudClipboardCommand::performWithPoint({0, 0}));
    ASSERT_EQ(alerts->errors.size(), 1u);
    EXPECT_EQ(alerts->errors[0]->localizedDescription().rfind("Could not copy the layer.", 0), 0u);
    EXPECT_EQ(record().copiedArtwork(), held);
    EXPECT_EQ(record().copyTimestamp(), 1000);
}

TEST_F(CloudClipboardCommandTest, ASilentServiceEndsThePasteAfterTheLimit) {
    // The timestamp is answered at once and is newer than the empty local record, so the wait is
    // spent on the content request that never gets an answer.
    configure(service.baseURL(), 0.5);
    service.answerFetches("dorvo-timestamp", Answer::text(200, "2000"));
    Answer silent;
    silent.silent = true;
    service.answerFetches("dorvo", silent);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PasteLayerFromCloudClipboardCommand::performWithPoint({0, 0}));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound sits slightly below the 0.5 second limit to allow for timer tolerance; the
    // upper one is wide enough for a slow machine.
    EXPECT_GE(waited, 0.4);
    EXPECT_LT(waited, 5);
}

TEST_F(CloudClipboardCommandTest, PastesCentreOnThePointAsOneUndoStepEach) {
    // The copy's own timestamp on the service is about now, so a local one 100 seconds ahead stays
    // the newer and both pastes use the local drawing.
    holdLocalCopy(now() + 100);
    const std::size_t before = layer(2).numChildren();
    ASSERT_TRUE(PasteLayerFromCloudClipboardCommand::performWithPoint({300, -200}));
    ASSERT_TRUE(PasteLayerFromCloudClipboardCommand::performWithPoint({300, -200}));
    ASSERT_EQ(layer(2).numChildren(), before + 2);
    // Both pasted figures cover the same box, centred on the point.
    auto it = layer(2).begin();
    // Skips the figures that were there before; pasted ones are appended, so the next two are the
    // results.
    std::advance(it, before);
    const geom::Box<float> first = graphics::AllGraphicsTightBounds::calculate(*it);
    const geom::Box<float> second = graphics::AllGraphicsTightBounds::calculate(*std::next(it));
    EXPECT_EQ(first, second);
    EXPECT_NEAR((first.x0 + first.x1) / 2, 300, 1e-3);
    EXPECT_NEAR((first.y0 + first.y1) / 2, -200, 1e-3);
    EXPECT_EQ(analytics->ids().back(), "ClipboardPaste");

    // One undo must take away the second paste alone, leaving one figure more than at the start.
    UndoDrawingCommand::perform();
    EXPECT_EQ(layer(2).numChildren(), before + 1);
}

TEST_F(CloudClipboardCommandTest, AHiddenActiveLayerPastesNothingButAnswersYes) {
    holdLocalCopy(now() + 100);
    const std::size_t before = layer(2).numChildren();
    layer(2).setVisible(false);
    // Drops the entry logged by the copy, so the list checked below holds the paste's entry alone.
    analytics->clear();
    EXPECT_TRUE(PasteLayerFromCloudClipboardCommand::performWithPoint({0, 0}));
    EXPECT_EQ(layer(2).numChildren(), before);
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"ClipboardPaste"});
    EXPECT_TRUE(service.server().requests().size() <= 2u);  // the copy's stores only
}

TEST_F(CloudClipboardCommandTest, WithoutAServiceTheLocalCopyServesAlone) {
    // Having no service is not an error: the copy raises no alert and the paste uses the local
    // record. The layer then holds the original figure and the pasted one.
    configure("", 1.5);
    page_testing::addFigure(layer(2));
    CopyLayerToCloudClipboardCommand::perform();
    settle();
    EXPECT_TRUE(alerts->errors.empty());
    EXPECT_TRUE(service.server().requests().empty());
    EXPECT_TRUE(PasteLayerFromCloudClipboardCommand::performWithPoint({10, 10}));
    EXPECT_EQ(layer(2).numChildren(), 2u);

    // Clearing removes the drawing and marks the source as cleared, so with no service to ask, the
    // next paste has nothing to use and returns false.
    ClearClipboardCommand::perform();
    EXPECT_FALSE(record().copiedArtwork());
    EXPECT_EQ(record().copiedArtworkSource(), ClipboardData::kSourceCleared);
    EXPECT_FALSE(PasteLayerFromCloudClipboardCommand::performWithPoint({10, 10}));
}

}  // namespace
