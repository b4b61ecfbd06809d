#pragma once
// What the two search sources share on screen: the search field with Cancel beside it, the filter button and
// the filter panel sliding in from the left, the legal banner above the grid with its close button, and the
// grid metrics by device and orientation. Each source fills in its own texts and filter controls.

#include <functional>
#include <memory>
#include <string>

#include "assetkit/source/views/tavex_assetra_browser_controller.h"
#include "platform/uikit/button.h"
#include "platform/uikit/text_field.h"
#include "platform/uikit/web_view.h"

class TavexAssetraSearchScreen : public TavexAssetraBrowserController, public ui::TextFieldDelegate {
public:
    static constexpr double kSlideSeconds = 0.15;
    static constexpr double kCancelFadeSeconds = 0.1;
    static constexpr double kDisabledAlpha = 0.4;
    static constexpr double kFilterHiddenX = -265;
    static constexpr double kGridTopWithoutBanner = 55;
    static constexpr const char* kLegalTemplate = "google_flickr_legal_iphone";
    static constexpr const char* kLearnMoreZString = "$$$/AssetraMui/ImageInformation/LearnMore=Learn more";

    using TavexAssetraBrowserController::TavexAssetraBrowserController;

    // The standard screen with the search row in the header, the banner under it and an empty filter panel.
    static void BuildSearchScreen(TavexAssetraSearchScreen& owner, bool pad);

    static int thumbnailSize();

    virtual void Localize() = 0;
    // The shared controls; the source's own filter controls come through ChangeFilterUIIsEnabled.
    void ChangeUIIsEnabled(bool enabled, bool animate);
    void UpdateEditState(bool editing);
    void UiFilterButtonClicked();
    bool FilterUIIsShown() const;
    void UiDismissLegalTextClicked();
    void legalWebViewFinishedLoading();
    void copyright_button_clicked();
    void setGridMetrics();
    void viewIsLayingOut() override { setGridMetrics(); }

    void textFieldDidBeginEditing(ui::TextField&) override { UpdateEditState(true); }
    void textFieldDidEndEditing(ui::TextField&) override { UpdateEditState(false); }

    // Outlets.
    const std::shared_ptr<ui::TextField>& uiSearchField() const { return uiSearchField_; }
    const ui::ButtonPtr& uiSearchCancel() const { return uiSearchCancel_; }
    const ui::ButtonPtr& uiFilter() const { return uiFilter_; }
    const ui::ViewPtr& uiContent_area() const { return uiContent_area_; }
    const std::shared_ptr<ui::WebView>& uiLegalText() const { return uiLegalText_; }
    const ui::ButtonPtr& uiDismissLegalText() const { return uiDismissLegalText_; }
    const ui::ButtonPtr& copyright_learn_more() const { return copyright_learn_more_; }
    const cg::Rect& start_search_bounds() const { return start_search_bounds_; }
    void setUiSearchField(std::shared_ptr<ui::TextField> v) { uiSearchField_ = std::move(v); }
    void setUiSearchCancel(ui::ButtonPtr v) { uiSearchCancel_ = std::move(v); }
    void setUiFilter(ui::ButtonPtr v) { uiFilter_ = std::move(v); }
    void setUiContent_area(ui::ViewPtr v) { uiContent_area_ = std::move(v); }
    void setUiLegalText(std::shared_ptr<ui::WebView> v) { uiLegalText_ = std::move(v); }
    void setUiDismissLegalText(ui::ButtonPtr v) { uiDismissLegalText_ = std::move(v); }
    void setCopyright_learn_more(ui::ButtonPtr v) { copyright_learn_more_ = std::move(v); }

protected:
    // The source's filter controls, enabled or not, at the given alpha.
    virtual void ChangeFilterUIIsEnabled(bool enabled, double alpha) = 0;
    // Records the field's loaded frame; called by the source's viewDidLoad before Localize.
    void RememberSearchBounds();
    // Formats the banner template with the two translated texts, escaped, and loads it into the banner.
    void LoadLegalBanner(const std::string& bannerText);
    // Puts the banner under `delegate`, hidden until its page has loaded.
    void InstallLegalBanner(const std::shared_ptr<ui::WebViewDelegate>& delegate);

private:
    std::shared_ptr<ui::TextField> uiSearchField_;
    ui::ButtonPtr uiSearchCancel_;
    ui::ButtonPtr uiFilter_;
    ui::ViewPtr uiContent_area_;
    std::shared_ptr<ui::WebView> uiLegalText_;
    ui::ButtonPtr uiDismissLegalText_;
    ui::ButtonPtr copyright_learn_more_;
    cg::Rect start_search_bounds_;
};

// The banner's web-view delegate of one source: its own page loads, a link opens the usage-rights page,
// nothing else navigates. It reaches the source's screen of the moment, if there is one.
class TavexAssetraSearchLegalDelegate : public ui::WebViewDelegate {
public:
    using CurrentScreen = std::function<std::shared_ptr<TavexAssetraSearchScreen>()>;
    explicit TavexAssetraSearchLegalDelegate(CurrentScreen current) : current_(std::move(current)) {}

    bool webViewShouldStartLoadWithRequest(const std::shared_ptr<ui::WebView>& webView, const net::URLRequest& request,
                                           ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(const std::shared_ptr<ui::WebView>& webView) override;

private:
    CurrentScreen current_;
};

// Text safe to put into HTML: the five markup characters become entities.
std::string EscapeHtmlText(const std::string& text);
