#pragma once
// A row of a sortable list: a thumbnail on the left with an overlay over the visible picture, one view per
// column under the column titles, and a selection mark that fades in and out.

#include <memory>
#include <vector>

#include "assetkit/source/views/tavex_assetra_mui_sortable_list_metrics.h"
#include "platform/foundation/variant.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/table_view_cell.h"

class TavexAssetraMuiSortableListView;

class TavexAssetraSortableListCell : public ui::TableViewCell {
public:
    static std::shared_ptr<TavexAssetraSortableListCell> initWithSortableListViewReuseIdentifier(
        const std::shared_ptr<TavexAssetraMuiSortableListView>& list, const std::string& reuseIdentifier);
    TavexAssetraSortableListCell(std::weak_ptr<TavexAssetraMuiSortableListView> list, const std::string& reuseIdentifier);

    TavexAssetraMuiSortableListMetricsPtr metrics() const;
    ns::Variant identifier() const { return identifier_; }
    void setIdentifier(ns::Variant identifier) { identifier_ = std::move(identifier); }

    // Kept only while there are fewer column views than columns.
    void addColumnView(const ui::ViewPtr& view);
    const std::vector<ui::ViewPtr>& columnViews() const { return columnViews_; }
    void setThumbnail(ui::ImagePtr image);
    void setOverlay(ui::ImagePtr image);
    void update(bool immediate);
    void animationEnded(bool finished);
    void sizeOptionalOverlay();

    void setSelected(bool selected, bool animated) override;
    void layoutSubviews() override;

    const ui::ImageViewPtr& thumbnail() const { return thumbnail_; }
    const ui::ImageViewPtr& optionalOverlay() const { return optionalOverlay_; }
    const ui::ImageViewPtr& tileSelection() const { return tileSelection_; }

    static constexpr double kSelectionFadeDuration = 0.15;

protected:
    // Builds the row's parts; a subclass's factory calls it once the cell is held by a shared pointer.
    void construct();

private:

    std::weak_ptr<TavexAssetraMuiSortableListView> listView_;
    ui::ImageViewPtr background_;
    ui::ImageViewPtr thumbnail_;
    ui::ImageViewPtr tileBorder_;
    ui::ImageViewPtr tileSelection_;
    ui::ImageViewPtr optionalOverlay_;
    std::vector<ui::ViewPtr> columnViews_;
    ns::Variant identifier_;
};

using TavexAssetraSortableListCellPtr = std::shared_ptr<TavexAssetraSortableListCell>;
