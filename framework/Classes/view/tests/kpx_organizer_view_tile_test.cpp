/*
 * Checks a single organizer tile, first on its own and then inside an organizer during a rename.
 * The first cases make a tile directly and compare its frames with numbers worked out from the
 * thumbnail's side, 145 on the pad and 86 on the phone. The rename cases use a fixture whose
 * mediator hands out tiles that record the names offered to them, so a case can accept or refuse a
 * name and watch the edit field, the tile in edit and the deferral change together.
 */
#include "framework/Classes/view/tests/organizer_test_fixture.h"
#include "platform/graphics/context.h"
#include "platform/uikit/image.h"

namespace kpx::testing {
namespace {

// Gives a solid red image with as many pixels along each edge as side says. Pass a whole number,
// since the cast drops any fraction.
ui::ImagePtr squareImage(double side) {
    auto ctx = cg::BitmapContext::create(static_cast<std::size_t>(side), static_cast<std::size_t>(side),
                                         cg::PixelFormat::RGBAPremultiplied);
    ctx->setFillColor(cg::Color::rgb(1, 0, 0));
    ctx->fillRect({0, 0, side, side});
    return std::make_shared<ui::Image>(ctx->makeImage());
}

// Lets a case change both answers between two calls of setThumbnailImage. The mode value 2 is the
// one the tile turns into ScaleAspectFill.
struct ThumbController : RecordingOrganizerViewController {
    bool scaleSmall = true;
    std::int32_t contentMode = 2;
    std::int32_t thumbnailContentMode() override { return contentMode; }
    bool scaleSmallThumbs() override { return scaleSmall; }
};

using OrganizerTile = OrganizerTest;

TEST_F(OrganizerTile, SmallThumbnailsStayCentredUnlessScaled) {
    window = host.makeWindow();
    auto c = std::make_shared<ThumbController>();
    ui::setRootViewController(window, c);
    auto tile = KPXOrganizerViewTile::make();
    EXPECT_EQ(tile->thumbnail()->frame(), cg::Rect(0, 0, 145, 145));
    tile->setThumbnailImage(squareImage(40));
    // Without an organizer there is no controller to ask, so the content mode stays as the tile
    // was made.
    EXPECT_EQ(tile->thumbnail()->contentMode(), ui::ViewContentMode::ScaleToFill) << "no organizer: untouched";
    tile->setOrganizerView(c->organizerView());
    c->scaleSmall = false;
    tile->setThumbnailImage(squareImage(40));
    EXPECT_EQ(tile->thumbnail()->contentMode(), ui::ViewContentMode::Center);
    // The image keeps its own size in the middle of the thumbnail: (145 - 40) / 2 = 52.5 on each
    // side.
    EXPECT_EQ(tile->thumbnail()->imageRectForBounds(tile->thumbnail()->bounds()), cg::Rect(52.5, 52.5, 40, 40));
    // At 300 the image is larger than the 145 thumbnail, so the controller's mode applies even
    // with scaling of small images off.
    tile->setThumbnailImage(squareImage(300));
    EXPECT_EQ(tile->thumbnail()->contentMode(), ui::ViewContentMode::ScaleAspectFill) << "the controller's mode";
    c->scaleSmall = true;
    tile->setThumbnailImage(squareImage(40));
    EXPECT_EQ(tile->thumbnail()->contentMode(), ui::ViewContentMode::ScaleAspectFill);
}

TEST_F(OrganizerTile, BadgeMovesTheTitleAndBarsSpanTheThumbnail) {
    auto tile = KPXOrganizerViewTile::make();
    tile->setThumbnailImage(nullptr);
    const cg::Rect badge = tile->badgeSynchView()->frame();
    // The badge starts 9 below the thumbnail's bottom edge, at y = 154.
    EXPECT_EQ(badge.minY(), 145 + 9);
    const cg::Rect title = tile->tileLabel()->frame();
    EXPECT_EQ(title.minX(), 0);
    EXPECT_EQ(title.width(), 145);
    EXPECT_EQ(title.midY(), badge.midY()) << "centred on the badge's middle";
    tile->setBadgeHidden(false);
    // The title gives up on its left exactly what the badge and a gap of 12 take, so its right
    // edge stays at 145. A badge 20 wide would give a start of 32 and a width of 113.
    EXPECT_EQ(tile->tileLabel()->frame().minX(), badge.width() + 12);
    EXPECT_EQ(tile->tileLabel()->frame().width(), 145 - badge.width() - 12);
    EXPECT_EQ(tile->documentTitleEdit()->frame(), tile->tileLabel()->frame());
    tile->setBadgeHidden(true);
    EXPECT_EQ(tile->tileLabel()->frame().minX(), 0);
    // Both bars keep 10 from the thumbnail's edges: 10 + 125 = 135 across, and 125 + 10 = 135
    // down, out of 145.
    EXPECT_EQ(tile->progressView()->frame(), cg::Rect(10, 125, 125, 10));
    EXPECT_EQ(tile->indeterminateProgressView()->frame(), cg::Rect(10, 125, 125, 10));
    EXPECT_TRUE(tile->progressView()->isHidden());
    EXPECT_EQ(tile->border()->frame(), cg::Rect(-2, -2, 149, 149));
}

TEST_F(OrganizerTile, ASecondSelectAddsNoSecondFrame) {
    auto tile = KPXOrganizerViewTile::make();
    // Counted first so that the checks depend only on the one added view and not on how many a
    // tile starts with.
    const std::size_t before = tile->subviews().size();
    tile->showTileAsSelected();
    auto frame = tile->selectionFrame();
    ASSERT_TRUE(frame);
    // The frame stands out by 4 on each side: 145 + 2 * 4 = 153.
    EXPECT_EQ(frame->frame(), cg::Rect(-4, -4, 153, 153));
    tile->showTileAsSelected();
    EXPECT_EQ(tile->selectionFrame(), frame);
    EXPECT_EQ(tile->subviews().size(), before + 1);
    tile->showTileAsNormal();
    EXPECT_FALSE(tile->selectionFrame());
    EXPECT_EQ(tile->subviews().size(), before);
}

TEST_F(OrganizerTile, PhoneFramesCentreOnTheThumbnail) {
    // The idiom has to be set before the tile is made, since the tile takes its sizes from it. The
    // fixture's TearDown sets the pad again.
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    auto tile = KPXOrganizerViewTile::make();
    EXPECT_EQ(tile->thumbnail()->frame(), cg::Rect(0, 0, 86, 86));
    EXPECT_EQ(tile->editTitleButton()->frame(), cg::Rect(0, 86, 86, 30));
    // Half of the 86 thumbnail is 43. The border and the selection frame share that centre
    // although both are larger.
    EXPECT_EQ(tile->border()->center(), cg::Point(43, 43));
    tile->showTileAsSelected();
    EXPECT_EQ(tile->selectionFrame()->center(), cg::Point(43, 43));
}

// Replaces the commit step of a rename: it records each name offered and answers with accept, so
// no real rename takes place.
struct RenamingTile : KPXOrganizerViewTile {
    std::vector<std::string> offered;
    bool accept = true;
    bool commitDocumentEditTitleRenameWithNewName(const std::string& name) override {
        offered.push_back(name);
        return accept;
    }
};

class OrganizerRename : public OrganizerTest {
protected:
    void SetUp() override {
        OrganizerTest::SetUp();
        // Opened empty on purpose: had there been items, ordinary tiles would have been made
        // before the maker below was in place.
        open({1024, 768}, kpx::kUserInterfaceIdiomPad, 0);
        mediator->tileMaker = [] {
            auto t = std::make_shared<RenamingTile>();
            // make_shared only runs the constructor, so init has to be called here before the tile
            // is handed out.
            t->init();
            return t;
        };
        mediator->count = 4;
        view->notifyItemsDidChange();
        host.step(0.1);
        tile = std::dynamic_pointer_cast<RenamingTile>(tileOf(0));
        // A fatal failure in SetUp keeps the test body from running, so the cases can use tile
        // without a check.
        ASSERT_TRUE(tile);
        ASSERT_EQ(tile->labelText(), "item-0");
    }
    std::shared_ptr<RenamingTile> tile;
};

TEST_F(OrganizerRename, ReturnCommitsAndEndsTheEdit) {
    press(tile->editTitleButton());
    ASSERT_TRUE(tile->documentTitleEdit()->isFirstResponder());
    EXPECT_TRUE(tile->tileLabel()->isHidden());
    EXPECT_TRUE(view->deferUpdate());
    EXPECT_EQ(view->currentTileBeingEdited(), tile);
    // The text goes after the existing title, so "item-0" becomes "item-0X". Return then ends the
    // edit and lifts the deferral without a clock step.
    host.typeText("X");
    host.pressReturn();
    EXPECT_EQ(tile->offered, (std::vector<std::string>{"item-0X"}));
    EXPECT_FALSE(tile->documentTitleEdit()->isFirstResponder());
    EXPECT_FALSE(tile->tileLabel()->isHidden());
    EXPECT_TRUE(tile->documentTitleEdit()->isHidden());
    EXPECT_FALSE(view->deferUpdate());
    EXPECT_FALSE(view->currentTileBeingEdited());
}

TEST_F(OrganizerRename, TheGridFollowsTheKeyboardWhileEditing) {
    auto grid = view->gridView();
    press(tile->editTitleButton());
    EXPECT_FALSE(grid->isScrollEnabled());
    // During the edit the grid also covers the footer's height. It gives that back, and scrolls
    // again, once the edit is over.
    EXPECT_EQ(grid->frame().height(), 768 - view->headerBarHeight()) << "the desktop's keyboard takes no room";
    host.pressReturn();
    host.step(0.1);
    EXPECT_TRUE(grid->isScrollEnabled());
    EXPECT_EQ(grid->frame().height(), 768 - view->headerBarHeight() - view->footerBarHeight());
}

// Editing ends only when the commit returns true. After a refusal the field keeps the focus, and
// the next Return offers the name again.
TEST_F(OrganizerRename, ARefusedNameKeepsTheFieldEditing) {
    tile->accept = false;
    press(tile->editTitleButton());
    host.pressReturn();
    EXPECT_TRUE(tile->documentTitleEdit()->isFirstResponder());
    EXPECT_EQ(view->currentTileBeingEdited(), tile);
    tile->accept = true;
    host.pressReturn();
    EXPECT_FALSE(tile->documentTitleEdit()->isFirstResponder());
}

// The first touch outside the field is used up by ending the edit, so the button needs a second
// press to act.
TEST_F(OrganizerRename, ATouchElsewhereEndsTheEditAndReachesNothingElse) {
    press(tile->editTitleButton());
    ASSERT_TRUE(tile->documentTitleEdit()->isFirstResponder());
    press(view->footerNewItemButton());
    EXPECT_FALSE(tile->documentTitleEdit()->isFirstResponder());
    EXPECT_TRUE(mediator->calls.empty()) << "the touch only ended the edit";
    press(view->footerNewItemButton());
    EXPECT_EQ(mediator->calls, (std::vector<std::string>{"new"}));
}

// Two separate conditions block a rename: an active mode such as delete, and the mediator refusing
// this item. The mode is left, and half a second passes, before the second is tried, so that each
// is tested alone.
TEST_F(OrganizerRename, NoRenameInAModeOrWhenRefused) {
    view->deleteButtonClick({});
    press(tile->editTitleButton());
    EXPECT_FALSE(tile->documentTitleEdit()->isFirstResponder());
    view->cancelDeleteButtonClick({});
    host.step(0.5);
    mediator->unrenamable = {"item-0"};
    press(tile->editTitleButton());
    EXPECT_FALSE(tile->documentTitleEdit()->isFirstResponder());
}

}  // namespace
}  // namespace kpx::testing
