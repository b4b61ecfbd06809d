/*
 * Drives a web view through a headless host and a scripted browser, and checks what it asks,
 * reports and opens. The delegate turns its callbacks into strings in one list, so a test compares
 * the order of a whole load at once, while the browser's own list shows which addresses were
 * handed over. Loads report as the host runs, so a test runs it until idle before it looks. The
 * later tests follow the way back: the view listens on a loopback address, and navigations that
 * reach it are put to the same delegate.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/foundation/random_bytes.h"
#include "platform/host/headless_host.h"
#include "platform/net/url_connection.h"
#include "platform/net/url_error.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"
#include "platform/uikit/web_view.h"
#include "testing/browser/scripted_browser.h"

namespace {

class RecordingWebDelegate : public ui::WebViewDelegate {
public:
    std::vector<std::string> calls;
    // The reply to each should-start question. A test sets it to false before a load or a tap to
    // make the delegate refuse.
    bool answer = true;
    bool webViewShouldStartLoadWithRequest(const std::shared_ptr<ui::WebView>&, const net::URLRequest& request,
                                           ui::WebViewNavigationType type) override {
        calls.push_back("should " + request.url().absoluteString());
        return answer;
    }
    void webViewDidStartLoad(const std::shared_ptr<ui::WebView>&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(const std::shared_ptr<ui::WebView>&) override { calls.push_back("finish"); }
    void webViewDidFailLoadWithError(const std::shared_ptr<ui::WebView>&, const ns::ErrorPtr& error) override {
        // The numeric code goes into the string, so an expected list tells one kind of failure
        // from another, as in "fail -1002".
        calls.push_back("fail " + std::to_string(error->code()));
    }
};

class WebViewTest : public testing::Test {
protected:
    void SetUp() override {
        browser.followsPages = false;
        view->setDelegate(delegate);
    }
    void load(const std::string& url) {
        // The parsed URL is dereferenced unchecked, so callers must pass text that parses.
        view->loadRequest(net::URLRequest(*net::URL::URLWithString(url)));
        // Reports of the load are still pending when loadRequest returns; running the host
        // delivers them before the caller compares.
        host.runUntilIdle();
    }

    // Members are built in this order and destroyed in reverse, so the host and the browser exist
    // before the view and outlive it.
    host::HeadlessHost host;
    test_browser::ScriptedBrowser browser;
    std::shared_ptr<ui::WebView> view = ui::WebView::make(cg::Rect(0, 0, 768, 1024));
    std::shared_ptr<RecordingWebDelegate> delegate = std::make_shared<RecordingWebDelegate>();
};

TEST_F(WebViewTest, PagesGoToTheBrowserOnlyOverHttps) {
    struct Case {
        const char* url;
        // What follows the "should" entry, which the loop adds itself because all the rows begin
        // with it.
        std::vector<std::string> calls;
        bool opened;
    };
    const std::vector<Case> cases = {
        {"https://auth.example.com/qis/authorize?x=1", {"start", "finish"}, true},
        {"http://127.0.0.1:9/page", {"start", "finish"}, true},
        {"http://auth.example.com/page", {"fail -1002"}, false},
        {"file:///etc/passwd", {"fail -1002"}, false},
        {"data:text/html,hi", {"fail -1002"}, false},
        {"javascript:alert(1)", {"fail -1002"}, false},
        {"https://user:pw@auth.example.com/", {"fail -1002"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        delegate->calls.clear();
        // The browser's list grows over the whole test, so a case is judged by the difference. In
        // the second row it goes from 1 to 2, which is one page opened.
        const std::size_t before = browser.openedURLs().size();
        load(c.url);
        std::vector<std::string> expected{"should " + std::string(c.url)};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(delegate->calls, expected);
        EXPECT_EQ(browser.openedURLs().size() - before, c.opened ? 1u : 0u);
    }
    // The delegate may refuse a page before anything happens.
    delegate->answer = false;
    // Drops what the last table row recorded, so that the refused load is compared alone.
    delegate->calls.clear();
    load("https://auth.example.com/other");
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"should https://auth.example.com/other"}));
    // The newest entry is still the one from the second row, the last that was allowed to open.
    EXPECT_EQ(browser.openedURLs().back(), "http://127.0.0.1:9/page");
}

TEST_F(WebViewTest, WhileThePageIsInTheBrowserTheViewSaysSo) {
    load("https://auth.example.com/signin");
    // The load has already reported its finish here, yet the waiting state stays up until
    // stopLoading takes it down.
    EXPECT_FALSE(view->statusLabel()->isHidden());
    EXPECT_EQ(view->statusLabel()->text(), "Continue in your browser");
    EXPECT_FALSE(view->openAgainButton()->isHidden());
    view->openAgainButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The button hands over the same address again, so the list holds it twice.
    EXPECT_EQ(browser.openedURLs(),
              (std::vector<std::string>{"https://auth.example.com/signin", "https://auth.example.com/signin"}));
    view->stopLoading();
    EXPECT_TRUE(view->statusLabel()->isHidden());

    // Without a browser the load fails.
    browser.available = false;
    delegate->calls.clear();
    load("https://auth.example.com/signin");
    // Here "start" does come before the failure: the address is acceptable, and it is the handover
    // to the browser that fails.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"should https://auth.example.com/signin", "start", "fail -1004"}));
}

// Drawn in a window: the words and the button over white, nothing where the page would be.
TEST_F(WebViewTest, TheWaitingStateIsDrawn) {
    // The window has the size and origin of the view, so frames inside the view can be used as
    // window coordinates below.
    auto window = host.makeWindow(cg::Rect(0, 0, 768, 1024));
    window->addSubview(view);
    load("https://auth.example.com/signin");
    host.step(0.1);
    auto image = host.snapshot(window);
    ASSERT_TRUE(image);
    // Pixels per point. A snapshot 1536 pixels wide gives 2, and a rectangle 300 points high then
    // covers pixel rows 0 to 599.
    const double scale = double(image->width()) / 768;
    auto darkPixelsIn = [&](const cg::Rect& rect) {
        int dark = 0;
        for (int y = int(rect.origin.y * scale); y < int((rect.origin.y + rect.size.height) * scale); ++y) {
            for (int x = int(rect.origin.x * scale); x < int((rect.origin.x + rect.size.width) * scale); ++x) {
                const auto p = image->pixel(x, y);
                // Adds 1 when the mean of the first three channels is below 128: (100, 120, 140)
                // has mean 120 and counts, (128, 128, 128) does not.
                dark += (p[0] + p[1] + p[2]) / 3 < 128;
            }
        }
        return dark;
    };
    // A lower bound instead of an exact count, so the check does not hang on the precise shapes of
    // the letters.
    EXPECT_GT(darkPixelsIn(view->statusLabel()->frame()), 50);
    EXPECT_EQ(darkPixelsIn(cg::Rect(0, 0, 768, 300)), 0);
}

TEST_F(WebViewTest, HeldHTMLIsShownInPlaceAndItsLinksAskTheDelegate) {
    // The first link is relative and has to be resolved against the base address given last. The
    // script's content must not turn up in the shown text.
    view->loadHTMLString("<p>Read the <a href=\"legal/terms.html\">terms</a>, the <a href=\"http://example.com/\">old "
                         "page</a> and <a href=\"https://example.com/x\">this</a>.</p><script>steal()</script>",
                         "https://www.example.com/app/");
    host.runUntilIdle();
    EXPECT_EQ(view->htmlLabel()->text(), "Read the terms, the old page and this.");
    // Stops the test on a wrong count, because the lines below index into the buttons.
    ASSERT_EQ(view->linkButtons().size(), 3u);
    EXPECT_EQ(view->linkButtons()[0]->titleForState(ui::ControlStateNormal), "terms");
    // No "should" entry: held HTML is loaded without asking the delegate, unlike a request.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"start", "finish"}));
    EXPECT_TRUE(browser.openedURLs().empty());

    struct Case {
        std::size_t link;
        bool allow;
        std::string asked;
        std::vector<std::string> opened;
    };
    // Link 0 is tapped twice, once allowed and once refused. Link 1 is plain http: the delegate is
    // asked and agrees, and still nothing opens.
    const std::vector<Case> cases = {
        {0, true, "https://www.example.com/app/legal/terms.html", {"https://www.example.com/app/legal/terms.html"}},
        {0, false, "https://www.example.com/app/legal/terms.html", {}},
        {1, true, "http://example.com/", {}},
        {2, true, "https://example.com/x", {"https://example.com/x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        delegate->calls.clear();
        delegate->answer = c.allow;
        const std::size_t before = browser.openedURLs().size();
        view->linkButtons()[c.link]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        // A tap leaves exactly one entry, the question. Neither an opened link nor the http one
        // adds a start, finish or failure.
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{"should " + c.asked}));
        // Compares just the addresses added by this tap, from the old size to the end.
        EXPECT_EQ(std::vector<std::string>(browser.openedURLs().begin() + before, browser.openedURLs().end()), c.opened);
    }
}

TEST_F(WebViewTest, StoppingALoadNotYetReportedEndsItCancelled) {
    // Calls the view directly instead of load(), which would run the host and let the load report
    // its finish before the stop.
    view->loadRequest(net::URLRequest(*net::URL::URLWithString("https://auth.example.com/signin")));
    view->stopLoading();
    host.runUntilIdle();
    // What the load had still to report gives way to its cancellation, and the view no longer waits.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"should https://auth.example.com/signin", "fail -999"}));
    EXPECT_FALSE(view->isLoading());
    EXPECT_TRUE(view->statusLabel()->isHidden());
}

TEST_F(WebViewTest, NavigationsComingBackArePutToTheDelegateFirst) {
    const std::string redirect = view->openRedirectListener();
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The port after it is left open.
    ASSERT_EQ(redirect.rfind("http://127.0.0.1:", 0), 0u);
    ASSERT_TRUE(view->isListening());
    // Taken by the application: the browser is told to return to it.
    delegate->answer = false;
    browser.navigate(redirect + "?code=1&state=s");
    ASSERT_TRUE(test_browser::runUntilBrowserIdle(browser));
    // The answer false means here that the application has taken the redirect itself, so the
    // browser still gets status 200 and a page to read.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"should " + redirect + "?code=1&state=s"}));
    EXPECT_EQ(browser.visits().back().status, 200);
    EXPECT_NE(browser.visits().back().body.find("return to Dorvo"), std::string::npos);
    // Left to the view: it shows no pages of its own.
    delegate->answer = true;
    browser.navigate(redirect.substr(0, redirect.rfind('/')) + "/favicon.ico");
    ASSERT_TRUE(test_browser::runUntilBrowserIdle(browser));
    EXPECT_EQ(browser.visits().back().status, 404);
    // One question for each of the two navigations so far; the second was asked too before it got
    // its 404.
    EXPECT_EQ(delegate->calls.size(), 2u);

    // A new sign-in listens elsewhere; the old address is closed, and so is the new one after a stop.
    const std::string next = view->openRedirectListener();
    EXPECT_NE(next, redirect);
    view->stopLoading();
    EXPECT_FALSE(view->isListening());
    for (const auto& address : {redirect, next}) {
        browser.navigate(address);
        ASSERT_TRUE(test_browser::runUntilBrowserIdle(browser));
        // Must hold before the next line dereferences the error.
        ASSERT_TRUE(browser.visits().back().error);
        EXPECT_EQ(browser.visits().back().error->code(), net::NSURLErrorCannotConnectToHost);
    }
    // Still two, so navigations to the closed addresses did not reach the delegate.
    EXPECT_EQ(delegate->calls.size(), 2u);
}

TEST_F(WebViewTest, WithoutRandomnessNoListenerOpens) {
    const std::string before = view->openRedirectListener();
    ASSERT_FALSE(before.empty());
    // The replacement source reports failure on each call. It stays in force until it is reset
    // below.
    ns::setRandomSourceForTesting([](void*, std::size_t) { return false; });
    // Not even the earlier one stays open: a path anyone could guess would let them pose as the browser.
    EXPECT_EQ(view->openRedirectListener(), "");
    EXPECT_EQ(view->redirectURL(), "");
    EXPECT_FALSE(view->isListening());
    // Put back before the last check needs it. The checks in between do not end the test when they
    // fail, so this line is still reached.
    ns::setRandomSourceForTesting(nullptr);
    browser.navigate(before);
    ASSERT_TRUE(test_browser::runUntilBrowserIdle(browser));
    ASSERT_TRUE(browser.visits().back().error);
    EXPECT_TRUE(delegate->calls.empty());
    // A failed attempt leaves the view able to listen again once random bytes are available.
    EXPECT_FALSE(view->openRedirectListener().empty());
}

TEST_F(WebViewTest, TheListenerTakesOnlyWellFormedGets) {
    const std::string redirect = view->openRedirectListener();
    auto url = *net::URL::URLWithString(redirect);
    // A POST is refused without asking the delegate.
    auto outcome = std::make_shared<std::pair<int, bool>>(0, false);
    // Writes the status and a done flag into a pair it shares with the test, so the pair lives as
    // long as either of them holds it.
    class Delegate : public net::URLConnectionDelegate {
    public:
        explicit Delegate(std::shared_ptr<std::pair<int, bool>> o) : o_(std::move(o)) {}
        void connectionDidReceiveResponse(const net::URLConnectionPtr&, const net::HTTPURLResponsePtr& r) override {
            o_->first = r->statusCode();
        }
        void connectionDidFinishLoading(const net::URLConnectionPtr&) override { o_->second = true; }
        // A failure also counts as done, leaving the status at 0, so the wait ends at once and the
        // check for 405 reports it.
        void connectionDidFailWithError(const net::URLConnectionPtr&, const ns::ErrorPtr&) override { o_->second = true; }

    private:
        std::shared_ptr<std::pair<int, bool>> o_;
    };
    auto d = std::make_shared<Delegate>(outcome);
    net::URLRequest post(url);
    post.setHTTPMethod("POST");
    post.setHTTPBody(ns::Data{'a'});
    auto connection = net::URLConnection::connectionWithRequest(post, d);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the flag or for ten seconds, whichever comes first, so a silent listener fails the
    // test instead of hanging it.
    ns::RunLoop::main().runUntil([&] { return outcome->second || std::chrono::steady_clock::now() >= deadline; });
    EXPECT_EQ(outcome->first, 405);
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
