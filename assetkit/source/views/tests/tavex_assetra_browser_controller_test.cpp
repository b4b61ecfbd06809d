/*
 * Exercises the shared browser screen, its header, footer, progress panel and tile grid, through a
 * small subclass that supplies numbered tiles and counts the button and layout calls passed to it.
 * Each test loads the screen as the root of a headless window, changes its state through the
 * controller or a simulated tap, and reads the resulting views. Taps reach the subclass by way of
 * the header's and footer's delegates. The footer's counter and Add button follow the grid's
 * selection once the controller's selection hooks have run.
 */
#include "assetkit/source/views/tavex_assetra_browser_controller.h"

#include <gtest/gtest.h>

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/views/tavex_assetra_browser_tile.h"
#include "platform/host/headless_host.h"
#include "platform/quartz/transition.h"
#include "platform/uikit/window.h"

namespace {

// A screen of numbered tiles that records what the base passes on.
class RecordingBrowser : public TavexAssetraBrowserController {
public:
    inline static const std::string kTile = "RecordingBrowserTile";
    int count = 12;
    int backs = 0, adds = 0, cancels = 0, layouts = 0;

    RecordingBrowser() : TavexAssetraBrowserController("recording_browser_ipad", "recording_browser_iphone") {}

    void viewDidLoad() override {
        TavexAssetraBrowserController::viewDidLoad();
        auto self = std::static_pointer_cast<RecordingBrowser>(shared_from_this());
        // The screen is its own data source. It is handed over as a weak pointer, and
        // shared_from_this needs the screen to be owned by a shared_ptr, as it is in SetUp.
        gridView()->setDataSource(std::weak_ptr<TavexAssetraMuiGridViewDelegate>(self));
        TavexAssetraMuiGridViewMetrics m;
        m.variableRows = true;
        m.gridColumns = 4;
        m.SetHorizontalBorder(20);
        m.SetVerticalBorder(20);
        m.tileWidth = m.tileHeight = 140;
        // Four columns of 180 and two borders of 20 take 760 points, which fits the 768-point
        // window.
        m.columnWidth = 180;
        m.rowHeight = 200;
        gridView()->setGridMetrics(m);
    }
    int getNumberOfTiles(TavexAssetraMuiGridView&) override { return count; }
    TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) override {
        // With a count of 12, cells 0 to 11 are filled and a higher one gets no tile.
        if (cell >= count) return nullptr;
        auto tile = std::static_pointer_cast<TavexAssetraBrowserTile>(grid.dequeueReusableTileWithIdentifier(kTile));
        if (!tile) tile = TavexAssetraBrowserTile::initWithThumbnailSize({140, 140});
        // The cell number as a 64-bit integer is the key the tests select by. It is set on a
        // reused tile too, which would otherwise keep the number of the cell it showed before.
        tile->setIdentifier(ns::Variant(static_cast<std::int64_t>(cell)));
        return tile;
    }
    void header_back_button_clicked(const ns::ObjectPtr&) override { ++backs; }
    void footer_add_button_clicked(const ns::ObjectPtr&) override { ++adds; }
    void footer_cancel_button_clicked(const ns::ObjectPtr&) override { ++cancels; }
    void viewIsLayingOut() override { ++layouts; }
};

class BrowserControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the string hook before the screen is built, so that its labels read in the
        // English text compared below.
        AssetraChangeHandler_TranslateZString(nullptr);
        window_ = host_.makeWindow(cg::Rect(0, 0, 768, 1004));
        browser_ = std::make_shared<RecordingBrowser>();
        ui::setRootViewController(window_, browser_);
        host_.step(0.1);
    }
    void tapView(const ui::ViewPtr& view) {
        const cg::Rect b = view->bounds();
        host_.tap(window_, view->convertPointToView({b.midX(), b.midY()}, nullptr));
        host_.step(0.5);
    }

    host::HeadlessHost host_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<RecordingBrowser> browser_;
};

TEST_F(BrowserControllerTest, NothingSelectedDisablesAddAndShowsZero) {
    browser_->setMultiselect(true);
    browser_->viewWillAppear(false);
    auto footer = browser_->footerView();
    EXPECT_FALSE(footer->add_button()->isEnabled());
    ASSERT_TRUE(footer->counterLabel());
    EXPECT_EQ(footer->counterLabel()->text(), "0");
    EXPECT_FALSE(footer->counterLabel()->isEnabled());
    EXPECT_TRUE(browser_->gridView()->multiSelect());
    browser_->gridView()->select(ns::Variant(std::int64_t(3)));
    // The hook is called by hand because select() is not a tap. Its argument is 0 while the
    // counter shows 1, so the count is the grid's and not the argument.
    browser_->singleTapOnTileAction(0);
    EXPECT_TRUE(footer->add_button()->isEnabled());
    EXPECT_EQ(footer->counterLabel()->text(), "1");
    EXPECT_TRUE(footer->counterLabel()->isEnabled());
    browser_->gridView()->clearTileSelectionSet();
    browser_->selectionClearedAction();
    EXPECT_FALSE(footer->add_button()->isEnabled());
    EXPECT_EQ(footer->counterLabel()->text(), "0");
}

TEST_F(BrowserControllerTest, CounterWidensForTwoDigitsAndNeverShrinksBack) {
    browser_->setMultiselect(true);
    auto footer = browser_->footerView();
    footer->updateSelectionCount(9);
    footer->layoutIfNeeded();
    const double one = footer->selectionCounter()->frame().size.width;
    footer->updateSelectionCount(10);
    footer->layoutIfNeeded();
    const double two = footer->selectionCounter()->frame().size.width;
    EXPECT_GT(two, one);
    // The two-digit width is the measured text plus 7 points; the tolerance covers floating-point
    // rounding.
    EXPECT_NEAR(two, cg::measureText("10", footer->counterLabel()->font()).width + 7, 1e-9);
    // Back to one digit, but the box keeps the width it reached for 10.
    footer->updateSelectionCount(9);
    footer->layoutIfNeeded();
    EXPECT_EQ(footer->selectionCounter()->frame().size.width, two);
    EXPECT_EQ(footer->counterLabel()->frame(), footer->selectionCounter()->bounds());
    // Leaving multiple selection removes the counter, and the footer lets go of both views.
    browser_->setMultiselect(false);
    EXPECT_FALSE(footer->selectionCounter());
    EXPECT_FALSE(footer->counterLabel());
}

TEST_F(BrowserControllerTest, CancelAndAddAreCentredAsAPair) {
    auto footer = browser_->footerView();
    footer->layoutIfNeeded();
    const cg::Rect cancel = footer->cancel_button()->frame();
    const cg::Rect add = footer->add_button()->frame();
    const double mx = footer->bounds().size.width / 2;
    // 5 points on either side of the middle leave a gap of 10: in a 768-point footer Cancel ends
    // at 379 and Add starts at 389.
    EXPECT_EQ(cancel.maxX(), mx - 5);
    EXPECT_EQ(add.origin.x, mx + 5);
    EXPECT_EQ(add.origin.y, cancel.origin.y);
    EXPECT_EQ(footer->cancel_button()->titleForState(ui::ControlStateNormal), "Cancel");
    EXPECT_EQ(footer->add_button()->titleForState(ui::ControlStateNormal), "Add");
    tapView(footer->cancel_button());
    EXPECT_EQ(browser_->cancels, 1);
    // Add is disabled while nothing is selected, so a tile has to be chosen before the tap can
    // count.
    browser_->gridView()->select(ns::Variant(std::int64_t(1)));
    browser_->singleTapOnTileAction(0);
    tapView(footer->add_button());
    EXPECT_EQ(browser_->adds, 1);
}

TEST_F(BrowserControllerTest, TitleActsAsBackOnlyBelowTheRoot) {
    auto header = browser_->headerView();
    header->UpdateWithTitleIs_root("Files", true);
    tapView(header->header_title_button());
    EXPECT_EQ(browser_->backs, 0);
    EXPECT_EQ(header->header_back_button()->alpha(), 0);

    const cg::Rect rootTitle = header->header_title_button()->frame();
    header->UpdateWithTitleIs_root("Holiday", false);
    EXPECT_EQ(header->header_back_button()->alpha(), 1);
    const cg::Rect belowTitle = header->header_title_button()->frame();
    // Below the root the title makes room for the back button: with a button 30 points wide it
    // would move right by 24.
    EXPECT_EQ(belowTitle.origin.x, rootTitle.origin.x + header->header_back_button()->frame().size.width - 6);
    // The title now works as a second back button, so backs goes to 1 here and to 2 with the
    // button itself.
    tapView(header->header_title_button());
    EXPECT_EQ(browser_->backs, 1);
    tapView(header->header_back_button());
    EXPECT_EQ(browser_->backs, 2);

    // The same level again changes only the text.
    const cg::Rect back = header->header_back_button()->frame();
    header->UpdateWithTitleIs_root("Summer", false);
    EXPECT_EQ(header->header_title_button()->frame(), belowTitle);
    EXPECT_EQ(header->header_back_button()->frame(), back);
    EXPECT_EQ(header->header_title_button()->titleForState(ui::ControlStateNormal), "Summer");

    header->UpdateWithTitleIs_root("Files", true);
    EXPECT_EQ(header->header_title_button()->frame(), rootTitle);
    EXPECT_EQ(header->header_back_button()->alpha(), 0);
}

TEST_F(BrowserControllerTest, ProgressPanelSitsAboveTheFooterAndIsMadeOnce) {
    browser_->showProgressView(true);
    // Kept in a local so that the panel outlives hideProgressView and its content view can still
    // be checked at the end.
    auto first = browser_->progressView();
    ASSERT_TRUE(first);
    browser_->showProgressView(false);
    EXPECT_EQ(browser_->progressView(), first);
    EXPECT_EQ(first->titleLabel()->text(), "Copying Files...");
    const cg::Rect panel = first->contentView()->frame();
    const cg::Size screen = browser_->view()->bounds().size;
    EXPECT_EQ(panel.origin.x, (screen.width - panel.size.width) * 0.5);
    EXPECT_EQ(panel.maxY(), screen.height - browser_->footerView()->frame().size.height - 20);  // a pad
    ASSERT_TRUE(browser_->modalView());
    const auto& top = browser_->view()->subviews();
    EXPECT_EQ(top.back(), first->contentView());
    // The modal view comes second from the top: above the rest of the screen, below the panel.
    EXPECT_EQ(top[top.size() - 2], browser_->modalView());
    browser_->updateProgressInProgressView(0.5f);
    EXPECT_EQ(first->progressBar()->progress(), 0.5f);
    browser_->hideProgressView();
    EXPECT_FALSE(browser_->progressView());
    EXPECT_FALSE(browser_->modalView());
    EXPECT_FALSE(first->contentView()->superview());
}

TEST_F(BrowserControllerTest, DoubleTapOnlyInMultipleSelection) {
    auto tile = TavexAssetraBrowserTile::initWithThumbnailSize({140, 140});
    browser_->setMultiselect(false);
    EXPECT_FALSE(browser_->shouldProcessDoubleTapGestureLocation(*tile, {}));
    browser_->setMultiselect(true);
    EXPECT_TRUE(browser_->shouldProcessDoubleTapGestureLocation(*tile, {}));
}

TEST_F(BrowserControllerTest, SlidingTransitionRevealsTheGrid) {
    browser_->transionWithSlidingAnimation(true);
    auto t = std::dynamic_pointer_cast<ca::Transition>(browser_->gridView()->layer()->animationForKey("reveal"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type, ca::kTransitionReveal);
    EXPECT_EQ(t->subtype, ca::kTransitionFromLeft);
    browser_->transionWithSlidingAnimation(false);
    // Fetched again, because the second call puts a new transition under the same key.
    t = std::dynamic_pointer_cast<ca::Transition>(browser_->gridView()->layer()->animationForKey("reveal"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->subtype, ca::kTransitionFromRight);
}

TEST_F(BrowserControllerTest, OrientationsComeFromTheSessionAndLayoutsAreTold) {
    AssetraChangeValidInterfaceOrientations(3);
    // In the UIKit mask portrait is 2 and upside down is 4, so a session value of 3 comes out as
    // 6, one bit higher.
    EXPECT_EQ(browser_->supportedInterfaceOrientations(), 6u);
    EXPECT_FALSE(browser_->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    AssetraChangeValidInterfaceOrientations(15);
    EXPECT_TRUE(browser_->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    const int before = browser_->layouts;
    browser_->view()->setNeedsLayout();
    browser_->view()->layoutIfNeeded();
    EXPECT_EQ(browser_->layouts, before + 1);
}

// A delegate that has none of the button methods is simply not told.
class SilentHeaderAndFooterDelegate : public TavexAssetraBrowserHeaderDelegate, public TavexAssetraBrowserFooterDelegate {};

TEST_F(BrowserControllerTest, DelegatesWithoutButtonMethodsAreNotTold) {
    auto silent = std::make_shared<SilentHeaderAndFooterDelegate>();
    browser_->headerView()->setHeader_delegate(silent);
    browser_->footerView()->setDelegate(silent);
    // Below the root the back button is visible, so the tap lands on a control that does report to
    // a delegate having the method.
    browser_->headerView()->UpdateWithTitleIs_root("Sub", false);
    tapView(browser_->headerView()->header_back_button());
    tapView(browser_->footerView()->cancel_button());
    EXPECT_EQ(browser_->backs + browser_->cancels, 0);
}

}  // namespace
