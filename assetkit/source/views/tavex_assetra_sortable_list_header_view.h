#pragma once
// The header row of a sortable list: one title button per column, from x 139 on (the rows' thumbnails lie to
// its left). A tap on a title sorts by that column, flipping the direction on a repeated tap.

#include <memory>
#include <string>
#include <vector>

#include "assetkit/source/views/column_sort.h"
#include "assetkit/source/views/tavex_assetra_sortable_list_header_button.h"
#include "platform/uikit/view.h"

class TavexAssetraSortableListHeaderView;

class TavexAssetraSortableListHeaderViewDelegate {
public:
    virtual ~TavexAssetraSortableListHeaderViewDelegate() = default;
    virtual void tableHeaderShouldSortBy(TavexAssetraSortableListHeaderView& header, ColumnSort sort) = 0;
};

class TavexAssetraSortableListHeaderView : public ui::View {
public:
    static constexpr double kFirstColumnX = 139;
    static constexpr double kButtonHeight = 40;

    static std::shared_ptr<TavexAssetraSortableListHeaderView> make(const cg::Rect& frame);
    explicit TavexAssetraSortableListHeaderView(const cg::Rect& frame);

    void setDelegate(std::weak_ptr<TavexAssetraSortableListHeaderViewDelegate> d) { delegate_ = std::move(d); }

    void setColumnNames(std::vector<std::string> names);
    const std::vector<std::string>& columnNames() const { return columnNames_; }
    void setColumnWidths(std::vector<double> widths);
    void setColumnAlignments(std::vector<int> alignments);
    void setHeaderTextColor(const cg::Color& color);
    const cg::Color& headerTextColor() const { return headerTextColor_; }
    void setHeaderTextFont(const cg::Font& font);
    const cg::Font& headerTextFont() const { return headerTextFont_; }

    // Only no column or an existing column is accepted.
    void setSort(ColumnSort sort);
    ColumnSort sort() const { return sort_; }
    // Where the title text of a column begins; -1 past the last column.
    float textPositionForColumn(std::uint32_t column);
    void onHeaderTap(TavexAssetraSortableListHeaderButton& button);

    const std::vector<std::shared_ptr<TavexAssetraSortableListHeaderButton>>& buttonViews() const { return buttonViews_; }
    void layoutSubviews() override;

private:
    std::vector<double> columnWidths_;
    std::vector<int> columnAlignments_;
    std::vector<std::shared_ptr<TavexAssetraSortableListHeaderButton>> buttonViews_;
    std::weak_ptr<TavexAssetraSortableListHeaderViewDelegate> delegate_;
    std::vector<std::string> columnNames_;
    cg::Color headerTextColor_ = cg::Color::gray(1);
    cg::Font headerTextFont_ = {"HelveticaNeue-Bold", 14};
    ColumnSort sort_;
};
