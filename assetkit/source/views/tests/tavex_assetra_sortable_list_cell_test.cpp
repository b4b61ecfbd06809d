/*
 * Checks how a list cell places its overlay picture and its selection mark around the thumbnail.
 * Cells are made against a real list, then given pictures or a selected state and laid out or
 * stepped in a headless host. The mark's life depends on the way it is deselected, so both the
 * animated and the immediate path are run in turn on one cell.
 */
#include "assetkit/source/views/tavex_assetra_sortable_list_cell.h"

#include <gtest/gtest.h>

#include "assetkit/source/views/tavex_assetra_mui_sortable_list_view.h"
#include "platform/graphics/context.h"
#include "platform/host/headless_host.h"

namespace {

// Makes a blank picture; only its size matters to the layout.
ui::ImagePtr pictureOfSize(std::size_t width, std::size_t height) {
    auto pixels = cg::BitmapContext::create(width, height, cg::PixelFormat::RGBAPremultiplied);
    return std::make_shared<ui::Image>(pixels->makeImage());
}

TEST(TavexAssetraSortableListCell, OverlayLiesOverThePictureBesideTheThumbnail) {
    host::HeadlessHost host;
    auto list = TavexAssetraMuiSortableListView::make({0, 0, 600, 400});
    auto cell = TavexAssetraSortableListCell::initWithSortableListViewReuseIdentifier(list, "row");
    cell->setFrame({0, 0, 600, 70});
    cell->setOverlay(pictureOfSize(2, 2));
    cell->setThumbnail(pictureOfSize(104, 52));  // twice as wide as the 52-point thumbnail
    cell->layoutIfNeeded();
    // The 104 by 52 picture fits the 52-point square at 52 by 26, leaving (52 - 26) / 2 = 13
    // points above it, so the overlay starts at y = 22.
    EXPECT_EQ(cell->optionalOverlay()->frame(), cg::Rect(26, 9 + 13, 52, 26));
    // With no picture to lie over, the overlay hides even though its own image is still set.
    cell->setThumbnail(nullptr);
    cell->layoutIfNeeded();
    EXPECT_TRUE(cell->optionalOverlay()->isHidden());
}

TEST(TavexAssetraSortableListCell, SelectionMarkFadesAboveTheThumbnail) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 600, 100});
    auto list = TavexAssetraMuiSortableListView::make({0, 0, 600, 400});
    auto cell = TavexAssetraSortableListCell::initWithSortableListViewReuseIdentifier(list, "row");
    window->addSubview(cell);
    cell->setSelected(true, true);
    auto mark = cell->tileSelection();
    ASSERT_TRUE(mark);
    // Two points left of and above the thumbnail's corner at (26, 9).
    EXPECT_EQ(mark->frame().origin, cg::Point(24, 7));
    const auto& parts = cell->contentView()->subviews();
    const auto thumb = std::find(parts.begin(), parts.end(), cell->thumbnail());
    ASSERT_NE(thumb, parts.end());
    // Later subviews are drawn on top, so the next place in the list is directly above the
    // thumbnail.
    EXPECT_EQ(*(thumb + 1), mark);
    cell->setSelected(false, true);
    host.step(0.5);
    EXPECT_FALSE(cell->tileSelection());
    cell->setSelected(true, false);
    cell->setSelected(false, false);
    host.step(0.5);
    EXPECT_TRUE(cell->tileSelection());  // an immediate deselection keeps the mark, invisible
    EXPECT_EQ(cell->tileSelection()->alpha(), 0);
}

}  // namespace
