/*
 * Hands web pages to the desktop's browser, shows held HTML as a label with link buttons, and
 * tells the delegate how each load went. Reports go through the main run loop under loadNumber_,
 * which a new load or a cancellation raises, so that reports still queued for an earlier load are
 * dropped. Navigations that reach the listener skip that queue and ask the delegate at once.
 * loadRequest opens no listener, so a caller that needs the redirect address calls
 * openRedirectListener first. The view must be owned by a shared_ptr, as most of its work uses
 * shared_from_this.
 */
#include "platform/uikit/web_view.h"

#include "platform/foundation/run_loop.h"
#include "platform/foundation/strings.h"
#include "platform/foundation/uuid.h"
#include "platform/net/form_encoding.h"
#include "platform/net/url_error.h"
#include "platform/uikit/application.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"

namespace ui {

namespace {

const char* const kCaughtPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Dorvo</title></head>"
    "<body><p>Dorvo has the answer of this page. You can close this window and return to Dorvo.</p></body></html>";
const char* const kNotHerePage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Dorvo</title></head>"
    "<body><p>There is nothing to show here.</p></body></html>";

}  // namespace

std::shared_ptr<WebView> WebView::make(const cg::Rect& frame) { return std::make_shared<WebView>(frame); }

WebView::WebView(const cg::Rect& frame) : View(frame) {
    setBackgroundColor(cg::Color::rgb(1, 1, 1, 1));
    // The handler captures this because shared_from_this does not work until the constructor has
    // returned.
    registerSelector("openInBrowserAgain:", [this] { openInBrowserAgain(); });
}

// Label and button are made together, so a set statusLabel_ means that openAgainButton_ is set
// too; layoutSubviews and showWaitingForBrowser rely on that. The button's target needs
// shared_from_this, which rules out making them in the constructor.
void WebView::makeSubviewsIfNeeded() {
    if (statusLabel_) return;
    statusLabel_ = std::make_shared<Label>();
    statusLabel_->setText(kContinueInBrowserText);
    statusLabel_->setFont(cg::Font::systemFont(24));
    statusLabel_->setTextAlignment(cg::TextAlignment::Center);
    statusLabel_->setHidden(true);
    addSubview(statusLabel_);
    openAgainButton_ = Button::buttonWithType(ButtonType::RoundedRect);
    openAgainButton_->setTitle(kOpenAgainTitle, ControlStateNormal);
    openAgainButton_->setHidden(true);
    std::weak_ptr<ns::Object> target = shared_from_this();
    openAgainButton_->addTarget(target, "openInBrowserAgain:", ControlEventTouchUpInside);
    addSubview(openAgainButton_);
}

const std::shared_ptr<Label>& WebView::statusLabel() {
    makeSubviewsIfNeeded();
    return statusLabel_;
}

const std::shared_ptr<Button>& WebView::openAgainButton() {
    makeSubviewsIfNeeded();
    return openAgainButton_;
}

WebView::~WebView() = default;

void WebView::layoutSubviews() {
    View::layoutSubviews();
    if (htmlLabel_ && bounds().size.height < kCompactHeight) {
        // A strip (a banner above other content): the text on the left, the links in a row on the right.
        const cg::Rect b = bounds();
        const double linkWidth = 110, inset = 8;
        // The row of links is fixed to the right edge and the text gets the rest. In a strip 320
        // wide with two links, x is 320 - 8 - 220 = 92, and the text runs from 8 to 84. With many
        // links the text width stops at zero.
        double x = b.origin.x + b.size.width - inset - linkWidth * linkButtons_.size();
        htmlLabel_->setFrame(cg::Rect(b.origin.x + inset, b.origin.y, std::max(0.0, x - b.origin.x - 2 * inset),
                                      b.size.height));
        for (const auto& button : linkButtons_) {
            button->setFrame(cg::Rect(x, b.origin.y + (b.size.height - 30) / 2, linkWidth, 30));
            x += linkWidth;
        }
    } else if (htmlLabel_) {
        const cg::Rect b = bounds();
        // The links are stacked at the bottom, 44 each. In a view 400 high with two links, the
        // text is 400 - 40 - 88 = 272 high and ends at 292, where the first button starts.
        const double linksHeight = 44.0 * linkButtons_.size();
        htmlLabel_->setFrame(cg::Rect(b.origin.x + 20, b.origin.y + 20, b.size.width - 40,
                                      std::max(0.0, b.size.height - 40 - linksHeight)));
        double y = b.origin.y + b.size.height - 20 - linksHeight;
        for (const auto& button : linkButtons_) {
            button->setFrame(cg::Rect(b.origin.x + 20, y, b.size.width - 40, 44));
            y += 44;
        }
    }
    if (!statusLabel_) return;
    const cg::Rect b = bounds();
    // The column is centred and at most 480 wide: a view 600 wide gives x = 60 and puts the button
    // at 60 + 120 = 180.
    const double width = std::min<double>(b.size.width - 40, 480);
    const double x = b.origin.x + (b.size.width - width) / 2;
    const double y = b.origin.y + b.size.height / 2 - 60;
    statusLabel_->setFrame(cg::Rect(x, y, width, 40));
    openAgainButton_->setFrame(cg::Rect(x + (width - 240) / 2, y + 60, 240, 44));
}

std::string WebView::openRedirectListener() {
    if (listener_) listener_->close();
    // The view owns the listener and the listener owns this handler, so a strong pointer here
    // would keep the view alive for good.
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    listener_ = net::LoopbackListener::open([weak](const net::URL& url) {
        auto self = weak.lock();
        return self ? self->navigationArrived(url) : net::LoopbackListener::Page{404, kNotHerePage};
    });
    // The random path is what keeps other programs on this machine from posing as the browser's return;
    // without randomness there is no such path, and no listener.
    const std::string path = ns::lowercased(ns::uuidString());
    if (listener_ && path.empty()) {
        listener_->close();
        listener_.reset();
    }
    if (!listener_) {
        // Clearing the address keeps redirectURL() from naming the earlier listener, which was
        // closed above.
        redirectURL_.clear();
        return {};
    }
    redirectURL_ = listener_->baseURL() + "/" + path;
    return redirectURL_;
}

bool WebView::isListening() const { return listener_ && listener_->isOpen(); }

// Asks the delegate directly and not through report, because its answer decides which page the
// browser gets. The answer reads in reverse: false means the application took the navigation and
// gives the 200 page, while true, or no delegate, gives the 404 page.
net::LoopbackListener::Page WebView::navigationArrived(const net::URL& url) {
    const net::URLRequest request(url);
    auto self = std::static_pointer_cast<WebView>(shared_from_this());
    auto delegate = delegate_.lock();
    const bool load = delegate ? delegate->webViewShouldStartLoadWithRequest(self, request, WebViewNavigationType::Other)
                               : true;
    // A navigation the application took is its own; the browser's page only says so. One it leaves to the view
    // has no page here: the view shows no pages of its own.
    return load ? net::LoopbackListener::Page{404, kNotHerePage} : net::LoopbackListener::Page{200, kCaughtPage};
}

// Posts a delegate call to the main run loop, so the delegate is not called back from inside
// loadRequest or stopLoading. The load number is copied now and compared when the call runs: a
// report posted under 5 does nothing once loadNumber_ is 6. With ends set, loading_ falls before
// the delegate is called, so isLoading() is already false there, and it falls without a delegate
// too.
void WebView::report(bool ends, std::function<void(WebViewDelegate&, const std::shared_ptr<WebView>&)> call) {
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    ns::RunLoop::main().post([weak, ends, number = loadNumber_, call = std::move(call)] {
        auto self = weak.lock();
        if (!self || self->loadNumber_ != number) return;
        if (ends) self->loading_ = false;
        if (auto delegate = self->delegate_.lock()) call(*delegate, self);
    });
}

void WebView::fail(const ns::ErrorPtr& error) {
    report(true, [error](WebViewDelegate& delegate, const std::shared_ptr<WebView>& view) {
        delegate.webViewDidFailLoadWithError(view, error);
    });
}

void WebView::loadRequest(const net::URLRequest& request) {
    auto self = std::static_pointer_cast<WebView>(shared_from_this());
    if (auto delegate = delegate_.lock()) {
        // A refusal returns before anything has changed, so a load already under way goes on and
        // still reports.
        if (!delegate->webViewShouldStartLoadWithRequest(self, request, WebViewNavigationType::Other)) return;
    }
    ++loadNumber_;
    // The ending report of an earlier load is stale from here on and can no longer clear the flag,
    // so it is cleared by hand.
    loading_ = false;
    const net::URL& url = request.url();
    if (!net::isSecureOrLoopbackURL(url) || url.hasUserInfo()) {
        fail(net::makeURLError(net::NSURLErrorUnsupportedURL, &url));
        return;
    }
    // Set only after the URL has passed the check, so openInBrowserAgain cannot reopen a rejected
    // page. It stays set when the browser fails to open.
    request_ = request;
    loading_ = true;
    report(false, [](WebViewDelegate& delegate, const std::shared_ptr<WebView>& view) { delegate.webViewDidStartLoad(view); });
    auto application = Application::sharedApplication();
    if (!application || !application->openURL(url.absoluteString())) {
        fail(net::makeURLError(net::NSURLErrorCannotConnectToHost, &url, "The desktop's browser could not be opened."));
        return;
    }
    showWaitingForBrowser(true);
    // Finish means that the browser accepted the address, not that the page has loaded; the
    // listener stays open for the redirect.
    report(true, [](WebViewDelegate& delegate, const std::shared_ptr<WebView>& view) { delegate.webViewDidFinishLoad(view); });
}

void WebView::stopLoading() {
    if (listener_) listener_->close();
    showWaitingForBrowser(false);
    // Once finish has been reported, stopping still closes the listener and hides the label and
    // button, but reports no cancellation.
    if (!loading_) return;
    // What the load had still to report gives way to its cancellation.
    ++loadNumber_;
    loading_ = false;
    const net::URL* url = request_ ? &request_->url() : nullptr;
    fail(net::makeURLError(net::NSURLErrorCancelled, url));
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    stopLoading();
    // Raised again after stopLoading, so that a cancellation it has just posted is dropped and the
    // delegate hears only of the new content.
    ++loadNumber_;
    shownHTML_ = htmlText(html);
    htmlBaseURL_ = net::URL::URLWithString(baseURL);
    if (!htmlLabel_) {
        htmlLabel_ = std::make_shared<Label>();
        htmlLabel_->setNumberOfLines(0);
        htmlLabel_->setFont(cg::Font::systemFont(14));
        addSubview(htmlLabel_);
    }
    htmlLabel_->setText(shownHTML_.text);
    for (const auto& button : linkButtons_) button->removeFromSuperview();
    linkButtons_.clear();
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    for (std::size_t i = 0; i < shownHTML_.links.size(); ++i) {
        auto button = Button::buttonWithType(ButtonType::RoundedRect);
        button->setTitle(shownHTML_.links[i].title.empty() ? shownHTML_.links[i].href : shownHTML_.links[i].title,
                         ControlStateNormal);
        const std::string selector = "followLink" + std::to_string(i) + ":";
        // The handler keeps the index and looks the link up when clicked, so linkButtons_ and
        // shownHTML_.links must stay in the same order. The selectors are followLink0:,
        // followLink1: and so on.
        registerSelector(selector, [weak, i] {
            if (auto self = weak.lock()) self->followLink(i);
        });
        button->addTarget(shared_from_this(), selector, ControlEventTouchUpInside);
        addSubview(button);
        linkButtons_.push_back(button);
    }
    setNeedsLayout();
    // Stays true until the posted finish runs, so a stopLoading call before then reports a
    // cancellation instead.
    loading_ = true;
    report(false, [](WebViewDelegate& delegate, const std::shared_ptr<WebView>& view) { delegate.webViewDidStartLoad(view); });
    report(true, [](WebViewDelegate& delegate, const std::shared_ptr<WebView>& view) { delegate.webViewDidFinishLoad(view); });
}

void WebView::followLink(std::size_t index) {
    if (index >= shownHTML_.links.size()) return;
    const std::string& href = shownHTML_.links[index].href;
    // A relative href needs the base URL to resolve; one that gives no URL is ignored without
    // asking the delegate.
    auto url = htmlBaseURL_ ? net::URL::URLWithString(href, *htmlBaseURL_) : net::URL::URLWithString(href);
    if (!url) return;
    const net::URLRequest request(*url);
    auto self = std::static_pointer_cast<WebView>(shared_from_this());
    if (auto delegate = delegate_.lock()) {
        if (!delegate->webViewShouldStartLoadWithRequest(self, request, WebViewNavigationType::LinkClicked)) return;
    }
    // The view shows no pages itself: an allowed link goes to the browser, https only.
    if (url->scheme() != "https" || url->hasUserInfo()) return;
    if (auto application = Application::sharedApplication()) application->openURL(url->absoluteString());
}

// Repeats only the hand-over: the delegate is not asked, nothing is reported and the load number
// stays as it is. False when no page was handed over before or the browser did not open.
bool WebView::openInBrowserAgain() {
    if (!request_) return false;
    auto application = Application::sharedApplication();
    return application && application->openURL(request_->url().absoluteString());
}

void WebView::showWaitingForBrowser(bool waiting) {
    // Hiding what was never made needs no work, so stopLoading does not create the label and
    // button.
    if (!waiting && !statusLabel_) return;
    makeSubviewsIfNeeded();
    statusLabel_->setHidden(!waiting);
    openAgainButton_->setHidden(!waiting);
    setNeedsLayout();
}

}  // namespace ui
