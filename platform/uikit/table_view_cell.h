#pragma once
// A table row's view. The table places cells, reuses them by their reuse identifier and drives their
// selected, highlighted and editing states; what a row shows goes into the content view (or the standard
// labels and image of the cell's style).

#include <memory>
#include <string>

#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/view.h"

namespace ui {

class TableView;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

// The grip at a row's trailing edge that the user drags to move the row while the table is editing.
class TableViewCellReorderControl : public View {
public:
    explicit TableViewCellReorderControl(const cg::Rect& frame = {});
    void drawRect(const cg::Rect& rect) override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

    static constexpr cg::Float kWidth = 38;

private:
    std::shared_ptr<TableView> table() const;
};

class TableViewCell : public View {
public:
    TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    explicit TableViewCell(const cg::Rect& frame = {});

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    TableViewCellStyle style() const { return style_; }

    // Where a row's own views go; it leaves room for the editing indent, the reorder control and the
    // accessory.
    const ViewPtr& contentView() const {
        attachParts();
        return contentView_;
    }
    // The style's standard views, made on first use (Default has no detail label).
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    ViewPtr backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewPtr view);
    // Shown behind the content while the cell is selected or highlighted; a plain view of the selection
    // style's colour when none is set.
    ViewPtr selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(ViewPtr view);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    ViewPtr accessoryView() const { return accessoryView_; }
    void setAccessoryView(ViewPtr view);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);
    // Whether the cell may show a reorder control; it shows one while its table is editing and the data
    // source lets its row move.
    bool showsReorderControl() const { return showsReorderControl_; }
    void setShowsReorderControl(bool b);
    bool isShowingReorderControl() const { return reorderControl_ != nullptr; }
    const std::shared_ptr<TableViewCellReorderControl>& reorderControl() const { return reorderControl_; }
    // Set by the table from its delegate while editing.
    TableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    bool shouldIndentWhileEditing() const { return shouldIndentWhileEditing_; }
    void setShouldIndentWhileEditing(bool b);
    int indentationLevel() const { return indentationLevel_; }
    void setIndentationLevel(int level);
    cg::Float indentationWidth() const { return indentationWidth_; }
    void setIndentationWidth(cg::Float width);

    // Called before the table hands the cell out again from its reuse pool.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void didMoveToSuperview() override { attachParts(); }

    // The table's settings for the cell (not for clients).
    void applyTableState(bool editing, TableViewCellEditingStyle style, bool indent, bool canMove, bool animated);
    void setSeparator(TableViewCellSeparatorStyle style, const cg::Color& color);

    static constexpr cg::Float kEditingIndent = 32;

private:
    // Subviews join once the cell is shared (a constructor cannot hand itself out).
    void attachParts() const;
    void updateSelectionViews();
    void updateReorderControl();
    cg::Float trailingRoom() const;

    std::string reuseIdentifier_;
    TableViewCellStyle style_ = TableViewCellStyle::Default;
    ViewPtr contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    ViewPtr backgroundView_;
    ViewPtr selectedBackgroundView_;
    ViewPtr defaultSelectedBackground_;
    ViewPtr separatorView_;
    ViewPtr accessoryView_;
    ViewPtr accessoryGlyph_;
    std::shared_ptr<TableViewCellReorderControl> reorderControl_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    TableViewCellEditingStyle editingStyle_ = TableViewCellEditingStyle::None;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::None;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool showsReorderControl_ = false;
    mutable bool partsAttached_ = false;
    bool canMove_ = false;
    bool indentForEditing_ = false;
    bool shouldIndentWhileEditing_ = true;
    int indentationLevel_ = 0;
    cg::Float indentationWidth_ = 10;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

}  // namespace ui
