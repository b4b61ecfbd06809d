/*
 * Checks how a table cell arranges its parts and shows its state, without any table around it.
 * Each test builds a 320 x 44 cell, changes a property and reads the subviews or frames. Selection
 * is judged by what lies behind the content view in subview order. Frames are settled in layout,
 * so layoutIfNeeded comes before they are read.
 */
#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "platform/uikit/table_view_cell.h"

namespace {

using namespace ui;

TableViewCellPtr makeCell(TableViewCellStyle style = TableViewCellStyle::Default) {
    auto cell = std::make_shared<TableViewCell>(style, "Cell");
    cell->setFrame({0, 0, 320, 44});
    // The result is dropped; the content view is the mark that showsBehindContent measures
    // against.
    cell->contentView();
    return cell;
}

// Subviews are ordered from back to front, so a smaller position means behind. A view that is not
// in the cell gives false. The content view has to be among the subviews: otherwise its position
// is the end and every subview would count as behind.
bool showsBehindContent(const TableViewCell& cell, const ViewPtr& view) {
    auto& subs = cell.subviews();
    auto content = std::find(subs.begin(), subs.end(), cell.contentView());
    auto at = std::find(subs.begin(), subs.end(), view);
    return at != subs.end() && at < content;
}

TEST(TableViewCellTest, SelectionShowsTheSelectedBackgroundOfItsStyle) {
    struct Case {
        TableViewCellSelectionStyle style;
        bool selected, highlighted;
        bool background, labelHighlighted;
    };
    // Blue shows a background and highlights the label, Gray shows the background alone, and None
    // shows neither even with both flags set.
    const std::vector<Case> cases = {
        {TableViewCellSelectionStyle::Blue, true, false, true, true},
        {TableViewCellSelectionStyle::Blue, false, true, true, true},
        {TableViewCellSelectionStyle::Gray, true, false, true, false},
        {TableViewCellSelectionStyle::None, true, true, false, false},
        {TableViewCellSelectionStyle::Blue, false, false, false, false},
    };
    for (const auto& c : cases) {
        auto cell = makeCell();
        cell->setSelectionStyle(c.style);
        cell->textLabel()->setText("row");
        cell->setSelected(c.selected);
        // Set after the selection, so clearing the highlight must not take away the look of a
        // selected cell.
        cell->setHighlighted(c.highlighted);
        int behind = 0;
        for (auto& v : cell->subviews())
            if (v != cell->contentView() && showsBehindContent(*cell, v)) ++behind;
        // Where a background is expected there must be exactly one, so a cell that is both
        // selected and given a second background would fail.
        EXPECT_EQ(behind == 1, c.background) << int(c.style) << c.selected << c.highlighted;
        EXPECT_EQ(cell->textLabel()->isHighlighted(), c.labelHighlighted);
    }
}

TEST(TableViewCellTest, ACustomSelectedBackgroundIsUsedAndReuseClearsTheState) {
    auto cell = makeCell();
    auto custom = View::make();
    cell->setSelectedBackgroundView(custom);
    cell->setSelected(true);
    EXPECT_TRUE(showsBehindContent(*cell, custom));
    cell->prepareForReuse();
    EXPECT_FALSE(cell->isSelected());
    EXPECT_FALSE(cell->isHighlighted());
    // Reuse takes the custom background out of the cell as well as clearing the flags.
    EXPECT_EQ(custom->superview(), nullptr);
}

TEST(TableViewCellTest, StylesHaveTheirStandardViews) {
    EXPECT_EQ(makeCell(TableViewCellStyle::Default)->detailTextLabel(), nullptr);
    for (auto style : {TableViewCellStyle::Value1, TableViewCellStyle::Value2, TableViewCellStyle::Subtitle}) {
        auto cell = makeCell(style);
        auto detail = cell->detailTextLabel();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->superview(), cell->contentView());
        EXPECT_EQ(cell->textLabel()->superview(), cell->contentView());
        cell->layoutIfNeeded();
        // No text was set, so the width has to come from the cell's layout.
        EXPECT_GT(detail->frame().size.width, 0);
    }
}

TEST(TableViewCellTest, TheContentLeavesRoomForTheAccessoryButNotWhileEditing) {
    auto cell = makeCell();
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame().size.width, 290);
    auto accessory = View::make({0, 0, 50, 20});
    cell->setAccessoryView(accessory);
    cell->layoutIfNeeded();
    // The accessory takes its 50 points and 10 more stay free at the right edge: 320 - 50 - 10 =
    // 260. It is centred vertically at (44 - 20) / 2 = 12.
    EXPECT_EQ(cell->contentView()->frame().size.width, 260);
    EXPECT_EQ(accessory->frame(), (cg::Rect{260, 12, 50, 20}));
    cell->setEditing(true);
    cell->layoutIfNeeded();
    EXPECT_TRUE(accessory->isHidden());
    // With the accessory hidden, the content gets the full width back.
    EXPECT_EQ(cell->contentView()->frame().size.width, 320);
}

TEST(TableViewCellTest, IndentationMovesTheContent) {
    auto cell = makeCell();
    cell->setIndentationLevel(2);
    cell->layoutIfNeeded();
    // Two levels move the content by 20, 10 for each, and the width shrinks by the same amount so
    // the right edge stays at 320.
    EXPECT_EQ(cell->contentView()->frame(), (cg::Rect{20, 0, 300, 44}));
    cell->applyTableState(true, TableViewCellEditingStyle::Delete, true, false, false);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame().origin.x, 20 + TableViewCell::kEditingIndent);
    // Differs from the call above in the third argument alone, which decides whether
    // kEditingIndent is added to the 20 points of indentation.
    cell->applyTableState(true, TableViewCellEditingStyle::Delete, false, false, false);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame().origin.x, 20);
}

}  // namespace
