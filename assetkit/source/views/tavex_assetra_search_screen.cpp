/*
 * Lays out the search screen and moves its parts as the user types, filters or closes the banner.
 * BuildSearchScreen creates the controls and hands them to the owner through its setters; the
 * other methods work on those outlets and mostly skip the ones that are null. The field's frame,
 * recorded once after loading, is the base for both the typing and the resting layout. The banner
 * is hidden on installation and shown when its web-view delegate reports a finished load, so the
 * delegate has to be in place before that report comes.
 */
#include "assetkit/source/views/tavex_assetra_search_screen.h"

#include <fstream>
#include <sstream>

#include "assetkit/core/common/system_environment.h"
#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/session.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/format.h"
#include "platform/uikit/html_text.h"

namespace {

// Returns an empty string both when the bundle has no such resource and when it can't be opened,
// so callers can't tell these from an empty file. Binary mode keeps the bytes as they are.
std::string ReadBundleText(const std::string& name, const std::string& type) {
    const std::string path = ns::Bundle::main()->pathForResource(name, type);
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A null view, or one that is not a control, is passed over without effect.
void SetEnabled(const ui::ViewPtr& view, bool enabled) {
    if (auto control = std::dynamic_pointer_cast<ui::Control>(view)) control->setEnabled(enabled);
}

// The page's text less the words of its links, taken from the end (where a link's words follow the text
// they belong to), with the white space they leave folded.
std::string TextWithoutLinks(const ui::HTMLText& shown) {
    std::string text = shown.text;
    for (auto link = shown.links.rbegin(); link != shown.links.rend(); ++link) {
        if (link->title.empty()) continue;
        // The search runs backwards to match the reverse walk over the links: if the same words
        // also occur earlier in the text, the last occurrence is the one removed.
        const auto at = text.rfind(link->title);
        if (at == std::string::npos) continue;
        std::size_t from = at, to = at + link->title.size();
        if (to < text.size() && text[to] == ' ')
            ++to;  // the space after the words goes with them
        else
            while (from > 0 && text[from - 1] == ' ') --from;  // at the end: the space before them
        // In "Read more now" with the link "more", bytes 5 to 10 go and "Read now" stays. In "Some
        // rights apply. Learn more" the link ends the text, so the space before it goes too,
        // leaving "Some rights apply."
        text.erase(from, to - from);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    return text;
}

}  // namespace

// Reads the input once and appends to a separate string, so the ampersand of an entity just
// written is never escaped again: "<b>" becomes "&lt;b&gt;". Other bytes, those of multi-byte
// UTF-8 characters included, pass through unchanged.
std::string EscapeHtmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

int TavexAssetraSearchScreen::thumbnailSize() { return assetra::mui::IsPadIdiom() ? 145 : 85; }

// The owner must already be held by a shared pointer, since shared_from_this is called on it
// below. The standard screen comes first because the header, footer and grid frames are read from
// it.
void TavexAssetraSearchScreen::BuildSearchScreen(TavexAssetraSearchScreen& owner, bool pad) {
    BuildStandardScreen(owner, pad);
    const ui::ViewPtr root = owner.view();
    const double width = root->bounds().size.width;
    const double headerHeight = owner.headerView()->frame().size.height;
    const double footerTop = owner.footerView()->frame().origin.y;
    const double bannerHeight = 45;

    // The search row shares the header: on a pad the title keeps the left part, on a phone the row takes it.
    // It is laid out as while typing (a fresh screen has the keyboard up): the field at its loaded place,
    // the filter button to its left, Cancel to its right.
    auto title = owner.headerView()->header_title_button();
    const double filterWidth = 44, cancelWidth = pad ? 70 : 60, margin = 4;
    const double sx = pad ? 330 : margin;
    // On a phone 320 wide the field gets 320 - 4 - 60 - 10 - 4 = 242: it spans 4 to 246 and Cancel
    // 256 to 316, while the filter button sits at -50, off screen. On a pad 768 wide the field
    // spans 330 to 684, with the filter button at 276, 10 points after the title's end at 266.
    const double fieldWidth = width - margin - cancelWidth - 10 - sx;
    if (title) {
        if (pad)
            title->setFrame({10, title->frame().origin.y, sx - filterWidth - 30, title->frame().size.height});
        else
            title->setHidden(true);
    }
    const double rowY = (headerHeight - 32) / 2;
    auto filter = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
    filter->setFrame({sx - filterWidth - 10, rowY, filterWidth, 32});
    filter->setTitle("\u2261", ui::ControlStateNormal);
    auto field = std::make_shared<ui::TextField>(cg::Rect(sx, rowY, fieldWidth, 32));
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    auto cancel = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
    cancel->setFrame({sx + fieldWidth + 10, rowY, cancelWidth, 32});
    for (const ui::ViewPtr& v : {ui::ViewPtr(filter), ui::ViewPtr(field), ui::ViewPtr(cancel)})
        owner.headerView()->addSubview(v);

    // The banner and its close button sit between the header and the grid.
    auto banner = ui::WebView::make({0, headerHeight + 1, width - 40, bannerHeight});
    banner->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    banner->setBackgroundColor(cg::Color::gray(0.22));
    auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
    close->setFrame({width - 40, headerHeight + 1, 40, bannerHeight});
    close->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    close->setBackgroundColor(cg::Color::gray(0.22));
    close->setTitle("\u2715", ui::ControlStateNormal);
    root->addSubview(banner);
    root->addSubview(close);
    // The grid takes what is left between banner and footer. With a header 54 high, for instance,
    // it starts at 54 + 1 + 45 = 100.
    const double gridTop = headerHeight + 1 + bannerHeight;
    owner.gridView()->setFrame({0, gridTop, width, footerTop - gridTop});

    // The filter panel starts off screen to the left; each source puts its controls in it.
    auto panel = std::make_shared<ui::View>(cg::Rect(-265, headerHeight + 1, 265, footerTop - headerHeight - 1));
    // The panel's start x and width must agree with kFilterHiddenX, the place
    // UiFilterButtonClicked slides it back to; a wider panel would stay partly in view when
    // closed.
    panel->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    panel->setBackgroundColor(cg::Color::gray(0.2));
    root->addSubview(panel);

    // The actions hold the screen weakly: the screen owns these buttons, so a strong pointer in
    // their actions would form a cycle and keep it alive. A tap after the screen is gone does
    // nothing.
    std::weak_ptr<TavexAssetraSearchScreen> weak =
        std::static_pointer_cast<TavexAssetraSearchScreen>(owner.shared_from_this());
    auto call = [weak](void (TavexAssetraSearchScreen::*method)()) {
        return [weak, method](ui::Control&) {
            if (auto self = weak.lock()) ((*self).*method)();
        };
    };
    filter->addAction(call(&TavexAssetraSearchScreen::UiFilterButtonClicked), ui::ControlEventTouchUpInside);
    close->addAction(call(&TavexAssetraSearchScreen::UiDismissLegalTextClicked), ui::ControlEventTouchUpInside);

    owner.setUiFilter(filter);
    owner.setUiSearchField(field);
    owner.setUiSearchCancel(cancel);
    owner.setUiLegalText(banner);
    owner.setUiDismissLegalText(close);
    owner.setUiContent_area(panel);
}

// UpdateEditState computes every layout from this frame and not from the field's current one, so
// repeated starts and ends of editing don't make the row drift. With no field the frame is empty.
void TavexAssetraSearchScreen::RememberSearchBounds() {
    start_search_bounds_ = uiSearchField_ ? uiSearchField_->frame() : cg::Rect();
}

void TavexAssetraSearchScreen::LoadLegalBanner(const std::string& bannerText) {
    if (!uiLegalText_) return;
    const auto& localization = assetra::mui::Session::Acquire().GetLocalization();
    // Translations may come from downloaded language packs: they go into the page as text, never markup.
    const std::string page = ns::format(ReadBundleText(kLegalTemplate, "html"),
                                        EscapeHtmlText(localization.TranslateZString(bannerText)),
                                        EscapeHtmlText(localization.TranslateZString(kLearnMoreZString)));
    // The load comes before the label is touched, because the label's text is made from what the
    // banner shows after it.
    uiLegalText_->loadHTMLString(page);
    if (const auto& label = uiLegalText_->htmlLabel()) {
        // The banner shows its link as a button beside the text: the text leaves the link's words out, so
        // that "Learn more" is read once.
        label->setText(TextWithoutLinks(uiLegalText_->shownHTML()));
        label->setTextColor(cg::Color::gray(0.87));
        label->setFont(cg::Font::systemFont(13));
    }
}

void TavexAssetraSearchScreen::InstallLegalBanner(const std::shared_ptr<ui::WebViewDelegate>& delegate) {
    if (!uiLegalText_) return;
    uiLegalText_->setDelegate(delegate);
    uiLegalText_->setHidden(true);
    // The banner shows a fixed strip of text: nothing in it scrolls.
    uiLegalText_->setScalesPageToFit(false);
}

void TavexAssetraSearchScreen::legalWebViewFinishedLoading() {
    if (uiLegalText_) uiLegalText_->setHidden(false);
}

void TavexAssetraSearchScreen::copyright_button_clicked() { assetra::mui::Session::Acquire().LaunchUsageRightsURL(); }

// The search field and Cancel are deliberately not changed here: UpdateEditState disables the rest
// while the user types, and those two must keep working.
void TavexAssetraSearchScreen::ChangeUIIsEnabled(bool enabled, bool) {
    const double alpha = enabled ? 1.0 : kDisabledAlpha;
    ChangeFilterUIIsEnabled(enabled, alpha);
    if (gridView()) gridView()->setUserInteractionEnabled(enabled);
    SetEnabled(uiFilter_, enabled);
    SetEnabled(uiDismissLegalText_, enabled);
    if (uiLegalText_) {
        uiLegalText_->setUserInteractionEnabled(enabled);
        if (assetra::ios::IsSystem5orNewer()) uiLegalText_->setAlpha(alpha);
    }
}

// Typing puts the field at its recorded place with the filter button to its left. At rest the
// filter button takes that place and the field moves right by the button's width plus 10. With a
// recorded x of 4, width 242 and a button 44 wide, the field moves from 4 to 58 and Cancel from
// 256 to 310, mostly past the edge of a 320-point phone.
void TavexAssetraSearchScreen::UpdateEditState(bool editing) {
    ChangeUIIsEnabled(!editing, true);
    const cg::Rect s = start_search_bounds_;
    const ui::ButtonPtr filter = uiFilter_;
    const ui::ButtonPtr cancel = uiSearchCancel_;
    const std::shared_ptr<ui::TextField> field = uiSearchField_;
    const double targetAlpha = editing ? 1.0 : 0.0;
    cg::Rect fieldFrame = s, filterFrame, cancelFrame;
    if (filter) {
        const double fw = filter->frame().size.width;
        filterFrame = filter->frame();
        if (editing) {
            filterFrame.origin.x = s.origin.x - fw - 10;
        } else {
            filterFrame.origin.x = s.origin.x;
            fieldFrame.origin.x = s.origin.x + fw + 10;
        }
        if (cancel) {
            cancelFrame = cancel->frame();
            cancelFrame.origin.x = fieldFrame.origin.x + s.size.width + 10;
        }
    }
    const unsigned curve = editing ? ui::ViewAnimationOptionCurveEaseIn : ui::ViewAnimationOptionCurveEaseOut;
    const double fade = assetra::mui::AnimationSeconds(kCancelFadeSeconds);
    // The blocks capture by value, since the completion may run after this method has returned.
    // With a filter button the row slides first and Cancel fades afterwards; without one nothing
    // moves and Cancel fades in the first step.
    ui::View::animateWithDuration(
        assetra::mui::AnimationSeconds(kSlideSeconds), 0, curve,
        [=] {
            if (filter) {
                if (cancel) cancel->setFrame(cancelFrame);
                filter->setFrame(filterFrame);
                if (field) field->setFrame(fieldFrame);
            } else if (cancel) {
                cancel->setAlpha(targetAlpha);
            }
        },
        [=](bool) {
            ui::View::animateWithDuration(fade, 0, curve,
                                          [=] {
                                              if (cancel) cancel->setAlpha(targetAlpha);
                                          },
                                          nullptr);
        });
}

// The panel's position is the only record of whether it is open. The exact comparison works
// because opening assigns a literal 0, not a computed value.
bool TavexAssetraSearchScreen::FilterUIIsShown() const {
    return uiContent_area_ && uiContent_area_->frame().origin.x == 0;
}

void TavexAssetraSearchScreen::UiFilterButtonClicked() {
    if (!uiContent_area_) return;
    const bool shown = FilterUIIsShown();
    cg::Rect to = uiContent_area_->frame();
    to.origin.x = shown ? kFilterHiddenX : 0;
    const ui::ViewPtr panel = uiContent_area_;
    ui::View::animateWithDuration(assetra::mui::AnimationSeconds(kSlideSeconds), 0,
                                  shown ? ui::ViewAnimationOptionCurveEaseOut : ui::ViewAnimationOptionCurveEaseIn,
                                  [panel, to] { panel->setFrame(to); }, nullptr);
}

void TavexAssetraSearchScreen::UiDismissLegalTextClicked() {
    if (uiLegalText_) uiLegalText_->setHidden(true);
    if (uiDismissLegalText_) uiDismissLegalText_->setHidden(true);
    const auto grid = gridView();
    if (!grid) return;
    const cg::Rect f = grid->frame();
    // The bottom edge stays put while the top moves up: a grid at y 100 with height 300 becomes y
    // 55 with height 300 + 100 - 55 = 345.
    const cg::Rect to(f.origin.x, kGridTopWithoutBanner, f.size.width,
                      f.size.height + f.origin.y - kGridTopWithoutBanner);
    ui::View::animateWithDuration(assetra::mui::AnimationSeconds(kSlideSeconds), 0,
                                  ui::ViewAnimationOptionCurveEaseIn, [grid, to] { grid->setFrame(to); }, nullptr);
}

// Runs on each layout pass through viewIsLayingOut, so a rotation picks up its own metrics.
// Portrait is split by device; the last branch serves both devices in landscape, and a square view
// as well.
void TavexAssetraSearchScreen::setGridMetrics() {
    const auto grid = gridView();
    if (!grid || !view()) return;
    const cg::Size size = view()->bounds().size;
    const int t = thumbnailSize();
    TavexAssetraMuiGridViewMetrics m;
    m.variableRows = true;
    m.gridRows = 0;
    m.tileWidth = m.tileHeight = t;
    if (size.height > size.width && assetra::mui::IsPadIdiom()) {
        m.gridColumns = 2;
        m.SetHorizontalBorder(71);
        m.SetVerticalBorder(20);
        m.columnWidth = t + 71;
        m.rowHeight = t + 43;
    } else if (size.height > size.width) {
        m.gridColumns = 3;
        m.SetHorizontalBorder(16);
        m.SetVerticalBorder(12);
        // With 85-point phone tiles this gives a column width of 101 and a row height of 119.
        m.columnWidth = t + 16;
        m.rowHeight = t + 34;
    } else {
        m.gridColumns = 4;
        m.gridLeftBorder = 30;
        m.gridRightBorder = 29;
        m.SetVerticalBorder(20);
        m.columnWidth = t + 40;
        m.rowHeight = t + 43;
    }
    grid->setGridMetrics(m);
}

bool TavexAssetraSearchLegalDelegate::webViewShouldStartLoadWithRequest(const std::shared_ptr<ui::WebView>&,
                                                                        const net::URLRequest&,
                                                                        ui::WebViewNavigationType type) {
    // Other covers the banner's own page load and has to pass, or the banner would never finish
    // loading and stay hidden. A tapped link opens the usage-rights page whatever its address, and
    // returning false keeps the banner's page in place.
    if (type == ui::WebViewNavigationType::Other) return true;
    if (type == ui::WebViewNavigationType::LinkClicked) assetra::mui::Session::Acquire().LaunchUsageRightsURL();
    return false;
}

void TavexAssetraSearchLegalDelegate::webViewDidFinishLoad(const std::shared_ptr<ui::WebView>&) {
    // An empty std::function throws when called, so it is tested first; the screen it returns may
    // also be null if none is up when the load ends.
    if (!current_) return;
    if (auto screen = current_()) screen->legalWebViewFinishedLoading();
}
