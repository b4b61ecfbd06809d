#pragma once
// The sign-in page of a web service, the way desktop programs show one: there is no browser engine here.
// loadRequest hands the page to the desktop's browser (Application::openURL) and the view shows what is
// happening ("Continue in your browser", a button to open the page again). The browser comes back through
// a listener on 127.0.0.1 (an ephemeral port and a fresh random path for each sign-in, see
// openRedirectListener); every navigation that arrives there is put to the delegate's should-start question
// before anything else. Start, finish and failure are reported with NSURLErrorDomain codes (-999 when
// stopped). Only https pages are handed over (plain http only to this machine); file:, data:, javascript:
// and every other scheme fail as unsupported.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/net/loopback_listener.h"
#include "platform/net/url_request.h"
#include "platform/uikit/html_text.h"
#include "platform/uikit/view.h"

namespace ui {

class Button;
class Label;
class WebView;

enum class WebViewNavigationType { LinkClicked = 0, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// Every method has a default that behaves as when the delegate does not implement it.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequest(const std::shared_ptr<WebView>& webView,
                                                   const net::URLRequest& request, WebViewNavigationType type) {
        return true;
    }
    virtual void webViewDidStartLoad(const std::shared_ptr<WebView>& webView) {}
    virtual void webViewDidFinishLoad(const std::shared_ptr<WebView>& webView) {}
    virtual void webViewDidFailLoadWithError(const std::shared_ptr<WebView>& webView, const ns::ErrorPtr& error) {}
};

class WebView : public View {
public:
    static std::shared_ptr<WebView> make(const cg::Rect& frame = {});
    explicit WebView(const cg::Rect& frame = {});
    ~WebView() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Opens a new listener (closing any earlier one) and answers its address,
    // "http://127.0.0.1:<port>/<random path>"; empty when no listener could be opened (or the system gave
    // no randomness for the path). The address stays
    // readable through redirectURL() after the listener has closed, so that a token exchange can name it.
    std::string openRedirectListener();
    const std::string& redirectURL() const { return redirectURL_; }
    bool isListening() const;

    // Asks the delegate (navigation type Other), then hands the page to the browser: start, then finish once
    // the browser has it, or failure.
    void loadRequest(const net::URLRequest& request);
    // HTML the application holds (a bundle template), shown in place as text with its links as buttons under
    // it; scripts never run. A link click is put to the delegate (navigation type LinkClicked, the link
    // resolved against baseURL); allowed, an https link opens in the browser. Start and finish are reported.
    void loadHTMLString(const std::string& html, const std::string& baseURL = {});
    const HTMLText& shownHTML() const { return shownHTML_; }
    const std::vector<std::shared_ptr<Button>>& linkButtons() const { return linkButtons_; }
    const std::shared_ptr<Label>& htmlLabel() const { return htmlLabel_; }
    // What a click on the link at `index` does.
    void followLink(std::size_t index);

    // Closes the listener; a load not yet reported ends as cancelled (-999).
    void stopLoading();
    bool isLoading() const { return loading_; }
    // The page last handed to the browser.
    const std::optional<net::URLRequest>& request() const { return request_; }
    // Hands the last page to the browser again (the view's button).
    bool openInBrowserAgain();

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }

    // What the view shows while the page is in the browser; made on first use.
    const std::shared_ptr<Label>& statusLabel();
    const std::shared_ptr<Button>& openAgainButton();

    static constexpr const char* kContinueInBrowserText = "Continue in your browser";
    static constexpr const char* kOpenAgainTitle = "Open the page again";
    // Below this height held HTML is laid out as one strip: text, then its links side by side.
    static constexpr double kCompactHeight = 100;

    void layoutSubviews() override;

private:
    net::LoopbackListener::Page navigationArrived(const net::URL& url);
    void report(bool ends, std::function<void(WebViewDelegate&, const std::shared_ptr<WebView>&)> call);
    void fail(const ns::ErrorPtr& error);
    void showWaitingForBrowser(bool waiting);
    void makeSubviewsIfNeeded();

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<net::LoopbackListener> listener_;
    std::string redirectURL_;
    std::optional<net::URLRequest> request_;
    bool loading_ = false;
    bool scalesPageToFit_ = false;
    // Reports posted for a load carry its number; a later load or stop makes them stale.
    std::uint64_t loadNumber_ = 0;
    HTMLText shownHTML_;
    std::optional<net::URL> htmlBaseURL_;
    std::shared_ptr<Label> htmlLabel_;
    std::vector<std::shared_ptr<Button>> linkButtons_;
    std::shared_ptr<Label> statusLabel_;
    std::shared_ptr<Button> openAgainButton_;
};

}  // namespace ui
