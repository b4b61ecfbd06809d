/*
 * Builds a table row out of a content view, a separator, optional labels, image, backgrounds and
 * accessories, and a drag handle shown while editing. The subviews join the cell only once a
 * shared_ptr owns it, so several setters and layoutSubviews first go through attachParts. Setters
 * store state and ask for layout, and layoutSubviews then works out the frames from that state.
 * Selection and highlight share one routine that swaps the background behind the content. The drag
 * handle keeps no drag state of its own: it finds the table among its superviews and passes the
 * touches on in the table's coordinates.
 */
#include "platform/uikit/table_view_cell.h"

#include <algorithm>

#include "platform/uikit/table_view.h"

namespace ui {

namespace {

constexpr cg::Float kLabelMargin = 10;
constexpr cg::Float kAccessoryGlyphWidth = 20;

// Any style but Gray gets the blue. None does not get here, because updateSelectionViews asks for
// a colour only while a selection is to be shown.
cg::Color selectionColor(TableViewCellSelectionStyle style) {
    return style == TableViewCellSelectionStyle::Gray ? cg::Color::gray(0.85) : cg::Color::rgb(0.02, 0.55, 0.96);
}

// The standard accessory marks, drawn rather than taken from images.
class AccessoryGlyph : public View {
public:
    AccessoryGlyph(TableViewCellAccessoryType type) : View({0, 0, kAccessoryGlyphWidth, 20}), type_(type) {
        setOpaque(false);
        setUserInteractionEnabled(false);
    }
    void drawRect(const cg::Rect&) override {
        cg::Context* ctx = currentContext();
        if (!ctx) return;
        cg::Rect b = bounds();
        cg::Path path;
        double cx = b.midX(), cy = b.midY();
        // Any type other than Checkmark gets the chevron; None never arrives, since
        // setAccessoryType makes no glyph for it. In the 20 by 20 frame the chevron runs (7,4),
        // (13,10), (7,16).
        if (type_ == TableViewCellAccessoryType::Checkmark) {
            path.moveToPoint({cx - 6, cy});
            path.addLineToPoint({cx - 2, cy + 5});
            path.addLineToPoint({cx + 6, cy - 6});
            ctx->setStrokeColor(cg::Color::rgb(0.2, 0.31, 0.52));
        } else {
            path.moveToPoint({cx - 3, cy - 6});
            path.addLineToPoint({cx + 3, cy});
            path.addLineToPoint({cx - 3, cy + 6});
            ctx->setStrokeColor(cg::Color::gray(0.5));
        }
        ctx->setLineWidth(2.5);
        ctx->addPath(path);
        ctx->strokePath();
    }

private:
    TableViewCellAccessoryType type_;
};

}  // namespace

TableViewCellReorderControl::TableViewCellReorderControl(const cg::Rect& frame) : View(frame) { setOpaque(false); }

void TableViewCellReorderControl::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    cg::Rect b = bounds();
    ctx->setFillColor(cg::Color::gray(0.6));
    // Three bars 18 wide and 2 high, 5 apart, centred on the middle one. With a height of 43 the
    // middle is 21.5 and the tops lie at 15.5, 20.5 and 25.5.
    for (int i = -1; i <= 1; ++i) ctx->fillRect({b.midX() - 9, b.midY() + i * 5 - 1, 18, 2});
}

// Walks up the superviews instead of keeping a pointer, so it gives null while the cell is in no
// table, and the touch handlers then do nothing.
std::shared_ptr<TableView> TableViewCellReorderControl::table() const {
    for (auto v = superview(); v; v = v->superview())
        if (auto t = std::dynamic_pointer_cast<TableView>(v)) return t;
    return nullptr;
}

void TableViewCellReorderControl::touchesBegan(const TouchSet& touches, Event*) {
    // The control has to be a direct subview of the cell, as updateReorderControl makes it; with a
    // view in between, this cast would fail and no drag would start.
    auto cell = std::dynamic_pointer_cast<TableViewCell>(superview());
    if (auto t = table(); t && cell && !touches.empty()) t->beginReorderingCell(cell, touches.front()->locationInView(t.get()));
}

void TableViewCellReorderControl::touchesMoved(const TouchSet& touches, Event*) {
    if (auto t = table(); t && !touches.empty()) t->continueReordering(touches.front()->locationInView(t.get()));
}

void TableViewCellReorderControl::touchesEnded(const TouchSet&, Event*) {
    if (auto t = table()) t->endReordering(true);
}

// A cancelled touch ends the drag too, but with commit false, so the table does not stay in its
// reordering state.
void TableViewCellReorderControl::touchesCancelled(const TouchSet&, Event*) {
    if (auto t = table()) t->endReordering(false);
}

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View({0, 0, 320, 44}), reuseIdentifier_(std::move(reuseIdentifier)), style_(style) {
    // Made here though not yet attached, so that labels and images can be added to it before the
    // cell is in use.
    contentView_ = View::make({0, 0, 320, 44});
    contentView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    separatorView_ = View::make();
    separatorView_->setUserInteractionEnabled(false);
    // Stays hidden until setSeparator picks a style that has a line.
    separatorView_->setHidden(true);
    setBackgroundColor(cg::Color::gray(1));
}

TableViewCell::TableViewCell(const cg::Rect& frame) : TableViewCell(TableViewCellStyle::Default, {}) {
    setFrame(frame);
}

// Puts the content view and separator into the cell, once. Inside the constructor weak_from_this
// is still expired, so the work waits for a later call; layoutSubviews is the last resort for a
// cell whose setters did not trigger it.
void TableViewCell::attachParts() const {
    if (partsAttached_ || weak_from_this().expired()) return;
    // Set before the insertions so that a nested call returns at once, and because
    // updateSelectionViews inserts a background only when this is true. That call also brings in a
    // selection set before the parts were attached.
    partsAttached_ = true;
    auto* self = const_cast<TableViewCell*>(this);
    self->insertSubviewAtIndex(contentView_, 0);
    self->addSubview(separatorView_);
    self->updateSelectionViews();
}

// Created on first use, so a cell that shows no text carries no label; layoutSubviews skips labels
// that do not exist.
std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setFont(cg::Font::boldSystemFont(style_ == TableViewCellStyle::Value2 ? 12 : 18));
        // Without a background of its own, the label lets the selection behind the content show
        // through.
        textLabel_->setBackgroundColor(std::nullopt);
        textLabel_->setHighlightedTextColor(cg::Color::gray(1));
        if (style_ == TableViewCellStyle::Value2) {
            textLabel_->setTextAlignment(cg::TextAlignment::Right);
            textLabel_->setTextColor(cg::Color::rgb(0.32, 0.4, 0.57));
        }
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // The Default style has no second label, so callers must be ready for null.
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setFont(style_ == TableViewCellStyle::Value2 ? cg::Font::boldSystemFont(15)
                                                                     : cg::Font::systemFont(14));
        detailTextLabel_->setBackgroundColor(std::nullopt);
        detailTextLabel_->setHighlightedTextColor(cg::Color::gray(1));
        if (style_ == TableViewCellStyle::Value1) {
            detailTextLabel_->setTextAlignment(cg::TextAlignment::Right);
            detailTextLabel_->setTextColor(cg::Color::rgb(0.22, 0.33, 0.53));
        } else if (style_ == TableViewCellStyle::Subtitle) {
            detailTextLabel_->setTextColor(cg::Color::gray(0.5));
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        // Goes to the bottom of the content view, so labels made earlier stay above it.
        contentView_->insertSubviewAtIndex(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setBackgroundView(ViewPtr view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // The content view must be in place first: attachParts inserts it at index 0 as well, and
        // run afterwards it would put the content underneath this background.
        attachParts();
        insertSubviewAtIndex(backgroundView_, 0);
    }
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(ViewPtr view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    updateSelectionViews();
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    updateSelectionViews();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    // A glyph's type is fixed when it is built, so each change drops the old one and makes
    // another.
    if (accessoryGlyph_) accessoryGlyph_->removeFromSuperview();
    accessoryGlyph_.reset();
    if (type != TableViewCellAccessoryType::None) {
        accessoryGlyph_ = std::make_shared<AccessoryGlyph>(type);
        attachParts();
        addSubview(accessoryGlyph_);
    }
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(ViewPtr view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) {
        attachParts();
        addSubview(accessoryView_);
    }
    setNeedsLayout();
}

// Selected and highlighted are kept apart: either alone shows the selection background, and ending
// one leaves it up while the other still holds.
void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    updateSelectionViews();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    updateSelectionViews();
}

// Brings the selection background and label colours in line with the current flags. Callers change
// their field first and then call this; repeated calls do no harm.
void TableViewCell::updateSelectionViews() {
    bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    ViewPtr shown = selectedBackgroundView_;
    // A custom view takes precedence. The default one is made only when something must show; with
    // no custom view and nothing to show, shown stays null and the next check takes the default
    // away.
    if (!shown && show) {
        if (!defaultSelectedBackground_) defaultSelectedBackground_ = View::make();
        defaultSelectedBackground_->setBackgroundColor(selectionColor(selectionStyle_));
        shown = defaultSelectedBackground_;
    }
    if (defaultSelectedBackground_ && defaultSelectedBackground_ != shown) defaultSelectedBackground_->removeFromSuperview();
    if (partsAttached_ && shown) {
        // Inserted right below the content, which also keeps it above backgroundView_ at the
        // bottom. The superview test avoids inserting it again, and the frame is set at once
        // instead of waiting for a layout pass.
        if (show && shown->superview().get() != this) {
            insertSubviewBelowSubview(shown, contentView_.get());
            shown->setFrame(bounds());
        } else if (!show) {
            shown->removeFromSuperview();
        }
    }
    // Labels turn to their highlighted colours over the blue selection, as on the platform.
    bool labelsHighlighted = show && selectionStyle_ == TableViewCellSelectionStyle::Blue;
    if (textLabel_) textLabel_->setHighlighted(labelsHighlighted);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(labelsHighlighted);
}

void TableViewCell::setEditing(bool editing, bool animated) {
    if (editing_ == editing) return;
    editing_ = editing;
    // Comes before the animated layout, so that a new control already has its starting place when
    // the animation moves it.
    updateReorderControl();
    setNeedsLayout();
    if (animated) animateWithDuration(0.3, [this] { layoutIfNeeded(); });
}

void TableViewCell::setShowsReorderControl(bool b) {
    showsReorderControl_ = b;
    updateReorderControl();
    setNeedsLayout();
}

void TableViewCell::setShouldIndentWhileEditing(bool b) {
    shouldIndentWhileEditing_ = b;
    setNeedsLayout();
}

void TableViewCell::setIndentationLevel(int level) {
    indentationLevel_ = level;
    setNeedsLayout();
}

void TableViewCell::setIndentationWidth(cg::Float width) {
    indentationWidth_ = width;
    setNeedsLayout();
}

// Takes the table's whole editing state for the row in one call. The fields are filled before
// setEditing runs, because the reorder control depends on canMove_ and the layout on
// indentForEditing_.
void TableViewCell::applyTableState(bool editing, TableViewCellEditingStyle style, bool indent, bool canMove,
                                    bool animated) {
    editingStyle_ = editing ? style : TableViewCellEditingStyle::None;
    // A row that is editable but has style None keeps its content where it was, even when
    // indenting is asked for.
    indentForEditing_ = editing && indent && style != TableViewCellEditingStyle::None;
    canMove_ = canMove;
    bool changed = editing_ != editing;
    editing_ = !editing;  // let setEditing see the change
    if (changed) {
        setEditing(editing, animated);
    } else {
        // With the mode unchanged setEditing would return early, so the flag is put back and the
        // updates are made here; canMove_ or the indent may still differ from last time.
        editing_ = editing;
        updateReorderControl();
        setNeedsLayout();
    }
}

void TableViewCell::updateReorderControl() {
    bool want = editing_ && showsReorderControl_ && canMove_;
    if (want && !reorderControl_) {
        // Starts just beyond the right edge, at x 320 in a cell 320 wide, so an animated layout
        // slides it in by its own width.
        reorderControl_ = std::make_shared<TableViewCellReorderControl>(
            cg::Rect{bounds().size.width, 0, TableViewCellReorderControl::kWidth, bounds().size.height});
        attachParts();
        addSubview(reorderControl_);
    } else if (!want && reorderControl_) {
        reorderControl_->removeFromSuperview();
        // The pointer must be cleared as well as the view removed, since trailingRoom reserves
        // space for as long as it is set.
        reorderControl_.reset();
    }
}

void TableViewCell::setSeparator(TableViewCellSeparatorStyle style, const cg::Color& color) {
    separatorStyle_ = style;
    separatorView_->setBackgroundColor(color);
    separatorView_->setHidden(style == TableViewCellSeparatorStyle::None);
    setNeedsLayout();
}

// Clears only highlight and selection. Texts, image, accessories and indentation stay as the last
// row left them, so whoever fills a reused cell must set or clear them.
void TableViewCell::prepareForReuse() {
    setHighlighted(false, false);
    setSelected(false, false);
}

// The width kept free to the right of the content. The order matters: the reorder control wins,
// editing otherwise hides accessories and needs nothing, and an accessory view beats the glyph. A
// glyph takes 20 + 10 = 30, so the content ends exactly where the glyph begins.
cg::Float TableViewCell::trailingRoom() const {
    if (reorderControl_) return TableViewCellReorderControl::kWidth;
    if (editing_) return 0;
    if (accessoryView_) return accessoryView_->frame().size.width + kLabelMargin;
    if (accessoryGlyph_) return kAccessoryGlyphWidth + kLabelMargin;
    return 0;
}

void TableViewCell::layoutSubviews() {
    attachParts();
    cg::Rect b = bounds();
    cg::Float separator = separatorStyle_ == TableViewCellSeparatorStyle::None ? 0 : 1;
    cg::Float left = indentationLevel_ * indentationWidth_ + (indentForEditing_ ? kEditingIndent : 0);
    cg::Float right = trailingRoom();
    // A cell of 320 by 44 with a separator, a glyph and no indentation gets content of 290 by 43.
    // The clamps keep a narrow cell from getting a negative size.
    contentView_->setFrame({left, 0, std::max<cg::Float>(0, b.size.width - left - right),
                            std::max<cg::Float>(0, b.size.height - separator)});
    separatorView_->setFrame({0, b.size.height - separator, b.size.width, separator});
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
    if (defaultSelectedBackground_) defaultSelectedBackground_->setFrame(b);
    if (reorderControl_)
        reorderControl_->setFrame({b.size.width - TableViewCellReorderControl::kWidth, 0,
                                   TableViewCellReorderControl::kWidth, b.size.height - separator});
    bool accessoryShows = !editing_;
    cg::Float h = b.size.height - separator;
    if (accessoryView_) {
        cg::Size s = accessoryView_->frame().size;
        accessoryView_->setHidden(!accessoryShows);
        accessoryView_->setFrame({b.size.width - kLabelMargin - s.width, (h - s.height) / 2, s.width, s.height});
    }
    if (accessoryGlyph_) {
        // When both kinds of accessory are set, the custom view shows and the glyph stays hidden.
        accessoryGlyph_->setHidden(!accessoryShows || accessoryView_ != nullptr);
        accessoryGlyph_->setFrame({b.size.width - kLabelMargin - kAccessoryGlyphWidth, (h - 20) / 2,
                                   kAccessoryGlyphWidth, 20});
    }

    // The style's standard views within the content.
    cg::Rect c = contentView_->bounds();
    cg::Float x = kLabelMargin;
    if (imageView_ && imageView_->image()) {
        cg::Size s = imageView_->image()->size();
        imageView_->setFrame({x, (c.size.height - s.height) / 2, s.width, s.height});
        // An image 30 wide moves the text start from 10 to 50; without an image the text begins at
        // the margin.
        x += s.width + kLabelMargin;
    }
    cg::Float w = std::max<cg::Float>(0, c.size.width - x - kLabelMargin);
    switch (style_) {
    case TableViewCellStyle::Default:
        if (textLabel_) textLabel_->setFrame({x, 0, w, c.size.height});
        break;
    case TableViewCellStyle::Subtitle:
        if (textLabel_) textLabel_->setFrame({x, 2, w, c.size.height * 0.55});
        if (detailTextLabel_) detailTextLabel_->setFrame({x, c.size.height * 0.55, w, c.size.height * 0.4});
        break;
    case TableViewCellStyle::Value1:
        // Splits the width 60 to 40. In content 290 wide without an image, w is 270, so the title
        // gets 162 and the detail starts at 172 with 108.
        if (textLabel_) textLabel_->setFrame({x, 0, w * 0.6, c.size.height});
        if (detailTextLabel_) detailTextLabel_->setFrame({x + w * 0.6, 0, w * 0.4, c.size.height});
        break;
    case TableViewCellStyle::Value2:
        if (textLabel_) textLabel_->setFrame({x, 0, 67, c.size.height});
        // The title column is a fixed 67 and the detail starts 73 in, leaving a gap of 6; with w
        // at 270 the detail is 197 wide.
        if (detailTextLabel_) detailTextLabel_->setFrame({x + 73, 0, std::max<cg::Float>(0, w - 73), c.size.height});
        break;
    }
}

}  // namespace ui
