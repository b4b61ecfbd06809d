/*
 * Runs whole sync operations against the loopback service and checks the request log, the error,
 * the parsed themes and the delegate's notices. An operation sends its deletes, then its adds,
 * then asks for pages of 20 themes until it has the announced total; a failure in one step keeps
 * the later steps from starting. run() puts the operation on a serial queue and returns once it
 * has finished, and only then do the tests read its results. Code 1 goes with themes that could
 * not be parsed, code 2 with a bad page, an add without a location or a cancelled operation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "platform/foundation/json.h"
#include "platform/foundation/run_loop.h"
#include "testing/services/color_theme_service.h"
#include "testing/thread_gate.h"
#include "themes/client/tintra_sync_themes_operation.h"

namespace {

using test_services::ColorThemeService;

// Records what the operation reports and checks that it does so on the main thread. The fields
// need no lock because the tests read them on that thread too.
class RecordingSyncDelegate : public TintraSyncThemesDelegate {
public:
    void addedThemeID(const ns::Dictionary& notice) override {
        EXPECT_TRUE(ns::RunLoop::isMainThread());
        // Each notice ties the caller's own guid to the number the service gave, such as
        // "guid-a=77". at() throws if either key is missing.
        notices.push_back(notice.at("themeGuid").stringValue() + "=" + notice.at("themeIDString").stringValue());
    }
    void syncThemesDidFinish(TintraSyncThemesOperation&) override {
        EXPECT_TRUE(ns::RunLoop::isMainThread());
        ++finished;
    }
    std::vector<std::string> notices;
    int finished = 0;
};

// The JSON body of one add: five RGB swatches whose red rises from 0 to 0.8 in steps of 0.2.
ns::Data addBody(const std::string& name) {
    ns::Array swatches;
    for (int i = 0; i < 5; ++i) {
        swatches.push_back(ns::Value(ns::Dictionary{
            {"mode", ns::Value("rgb")},
            {"values", ns::Value(ns::Array{ns::Value(0.2 * i), ns::Value(0.5), ns::Value(1.0)})},
        }));
    }
    const std::string text =
        *ns::dataFromJson(ns::Value(ns::Dictionary{{"name", ns::Value(name)}, {"swatches", ns::Value(swatches)}}));
    return ns::Data(text.begin(), text.end());
}

ns::Value rgbSwatch(double r, double g, double b) {
    return ns::Value(ns::Dictionary{{"mode", ns::Value("rgb")},
                                    {"values", ns::Value(ns::Array{ns::Value(r), ns::Value(g), ns::Value(b)})}});
}

// Holds one service, one delegate and one queue per test. Tests that need several services make
// their own, so that themes and request counts start from zero, but still share the delegate and
// queue.
class ThemeSyncOperation : public ::testing::Test {
protected:
    std::shared_ptr<TintraSyncThemesOperation> make() {
        auto op = std::make_shared<TintraSyncThemesOperation>("theme-token", "theme-app-key", service.baseURL(), delegate);
        // Counting replaces the real pause, so tests with several adds need not wait. Operations
        // built without make() keep the default pause, but in these tests they have at most one
        // add and so nothing to pause between.
        op->setPauseBetweenAdds([this] { ++pauses; });
        return op;
    }
    // Runs on the engine-like serial queue while the main loop keeps answering the operation's calls.
    void run(const std::shared_ptr<TintraSyncThemesOperation>& op) {
        queue->addOperation(op);
        op->waitUntilFinished();
        // Delivers whatever is still queued for the main loop, so that the delegate's records are
        // complete when the test reads them.
        ns::RunLoop::main().runUntilIdle();
    }
    std::vector<std::string> requestLines() const { return service.requestLines(); }
    static std::string page(int start) { return ColorThemeService::pageRequestLine(start); }

    ColorThemeService service;
    std::shared_ptr<RecordingSyncDelegate> delegate = std::make_shared<RecordingSyncDelegate>();
    std::shared_ptr<ns::OperationQueue> queue = [] {
        auto q = ns::OperationQueue::make();
        // One operation at a time, so two runs can never mix their requests.
        q->setMaxConcurrentOperationCount(1);
        return q;
    }();
    int pauses = 0;
};

TEST_F(ThemeSyncOperation, DeletesThenAddsThenFetchesEveryPage) {
    const int kept = service.addTheme("kept", {{1, 0, 0}});
    const int gone = service.addTheme("gone", {{0, 1, 0}});
    for (int i = 0; i < 43; ++i) service.addTheme("t" + std::to_string(i), {{0, 0, 1}});
    auto op = make();
    // The deletes must get past the missing theme to reach the adds.
    op->setPendingDeleteIDs({gone, 99999});  // the second is no longer there: a 404 is ignored
    op->setAddThemesList({{"guid-a", addBody("a")}, {"guid-b", addBody("b")}});
    run(op);
    EXPECT_FALSE(op->error());
    EXPECT_EQ(delegate->finished, 1);
    ASSERT_EQ(delegate->notices.size(), 2u);
    EXPECT_TRUE(delegate->notices[0].starts_with("guid-a="));
    EXPECT_EQ(pauses, 1) << "one pause between the two adds";
    const auto lines = requestLines();
    // Two deletes, two adds and three pages: 46 themes at 20 a page need the starts 0, 20 and 40.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "DELETE /api/v2/themes/" + std::to_string(gone));
    EXPECT_EQ(lines[1], "DELETE /api/v2/themes/99999");
    EXPECT_EQ(lines[2], "POST /api/v2/themes");
    EXPECT_EQ(lines[3], "POST /api/v2/themes");
    EXPECT_EQ(lines[4], page(0));
    EXPECT_EQ(lines[5], page(20));
    EXPECT_EQ(lines[6], page(40));
    ASSERT_EQ(op->themesList().size(), 46u);  // 45 - 1 + 2
    const TintraThemeRecord& first = op->themesList()[0];
    EXPECT_EQ(first.themeID, kept);
    EXPECT_EQ(first.name, "kept");
    // This is 2014-03-01 12:00:00 UTC, the edit time of the service's sample themes.
    EXPECT_EQ(first.creationDate.unixTime(), 1393675200);
    ASSERT_EQ(first.colorValues.size(), 1u);
    EXPECT_EQ(first.colorValues[0]->description(), "RGB: 1 0 0");
    // The service lists new themes last, so the second add must carry the id of the final entry.
    EXPECT_EQ(delegate->notices[1], "guid-b=" + std::to_string(op->themesList().back().themeID));
}

TEST_F(ThemeSyncOperation, PagingEndsAtTheTotalAndReadsEveryPage) {
    for (int count : {0, 600}) {
        SCOPED_TRACE(count);
        ColorThemeService fresh;
        for (int i = 0; i < count; ++i) fresh.addTheme("t", {{0.5, 0.5, 0.5}});
        auto op = std::make_shared<TintraSyncThemesOperation>("theme-token", "theme-app-key", fresh.baseURL(), delegate);
        run(op);
        EXPECT_FALSE(op->error());
        EXPECT_EQ(op->themesList().size(), static_cast<std::size_t>(count));
        // 600 themes at 20 a page take exactly 30 requests, with no empty page asked for at the
        // end. Even an empty collection takes one, since only a reply tells the total.
        EXPECT_EQ(fresh.server().requests().size(), count == 0 ? 1u : 30u);
    }
}

// A host, a query and a trailing slash do not matter. The last segment must be a positive number
// that fits an int, so "abc", 0 and 99999999999 (above 2147483647) give no id.
TEST_F(ThemeSyncOperation, TheNewThemesIdIsTheLocationsLastSegment) {
    const struct {
        const char* location;
        // -1 stands for no id, through value_or below.
        int id;
    } cases[] = {
        {"/themes/77", 77}, {"https://themes.example.com/api/v2/themes/77", 77}, {"/api/v2/themes/77/", 77},
        {"/themes/77?x=1", 77}, {"/themes/", -1}, {"/themes/abc", -1}, {"", -1}, {"/themes/0", -1},
        {"/themes/99999999999", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        const auto id = TintraSyncThemesOperation::themeIDFromLocation(c.location);
        EXPECT_EQ(id.value_or(-1), c.id);
    }
    for (auto form : {ColorThemeService::LocationForm::Relative, ColorThemeService::LocationForm::Absolute}) {
        ColorThemeService fresh;
        fresh.setLocationForm(form);
        auto op = std::make_shared<TintraSyncThemesOperation>("theme-token", "theme-app-key", fresh.baseURL(), delegate);
        op->setAddThemesList({{"g", addBody("new")}});
        // The delegate is shared by both rounds, so the first round's notice has to go before the
        // count is checked.
        delegate->notices.clear();
        run(op);
        EXPECT_FALSE(op->error());
        ASSERT_EQ(delegate->notices.size(), 1u);
        EXPECT_EQ(delegate->notices[0], "g=" + std::to_string(op->themesList().at(0).themeID));
    }
}

// Without a location the new theme's id is unknown, so no notice can be sent for it. The operation
// stops there, although the service did receive the first add.
TEST_F(ThemeSyncOperation, AnAddWithoutALocationEndsTheAddsAsAnError) {
    service.setLocationForm(ColorThemeService::LocationForm::None);
    auto op = make();
    op->setAddThemesList({{"g1", addBody("one")}, {"g2", addBody("two")}});
    run(op);
    ASSERT_TRUE(op->error());
    EXPECT_EQ(op->error()->domain(), "TintraSyncThemesOperation");
    EXPECT_EQ(op->error()->code(), 2);
    EXPECT_TRUE(delegate->notices.empty());
    EXPECT_EQ(requestLines(), (std::vector<std::string>{"POST /api/v2/themes"})) << "no second add, no fetch";
}

TEST_F(ThemeSyncOperation, FailuresEndTheirStep) {
    // A refused delete (not a 404) stops everything after it.
    service.server().route("/api/v2/themes/5", test_http::Answer::text(500, "boom"));
    auto op = make();
    op->setPendingDeleteIDs({5, 6});
    op->setAddThemesList({{"g", addBody("x")}});
    run(op);
    ASSERT_TRUE(op->error());
    EXPECT_EQ(op->error()->domain(), "TintraService");
    EXPECT_EQ(op->error()->code(), 3);
    // Only the delete of 5 was sent: neither the delete of 6 nor the add nor a page followed. The
    // delegate is still told that the operation finished.
    EXPECT_EQ(requestLines().size(), 1u);
    EXPECT_EQ(delegate->finished, 1);

    // Only the service's own 404 counts as "already gone": an unreachable service fails the deletes.
    auto nowhere = std::make_shared<TintraSyncThemesOperation>(
        "t", "k", "http://127.0.0.1:" + std::to_string(test_http::LoopbackServer::unusedPort()) + "/api/v2/", delegate);
    nowhere->setPendingDeleteIDs({1});
    run(nowhere);
    ASSERT_TRUE(nowhere->error());
    EXPECT_EQ(nowhere->error()->domain(), std::string(ns::NSURLErrorDomain));
}

// The page with a total of 5 and no themes matters most: the next start would be 0 again, so
// carrying on would ask for the same page forever. A total of 10001 is refused even though that
// page holds a theme. The 401 keeps the client's own domain, which tells its code 2 from the
// operation's.
TEST_F(ThemeSyncOperation, BadPagesEndTheFetchAsErrors) {
    const struct {
        std::string body;
        int status;
        long code;
        const char* domain;
    } cases[] = {
        {R"({"themes":[]})", 200, 2, "TintraSyncThemesOperation"},
        {R"({"totalCount":5,"themes":[]})", 200, 2, "TintraSyncThemesOperation"},
        {R"({"totalCount":10001,"themes":[{"id":1}]})", 200, 2, "TintraSyncThemesOperation"},
        {"not json", 200, 2, "TintraSyncThemesOperation"},
        {R"({"error":"expired"})", 401, 2, "TintraService"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ColorThemeService fresh;
        fresh.server().route("/api/v2/themes", test_http::Answer::text(c.status, c.body));
        auto op = std::make_shared<TintraSyncThemesOperation>("theme-token", "theme-app-key", fresh.baseURL(), delegate);
        run(op);
        ASSERT_TRUE(op->error());
        EXPECT_EQ(op->error()->domain(), c.domain);
        EXPECT_EQ(op->error()->code(), c.code);
        EXPECT_EQ(fresh.server().requests().size(), 1u) << "the same page is not asked again";
        EXPECT_TRUE(op->themesList().empty());
    }
}

TEST_F(ThemeSyncOperation, ParsingModesDatesAndBadSwatches) {
    // One swatch per mode. The time 13:30 at +0130 is 12:00 UTC, the same moment as the sample
    // themes have.
    service.addRawTheme({{"name", ns::Value("modes")},
                         {"editedAt", ns::Value("2014-03-01T13:30:00+0130")},
                         {"swatches", ns::Value(ns::Array{
                                          ns::Value(ns::Dictionary{{"mode", ns::Value("cmyk")},
                                                                   {"values", ns::Value(ns::Array{ns::Value(1), ns::Value(0), ns::Value(0), ns::Value(0)})}}),
                                          ns::Value(ns::Dictionary{{"mode", ns::Value("hsv")},
                                                                   {"values", ns::Value(ns::Array{ns::Value(0.5), ns::Value(1), ns::Value(1)})}}),
                                          ns::Value(ns::Dictionary{{"mode", ns::Value("hsb")},
                                                                   {"values", ns::Value(ns::Array{ns::Value(0), ns::Value(0), ns::Value(1)})}}),
                                          ns::Value(ns::Dictionary{{"mode", ns::Value("lab")},
                                                                   {"values", ns::Value(ns::Array{ns::Value(1), ns::Value(128.0 / 255), ns::Value(128.0 / 255)})}}),
                                          rgbSwatch(0, 0, 0),
                                      })}});
    // Colours are kept up to the first bad swatch: red and green stay, while the blue after the
    // unknown mode is dropped.
    service.addRawTheme({{"name", ns::Value("third swatch bad")},
                         {"editedAt", ns::Value("2014-03-01T12:00:00+0000")},
                         {"swatches", ns::Value(ns::Array{rgbSwatch(1, 0, 0), rgbSwatch(0, 1, 0),
                                                          ns::Value(ns::Dictionary{{"mode", ns::Value("pantone")},
                                                                                   {"values", ns::Value(ns::Array{ns::Value(1), ns::Value(1), ns::Value(1)})}}),
                                                          rgbSwatch(0, 0, 1)})}});
    // The first value is the string "1", not a number, so the only swatch fails and the theme
    // keeps no colours.
    service.addRawTheme({{"name", ns::Value("short values")},
                         {"editedAt", ns::Value("2014-03-01T12:00:00+0000")},
                         {"swatches", ns::Value(ns::Array{ns::Value(ns::Dictionary{
                                          {"mode", ns::Value("rgb")}, {"values", ns::Value(ns::Array{ns::Value("1"), ns::Value(0), ns::Value(0)})}})})}});
    service.addTheme("after", {{0.25, 0.5, 0.75}});
    auto op = make();
    run(op);
    ASSERT_TRUE(op->error());
    // Bad colours are reported but do not end the parse, so an operation can have both an error
    // and a full list.
    EXPECT_EQ(op->error()->code(), 1);
    EXPECT_EQ(op->error()->localizedDescription(), "Theme color values could not be parsed");
    ASSERT_EQ(op->themesList().size(), 4u) << "later themes are still parsed";
    const auto& modes = op->themesList()[0];
    EXPECT_EQ(modes.creationDate.unixTime(), 1393675200) << "+0130 read as an offset from GMT";
    ASSERT_EQ(modes.colorValues.size(), 5u);
    // Full cyan is stored as RGB. Lab is converted to RGB as well, while "hsv" and "hsb" both stay
    // in the HSB space.
    EXPECT_EQ(modes.colorValues[0]->description(), "RGB: 0 1 1");
    EXPECT_EQ(modes.colorValues[1]->description(), "HSB: 0.5 1 1");
    EXPECT_EQ(modes.colorValues[3]->colorSpace(), TintraColorSpace::defaultRGB());
    EXPECT_GT(modes.colorValues[3]->component(0), 0.999f);
    EXPECT_EQ(op->themesList()[1].colorValues.size(), 2u);
    EXPECT_TRUE(op->themesList()[2].colorValues.empty());
    EXPECT_EQ(op->themesList()[3].colorValues[0]->description(), "RGB: 0.25 0.5 0.75");
}

// Unlike a bad swatch, a bad date ends the parse: the theme before it is kept, but neither the bad
// one nor the one after it is. "Z" is refused too; the accepted dates here have a numeric offset
// such as +0000.
TEST_F(ThemeSyncOperation, AMissingOrUnreadableDateStopsTheParse) {
    for (const char* date : {"", "2014-03-01T12:00:00Z", "01.03.2014"}) {
        SCOPED_TRACE(date);
        ColorThemeService fresh;
        fresh.addTheme("first", {{1, 1, 1}});
        ns::Dictionary bad{{"name", ns::Value("bad")}, {"swatches", ns::Value(ns::Array{rgbSwatch(0, 0, 0)})}};
        // The empty string stands for leaving "editedAt" out altogether.
        if (*date) bad["editedAt"] = ns::Value(date);
        fresh.addRawTheme(bad);
        fresh.addTheme("after", {{1, 1, 1}});
        auto op = std::make_shared<TintraSyncThemesOperation>("theme-token", "theme-app-key", fresh.baseURL(), delegate);
        run(op);
        ASSERT_TRUE(op->error());
        EXPECT_EQ(op->error()->code(), 1);
        EXPECT_EQ(op->error()->localizedDescription(), "Theme creation date could not be parsed");
        EXPECT_EQ(op->themesList().size(), 1u);
    }
}

TEST_F(ThemeSyncOperation, CancellingDuringTheDeletesSkipsTheRestAndReportsCode2) {
    auto op = make();
    op->setPendingDeleteIDs({1, 2});
    op->setAddThemesList({{"g", addBody("x")}});
    // The first delete is answered only once the operation has been cancelled, as the engine would from the
    // main thread while a request is out.
    ThreadGate cancelledGate;
    service.server().setHandler([&](const test_http::RecordedRequest&) {
        cancelledGate.wait();
        return test_http::Answer::text(200, "");
    });
    // run() blocks this thread until the operation ends, so the cancel has to come from another
    // one. It waits for the first request, and cancels before opening the gate; the other way
    // round, the operation could send its second delete first.
    std::thread canceller([&] {
        service.server().waitForRequests(1, 60);
        op->cancel();
        cancelledGate.open();
    });
    run(op);
    // The thread uses the gate and the operation by reference, so it must end before they go out
    // of scope.
    canceller.join();
    ASSERT_TRUE(op->error());
    EXPECT_EQ(op->error()->domain(), "TintraSyncThemesOperation");
    EXPECT_EQ(op->error()->code(), 2);
    EXPECT_EQ(delegate->finished, 1);
    // The delete was answered with 200, so it is the cancel and not a failed request that stops
    // the rest.
    EXPECT_EQ(requestLines(), (std::vector<std::string>{"DELETE /api/v2/themes/1"})) << "no second delete, add or fetch";
}

// A request that waits on the service ends as soon as its operation is cancelled (a newer request, the
// application quitting), even while the service keeps the exchange alive without ever finishing it.
TEST_F(ThemeSyncOperation, CancellingEndsARequestTheServiceNeverFinishes) {
    // Promises 1000000 bytes but has only 200 to send, so the body is never complete. The server
    // must not add a length of its own, which would let the reply end normally.
    test_http::Answer endless;
    endless.headers = {{"Content-Type", "application/json"}, {"Content-Length", "1000000"}};
    endless.addContentLength = false;
    // A byte now and then: the exchange never goes quiet long enough to time out.
    endless.bodyPieces.assign(200, " ");
    endless.delayBetweenPieces = 20;
    service.server().setHandler([endless](const test_http::RecordedRequest&) { return endless; });
    auto op = make();
    // No gate is needed here: the reply cannot complete, so the cancel always meets a request that
    // is still out.
    std::thread canceller([&] {
        service.server().waitForRequests(1, 60);
        op->cancel();
    });
    run(op);
    canceller.join();
    ASSERT_TRUE(op->error());
    EXPECT_EQ(op->error()->domain(), "TintraSyncThemesOperation");
    EXPECT_EQ(op->error()->code(), 2);
    EXPECT_TRUE(op->themesList().empty());
    // With no deletes or adds pending, the first page is the only request, and it is not tried
    // again after the cancel.
    EXPECT_EQ(requestLines(), std::vector<std::string>{page(0)});
}

}  // namespace
