/*
 * Tests the search screen: its usage-rights banner, sliding filter panel, search field, enabled
 * state and grid metrics. The fixture's Show() puts up a screen whose controls start disabled, so
 * tests that tap first call ChangeUIIsEnabled(). Addresses the screen opens are collected in
 * opened_, and frame changes are read after stepping the host past their animation. The last test
 * writes pictures for a person to look at and is skipped unless a folder is given.
 */
#include "assetkit/source/views/tavex_assetra_search_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "assetkit/source/views/tests/search_screen_fixture.h"
#include "platform/graphics/image.h"

namespace search_screen_testing {
namespace {

// A failed ASSERT leaves only this helper, so the calling test goes on to its next picture.
void WritePng(const cg::ImagePtr& image, const std::string& path) {
    ASSERT_TRUE(image);
    const auto data = image->pngData();
    ASSERT_TRUE(data);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data->data()), data->size());
}

const char* kUsageRights = "https://www.tavex.com/go/usagerights_zazeziroz";

TEST_F(SearchScreenTest, BannerAllowsItsOwnLoadAndTurnsLinksIntoTheUsageRightsPage) {
    Show();
    // The banner may load only its own content, which arrives as Other. A clicked link is refused
    // inside the banner and opens the usage-rights page instead; the remaining types are refused
    // and open nothing.
    const struct {
        ui::WebViewNavigationType type;
        bool allowed;
        bool opens;
    } cases[] = {{ui::WebViewNavigationType::Other, true, false},
                 {ui::WebViewNavigationType::LinkClicked, false, true},
                 {ui::WebViewNavigationType::FormSubmitted, false, false},
                 {ui::WebViewNavigationType::BackForward, false, false},
                 {ui::WebViewNavigationType::Reload, false, false},
                 {ui::WebViewNavigationType::FormResubmitted, false, false}};
    // The request points elsewhere, which shows that the opened address comes from the screen and
    // not from the link.
    const net::URLRequest request(*net::URL::URLWithString("https://elsewhere.example/page"));
    for (const auto& c : cases) {
        opened_.clear();
        EXPECT_EQ(screen_->legalDelegate->webViewShouldStartLoadWithRequest(screen_->uiLegalText(), request, c.type),
                  c.allowed)
            << static_cast<int>(c.type);
        ASSERT_EQ(opened_.size(), c.opens ? 1u : 0u) << static_cast<int>(c.type);
        // rfind() from position 0 tests for a prefix, so the opened address may carry more after
        // it.
        if (c.opens) { EXPECT_EQ(opened_[0].rfind(kUsageRights, 0), 0u) << opened_[0]; }
    }
}

TEST_F(SearchScreenTest, BannerShowsOnceLoadedAndItsLinkOpensTheUsageRightsPage) {
    Show();
    const auto banner = screen_->uiLegalText();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->shownHTML().text, "Results shown are labeled for reuse. Learn more");
    EXPECT_FALSE(banner->isHidden());
    // Show() leaves the banner without user interaction, so the link could not be tapped before
    // this call.
    screen_->ChangeUIIsEnabled(true, false);
    ASSERT_EQ(banner->linkButtons().size(), 1u);
    TapView(banner->linkButtons()[0]);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].rfind(kUsageRights, 0), 0u);
    // The tap must not replace the banner's own text.
    EXPECT_EQ(banner->shownHTML().text, "Results shown are labeled for reuse. Learn more");
}

TEST_F(SearchScreenTest, TheBannerShowsItsLinkOnce) {
    // What a person reads on the banner: its text, then its link buttons.
    auto read = [&] {
        const auto banner = screen_->uiLegalText();
        std::string words = banner->htmlLabel()->text();
        for (const auto& button : banner->linkButtons()) words += " | " + button->titleForState(ui::ControlStateNormal);
        return words;
    };
    Show();
    // The HTML text includes the link's words, but the label leaves them out because the button
    // already shows them.
    EXPECT_EQ(read(), "Results shown are labeled for reuse. | Learn more");

    // Translations that repeat the link's words, or put them first, keep the rest of the text whole.
    AssetraChangeHandler_TranslateZString([](const std::string& z) -> std::string {
        if (z == kBannerZString) return "Weiter Ergebnisse";
        if (z == TavexAssetraSearchScreen::kLearnMoreZString) return "Weiter";
        return z;
    });
    screen_->Localize();
    // The link's word is also the first word of the text. Only the copy added at the end may be
    // removed; cutting at the first match would lose the text itself.
    EXPECT_EQ(read(), "Weiter Ergebnisse | Weiter");
}

TEST_F(SearchScreenTest, TranslatedTextsGoIntoTheBannerAsText) {
    AssetraChangeHandler_TranslateZString([](const std::string& z) -> std::string {
        // Tags must appear as plain characters, and the %@ must come through unchanged.
        if (z == kBannerZString) return "<b>Bold</b> & <script>x()</script> %@";
        if (z == TavexAssetraSearchScreen::kLearnMoreZString) return "<a href=\"javascript:y()\">More</a>";
        return z;
    });
    Show();
    const auto& html = screen_->uiLegalText()->shownHTML();
    EXPECT_EQ(html.text, "<b>Bold</b> & <script>x()</script> %@ <a href=\"javascript:y()\">More</a>");
    // The anchor in the translated link text creates no link of its own; the single link keeps the
    // screen's own target.
    ASSERT_EQ(html.links.size(), 1u);
    EXPECT_EQ(html.links[0].href, "about:usage-rights");
    EXPECT_EQ(EscapeHtmlText("a<b>&\"'"), "a&lt;b&gt;&amp;&quot;&#39;");
}

TEST_F(SearchScreenTest, ClosingTheBannerGrowsTheGridUpToKeepItsBottom) {
    Show();
    screen_->gridView()->setFrame({0, 100, 320, 300});
    screen_->UiDismissLegalTextClicked();
    EXPECT_TRUE(screen_->uiLegalText()->isHidden());
    EXPECT_TRUE(screen_->uiDismissLegalText()->isHidden());
    host_.step(0.3);
    // The grid's top rises by 45, from 100 to 55, and its height grows by the same 45, so the
    // bottom stays at 400.
    EXPECT_EQ(screen_->gridView()->frame(), cg::Rect(0, 55, 320, 345));
}

TEST_F(SearchScreenTest, FilterPanelSlidesInAndOut) {
    Show();
    const auto panel = screen_->uiContent_area();
    EXPECT_FALSE(screen_->FilterUIIsShown());
    screen_->ChangeUIIsEnabled(true, false);
    panel->setFrame({0, 55, 265, 800});
    // Nothing but the frame was changed, so whether the panel is shown is read from its position.
    EXPECT_TRUE(screen_->FilterUIIsShown());
    screen_->UiFilterButtonClicked();
    host_.step(0.3);
    // Hidden means moved left by the panel's own width of 265, with y and size kept.
    EXPECT_EQ(panel->frame(), cg::Rect(-265, 55, 265, 800));
    EXPECT_FALSE(screen_->FilterUIIsShown());
    TapView(screen_->uiFilter());
    host_.step(0.3);
    EXPECT_EQ(panel->frame(), cg::Rect(0, 55, 265, 800));
}

TEST_F(SearchScreenTest, SearchFieldMakesRoomForCancelWhileTyping) {
    Show();
    screen_->uiFilter()->setFrame({50, 11, 44, 32});
    screen_->uiSearchField()->setFrame({50, 11, 200, 32});
    screen_->uiSearchCancel()->setFrame({0, 11, 70, 32});
    // The frames above were set by hand, so loading runs again to make the screen take the field's
    // frame as its resting place.
    screen_->viewDidLoad();  // the field's frame as loaded
    screen_->UpdateEditState(true);
    host_.step(0.5);
    // While typing, the filter button sits left of the field: 50 - 44 - 10 = -4. The field stays
    // at its loaded x of 50, and Cancel follows at 50 + 200 + 10 = 260.
    EXPECT_EQ(screen_->uiFilter()->frame(), cg::Rect(-4, 11, 44, 32));
    EXPECT_EQ(screen_->uiSearchField()->frame(), cg::Rect(50, 11, 200, 32));
    EXPECT_EQ(screen_->uiSearchCancel()->frame(), cg::Rect(260, 11, 70, 32));
    EXPECT_DOUBLE_EQ(screen_->uiSearchCancel()->alpha(), 1.0);
    EXPECT_FALSE(screen_->uiFilter()->isEnabled());
    screen_->UpdateEditState(false);
    host_.step(0.5);
    // At rest the filter button takes x = 50 and pushes the others right: the field to 50 + 44 +
    // 10 = 104, Cancel to 104 + 200 + 10 = 314.
    EXPECT_EQ(screen_->uiFilter()->frame(), cg::Rect(50, 11, 44, 32));
    EXPECT_EQ(screen_->uiSearchField()->frame(), cg::Rect(104, 11, 200, 32));
    EXPECT_EQ(screen_->uiSearchCancel()->frame(), cg::Rect(314, 11, 70, 32));
    EXPECT_DOUBLE_EQ(screen_->uiSearchCancel()->alpha(), 0.0);
    EXPECT_TRUE(screen_->uiFilter()->isEnabled());
}

TEST_F(SearchScreenTest, WithoutAFilterButtonCancelOnlyFades) {
    Show();
    const cg::Rect cancelFrame = screen_->uiSearchCancel()->frame();
    screen_->setUiFilter(nullptr);
    screen_->UpdateEditState(false);
    host_.step(0.5);
    EXPECT_DOUBLE_EQ(screen_->uiSearchCancel()->alpha(), 0.0);
    // With no filter button there is no shift to work out, so Cancel keeps its frame.
    EXPECT_EQ(screen_->uiSearchCancel()->frame(), cancelFrame);
}

TEST_F(SearchScreenTest, EnablingSwitchesTheSharedControlsAndTheSourceOnes) {
    Show();
    // back() on an empty vector is undefined, so the test stops here if no call was recorded.
    ASSERT_FALSE(screen_->filterCalls.empty());
    // This is the state Show() leaves behind: the source's own controls were told to go disabled
    // at 0.4 alpha.
    EXPECT_EQ(screen_->filterCalls.back(), std::make_pair(false, 0.4));
    EXPECT_FALSE(screen_->gridView()->isUserInteractionEnabled());
    EXPECT_FALSE(screen_->uiFilter()->isEnabled());
    EXPECT_FALSE(screen_->uiDismissLegalText()->isEnabled());
    EXPECT_FALSE(screen_->uiLegalText()->isUserInteractionEnabled());
    EXPECT_NEAR(screen_->uiLegalText()->alpha(), 0.4, 1e-6);
    EXPECT_NEAR(screen_->kindButton->alpha(), 0.4, 1e-6);
    screen_->ChangeUIIsEnabled(true, true);
    EXPECT_EQ(screen_->filterCalls.back(), std::make_pair(true, 1.0));
    EXPECT_TRUE(screen_->gridView()->isUserInteractionEnabled());
    EXPECT_TRUE(screen_->uiFilter()->isEnabled());
    EXPECT_TRUE(screen_->uiDismissLegalText()->isEnabled());
    EXPECT_TRUE(screen_->uiLegalText()->isUserInteractionEnabled());
    EXPECT_DOUBLE_EQ(screen_->uiLegalText()->alpha(), 1.0);
}

TEST_F(SearchScreenTest, GridMetricsFollowDeviceAndOrientation) {
    // Tile size depends on the device alone, 145 on a pad and 85 on a phone. Column count and
    // borders also depend on orientation: both devices get 4 columns and the same borders when
    // wider than high.
    const struct {
        bool pad;
        cg::Size size;
        int columns, left, right, top, bottom, tile;
        float columnWidth, rowHeight;
    } cases[] = {{true, {768, 1004}, 2, 71, 71, 20, 20, 145, 216, 188},
                 {false, {320, 460}, 3, 16, 16, 12, 12, 85, 101, 119},
                 {true, {1024, 748}, 4, 30, 29, 20, 20, 145, 185, 188},
                 {false, {480, 300}, 4, 30, 29, 20, 20, 85, 125, 128}};
    for (const auto& c : cases) {
        // The idiom is set before Show(), so the screen is built for the right device.
        assetra::mui::SetPadIdiom(c.pad);
        Show(c.size);
        screen_->view()->setFrame({0, 0, c.size.width, c.size.height});
        // Called by hand once the view has its size, because the metrics are worked out from that
        // size.
        screen_->setGridMetrics();
        const auto m = screen_->gridView()->gridMetrics();
        EXPECT_EQ(TavexAssetraSearchScreen::thumbnailSize(), c.tile);
        EXPECT_TRUE(m.variableRows);
        EXPECT_EQ(m.gridColumns, c.columns) << c.size.width;
        EXPECT_EQ(m.gridLeftBorder, c.left);
        EXPECT_EQ(m.gridRightBorder, c.right);
        EXPECT_EQ(m.gridTopBorder, c.top);
        EXPECT_EQ(m.gridBottomBorder, c.bottom);
        EXPECT_EQ(m.tileWidth, c.tile);
        EXPECT_EQ(m.tileHeight, c.tile);
        EXPECT_FLOAT_EQ(m.columnWidth, c.columnWidth);
        EXPECT_FLOAT_EQ(m.rowHeight, c.rowHeight);
    }
}

TEST_F(SearchScreenTest, ScreensRenderForAPerson) {
    if (!std::getenv("DORVO_SNAPSHOT_DIR")) GTEST_SKIP() << "set DORVO_SNAPSHOT_DIR to write the pictures";
    const std::string dir = std::getenv("DORVO_SNAPSHOT_DIR");
    for (bool pad : {true, false}) {
        assetra::mui::SetPadIdiom(pad);
        Show(pad ? cg::Size{768, 1004} : cg::Size{320, 460});
        // Without this the pictures would show the dimmed, disabled state.
        screen_->ChangeUIIsEnabled(true, false);
        host_.step(0.2);
        WritePng(host_.snapshot(window_), dir + (pad ? "/search_pad.png" : "/search_phone.png"));
        // Slides the filter panel, so each device gives two pictures, one before and one after.
        screen_->UiFilterButtonClicked();
        host_.step(0.3);
        WritePng(host_.snapshot(window_), dir + (pad ? "/search_pad_filter.png" : "/search_phone_filter.png"));
    }
}

}  // namespace
}  // namespace search_screen_testing
