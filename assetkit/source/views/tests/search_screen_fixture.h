/*
 * Runs a search screen in a headless window and records its filter calls and the links it opens.
 * The screen registers its two interface builders when constructed and finishes its setup in
 * viewDidLoad. The test fixture installs process-wide handlers before each test and removes them
 * afterwards; a test calls Show first, since window_ and screen_ are null until then.
 */
#pragma once
// A search screen with one filter button of its own, shown in a headless window, for the layout and the
// information-panel tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/views/tavex_assetra_browser_tile.h"
#include "assetkit/source/views/tavex_assetra_search_screen.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/application.h"
#include "platform/uikit/window.h"

namespace search_screen_testing {

inline const std::string kBannerZString = "$$$/Test/Banner=Results shown are labeled for reuse.";

class TestSearchScreen : public TavexAssetraSearchScreen {
public:
    // The screen loaded last. It is weak, so this static does not keep a screen alive from one
    // test to the next.
    inline static std::weak_ptr<TestSearchScreen> current;
    ui::ButtonPtr kindButton = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
    std::vector<std::pair<bool, double>> filterCalls;
    std::shared_ptr<TavexAssetraSearchLegalDelegate> legalDelegate;
    int count = 6;

    TestSearchScreen() : TavexAssetraSearchScreen("test_search_ipad", "test_search_iphone") {
        // The base class gets only the names; the builders are registered after its constructor
        // has run and before the view loads. The casts rely on the owner being a search screen, as
        // this class is.
        RegisterScreenInterface("test_search_ipad", [](TavexAssetraBrowserController& owner, bool pad) {
            BuildSearchScreen(static_cast<TavexAssetraSearchScreen&>(owner), pad);
        });
        RegisterScreenInterface("test_search_iphone", [](TavexAssetraBrowserController& owner, bool pad) {
            BuildSearchScreen(static_cast<TavexAssetraSearchScreen&>(owner), pad);
        });
    }
    void viewDidLoad() override {
        TavexAssetraSearchScreen::viewDidLoad();
        // Works here because Show creates the screen with make_shared; in the constructor
        // shared_from_this() would still throw.
        auto self = std::static_pointer_cast<TestSearchScreen>(shared_from_this());
        current = self;
        gridView()->setDataSource(std::weak_ptr<TavexAssetraMuiGridViewDelegate>(self));
        kindButton->setFrame({20, 20, 200, 32});
        uiContent_area()->addSubview(kindButton);
        RememberSearchBounds();
        Localize();
        setGridMetrics();
        // The screen owns this delegate, so a callback that captured the screen strongly would
        // form a cycle. It looks the screen up through `current` and gets null once the screen is
        // gone.
        legalDelegate = std::make_shared<TavexAssetraSearchLegalDelegate>([] { return current.lock(); });
        InstallLegalBanner(legalDelegate);
        ChangeUIIsEnabled(false, false);
    }
    void Localize() override { LoadLegalBanner(kBannerZString); }
    int getNumberOfTiles(TavexAssetraMuiGridView&) override { return count; }
    TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) override {
        // Cells from `count` on get no tile. The others get a new tile on each request, with the
        // cell number as identifier.
        if (cell >= count) return nullptr;
        auto tile = TavexAssetraBrowserTile::initInfoTileWithThumbnailSize(
            {double(thumbnailSize()), double(thumbnailSize())});
        tile->setIdentifier(ns::Variant(static_cast<std::int64_t>(cell)));
        return tile;
    }

protected:
    void ChangeFilterUIIsEnabled(bool enabled, double alpha) override {
        // Logs the calls in order and applies the values to the one filter control, so a test can
        // check either the log or the button.
        filterCalls.emplace_back(enabled, alpha);
        kindButton->setEnabled(enabled);
        kindButton->setAlpha(alpha);
    }
};

class SearchScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssetraChangeHandler_TranslateZString(nullptr);
        application_ = ui::Application::sharedApplication();
        // The handler captures the fixture while the application object is shared, so TearDown has
        // to clear it before the fixture goes away.
        application_->setOpenURLHandler([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        application_->setOpenURLHandler(nullptr);
        AssetraChangeHandler_TranslateZString(nullptr);
        // A test may have switched the idiom, and the setting would carry over into the next test.
        assetra::mui::SetPadIdiom(true);
    }
    void Show(cg::Size size = {768, 1004}) {
        window_ = host_.makeWindow(cg::Rect(0, 0, size.width, size.height));
        screen_ = std::make_shared<TestSearchScreen>();
        ui::setRootViewController(window_, screen_);
        // Lets the host run for a moment, so that the screen is on display before the test goes
        // on.
        host_.step(0.1);
    }
    void TapView(const ui::ViewPtr& view) {
        const cg::Rect b = view->bounds();
        // Taps the middle of the view; the null target converts the point to window coordinates.
        // For kindButton, 200 by 32 at (20, 20), the middle is (100, 16) in its own bounds and
        // (120, 36) in its parent.
        host_.tap(window_, view->convertPointToView({b.midX(), b.midY()}, nullptr));
        host_.step(0.5);
    }

    // Declared first and so destroyed last, after the window and the screen made from it.
    host::HeadlessHost host_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<TestSearchScreen> screen_;
    std::shared_ptr<ui::Application> application_;
    std::vector<std::string> opened_;
};

}  // namespace search_screen_testing
