#pragma once
// The list's table: it tells its delegate each time the first visible row changes, and again after a
// reload.

#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/table_view.h"

class TavexAssetraMuiTableView;

class TavexAssetraMuiTableViewDelegate {
public:
    virtual ~TavexAssetraMuiTableViewDelegate() = default;
    virtual void tableViewDidChangeVisibleCells(TavexAssetraMuiTableView& table,
                                                const std::vector<ui::IndexPath>& visible) = 0;
};

class TavexAssetraMuiTableView : public ui::TableView {
public:
    using ui::TableView::TableView;

    void setMuiDelegate(std::weak_ptr<TavexAssetraMuiTableViewDelegate> d) { muiDelegate_ = std::move(d); }
    const std::optional<ui::IndexPath>& previousStartOfVisibleRows() const { return previousStart_; }

    void reloadData();
    void layoutSubviews() override;

private:
    std::weak_ptr<TavexAssetraMuiTableViewDelegate> muiDelegate_;
    std::optional<ui::IndexPath> previousStart_;
};
