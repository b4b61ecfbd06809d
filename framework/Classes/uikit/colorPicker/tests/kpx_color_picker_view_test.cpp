/*
 * Covers how a picker is created through a replaceable factory, and how its anchor point relates
 * to its frame. The factory is shared static state, so the first test empties it before checking
 * the case without one.
 */
#include <gtest/gtest.h>

#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view.h"
#include "testing/framework/recording_color_picker_view.h"

namespace {

TEST(KPXColorPickerViewTest, AnEmptySlotMakesNoPickerAndAFilledOneHandsOnSideAndColour) {
    KPXColorPickerView::setFactory(nullptr);
    const auto red = KPXColorValue::colorWithRedGreenBlue(1, 0, 0);
    EXPECT_FALSE(KPXColorPickerView::hasFactory());
    EXPECT_EQ(KPXColorPickerView::createColorPickerView(true, red), nullptr);
    {
        // The scope installs a factory that makes recording pickers. When the block ends the slot
        // is empty again, which the last check relies on.
        kpx::testing::ColorPickerFactoryScope scope;
        auto picker = std::dynamic_pointer_cast<kpx::testing::RecordingColorPickerView>(
            KPXColorPickerView::createColorPickerView(true, red));
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->right);
        EXPECT_EQ(picker->color(), red);
        EXPECT_FALSE(picker->isShowing());
    }
    EXPECT_EQ(KPXColorPickerView::createColorPickerView(false, red), nullptr);
}

TEST(KPXColorPickerViewTest, TheAnchorIsTheTopLeftCornerAndMovesTheViewKeepingItsSize) {
    KPXColorPickerView picker({{10, 20}, {300, 200}});
    EXPECT_EQ(picker.anchorPoint(), (cg::Point{10, 20}));
    // Negative and fractional anchors are kept as given, with no clamping or rounding.
    picker.setAnchorPoint({-300, 44.5});
    EXPECT_EQ(picker.frame(), (cg::Rect{{-300, 44.5}, {300, 200}}));
    EXPECT_EQ(picker.anchorPoint(), (cg::Point{-300, 44.5}));
}

}  // namespace
