#pragma once
// A row of the cloud browser's list: the thumbnail and four labels (name, file type, size, creation date)
// over a thin separator line.
#include <memory>
#include <string>
#include "assetkit/source/views/tavex_assetra_sortable_list_cell.h"
#include "platform/uikit/label.h"

class TavexAssetraSVBTableViewCell : public TavexAssetraSortableListCell {
public:
    static std::shared_ptr<TavexAssetraSVBTableViewCell> initWithSortableListViewReuseIdentifier(
        const std::shared_ptr<TavexAssetraMuiSortableListView>& list, const std::string& reuseIdentifier);
    TavexAssetraSVBTableViewCell(std::weak_ptr<TavexAssetraMuiSortableListView> list, const std::string& reuseIdentifier);

    const ui::LabelPtr& name() const { return name_; }
    const ui::LabelPtr& type() const { return type_; }
    const ui::LabelPtr& size() const { return size_; }
    const ui::LabelPtr& creationDateTime() const { return creationDateTime_; }

    void setCommonBackgroundColor(const cg::Color& color);
    void setCommonTextColor(const cg::Color& color);
    void setCommonFont(const cg::Font& font);

    void drawRect(const cg::Rect& rect) override;

private:
    ui::LabelPtr name_;
    ui::LabelPtr type_;
    ui::LabelPtr size_;
    ui::LabelPtr creationDateTime_;
};
