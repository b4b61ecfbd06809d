/*
 * Keeps a row of title buttons in step with the column names, widths and alignments, and holds the
 * current sort. setColumnNames makes the buttons, and a column's number is its index in the names,
 * the buttons, the widths and the alignments alike. A tap arrives through the registered selector
 * at onHeaderTap, which stores the new sort before it tells the delegate. Rows line up with the
 * titles through textPositionForColumn.
 */
#include "assetkit/source/views/tavex_assetra_sortable_list_header_view.h"

#include <algorithm>

#include "platform/uikit/control.h"

std::shared_ptr<TavexAssetraSortableListHeaderView> TavexAssetraSortableListHeaderView::make(const cg::Rect& frame) {
    auto header = std::make_shared<TavexAssetraSortableListHeaderView>(frame);
    // The header itself holds this handler, so a shared pointer captured here would keep the
    // header alive for good. Senders that are not header buttons are ignored.
    header->registerSelector("onHeaderTap:", [raw = header.get()](const ns::Variant& sender) {
        if (auto button = sender.objectAs<TavexAssetraSortableListHeaderButton>()) raw->onHeaderTap(*button);
    });
    return header;
}

TavexAssetraSortableListHeaderView::TavexAssetraSortableListHeaderView(const cg::Rect& frame) : ui::View(frame) {
    buttonViews_.reserve(4);
}

void TavexAssetraSortableListHeaderView::setColumnNames(std::vector<std::string> names) {
    columnNames_ = std::move(names);
    for (const auto& button : buttonViews_) button->removeFromSuperview();
    buttonViews_.clear();
    for (const auto& name : columnNames_) {
        auto button = std::make_shared<TavexAssetraSortableListHeaderButton>(cg::Rect());
        button->setTitle(name, ui::ControlStateNormal);
        button->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
        // Color and font come from the stored members, so their setters work both before and after
        // the names are set.
        button->setTitleColor(headerTextColor_, ui::ControlStateNormal);
        button->setFont(headerTextFont_);
        button->addTarget(weakSelf(), "onHeaderTap:", ui::ControlEventTouchUpInside);
        buttonViews_.push_back(button);
        addSubview(button);
    }
    setNeedsLayout();
}

void TavexAssetraSortableListHeaderView::setColumnWidths(std::vector<double> widths) {
    columnWidths_ = std::move(widths);
    setNeedsLayout();
}

void TavexAssetraSortableListHeaderView::setColumnAlignments(std::vector<int> alignments) {
    columnAlignments_ = std::move(alignments);
    setNeedsLayout();
}

void TavexAssetraSortableListHeaderView::setHeaderTextColor(const cg::Color& color) {
    headerTextColor_ = color;
    for (const auto& button : buttonViews_) button->setTitleColor(color, ui::ControlStateNormal);
    setNeedsDisplay();
}

void TavexAssetraSortableListHeaderView::setHeaderTextFont(const cg::Font& font) {
    headerTextFont_ = font;
    for (const auto& button : buttonViews_) button->setFont(font);
}

void TavexAssetraSortableListHeaderView::layoutSubviews() {
    ui::View::layoutSubviews();
    // Buttons stand edge to edge in whole points: widths of 200.6 and 100 put the first at 139 and
    // the second at 339.
    long x = static_cast<long>(kFirstColumnX);
    for (std::size_t i = 0; i < buttonViews_.size(); ++i) {
        const auto& button = buttonViews_[i];
        // A column without a given width keeps the width its button has now.
        const long width =
            i < columnWidths_.size() ? static_cast<long>(columnWidths_[i]) : static_cast<long>(button->frame().size.width);
        // A column without a given alignment keeps the one its label has; with one, 1 centers, 2
        // aligns right and other values align left.
        if (i < columnAlignments_.size()) {
            const int a = columnAlignments_[i];
            button->titleLabel()->setTextAlignment(a == 1   ? cg::TextAlignment::Center
                                                   : a == 2 ? cg::TextAlignment::Right
                                                            : cg::TextAlignment::Left);
        }
        button->setFrame({static_cast<double>(x), button->frame().origin.y, static_cast<double>(width), kButtonHeight});
        // The title's place depends on the alignment as well as the frame, so the button needs a
        // new pass even if its frame stayed the same.
        button->setNeedsLayout();
        x += width;
    }
}

float TavexAssetraSortableListHeaderView::textPositionForColumn(std::uint32_t column) {
    if (column >= buttonViews_.size()) return -1.0f;
    // Rows ask while they lay out, which may come before the header's own pass.
    layoutIfNeeded();
    const auto& button = buttonViews_[column];
    // The header's pass sets only the button's frame; the title's x comes from the button's own
    // pass, so that has to run too. A button at 339 whose title starts at 11 gives 350.
    button->layoutIfNeeded();
    return static_cast<float>(button->frame().origin.x + button->titleLabel()->frame().origin.x);
}

void TavexAssetraSortableListHeaderView::onHeaderTap(TavexAssetraSortableListHeaderButton& button) {
    const std::string title = button.titleForState(ui::ControlStateNormal);
    // The column is found by its title text, so of equal titles the first one counts.
    auto at = std::find(columnNames_.begin(), columnNames_.end(), title);
    if (at == columnNames_.end()) return;
    const auto index = static_cast<std::uint32_t>(at - columnNames_.begin());
    // A repeated tap negates the order, and a tap on another column starts ascending whatever the
    // last direction was.
    const std::int32_t order = index == sort_.columnIndex ? -sort_.order : ColumnSort::kAscending;
    setSort({index, order});
    // Holds the header through the callback, in case the delegate lets go of the last other
    // reference to it.
    auto keep = std::static_pointer_cast<TavexAssetraSortableListHeaderView>(shared_from_this());
    if (auto d = delegate_.lock()) d->tableHeaderShouldSortBy(*this, sort_);
}

void TavexAssetraSortableListHeaderView::setSort(ColumnSort sort) {
    // A column out of range changes neither the stored sort nor the arrows. kNoColumn passes, and
    // removes the arrow of the old column.
    if (sort.columnIndex != ColumnSort::kNoColumn && sort.columnIndex >= columnNames_.size()) return;
    if (sort_.columnIndex != ColumnSort::kNoColumn && sort_.columnIndex != sort.columnIndex &&
        sort_.columnIndex < buttonViews_.size())
        buttonViews_[sort_.columnIndex]->setSortOrder(0);
    sort_ = sort;
    if (sort.columnIndex != ColumnSort::kNoColumn && sort.columnIndex < buttonViews_.size())
        buttonViews_[sort.columnIndex]->setSortOrder(sort.order);
}
