/*
 * Builds one row of a sortable list and keeps its picture, column views and selection mark in
 * place. The row stores no column positions: each layout pass asks the list where the titles begin
 * and takes the widths from its metrics, through a weak reference that may have expired. Selection
 * goes from setSelected through update to a fade, whose completion comes back to animationEnded,
 * where an unneeded mark is dropped.
 */
#include "assetkit/source/views/tavex_assetra_sortable_list_cell.h"

#include "assetkit/source/views/selection_mark_fade.h"
#include "assetkit/source/views/tavex_assetra_browser_tile.h"
#include "assetkit/source/views/tavex_assetra_mui_sortable_list_view.h"

namespace {

struct ListCellLook {
    ui::ImagePtr background = ui::Image::imageNamed("cell_tile_bg");
    ui::ImagePtr border = ui::Image::imageNamed("cell_tile_border");
    ui::ImagePtr selected = ui::Image::imageNamed("cell_tile_selected");
};

// The images are looked up by name on the first call only, and later rows share them.
const ListCellLook& listCellLook() {
    static const ListCellLook look;
    return look;
}

// A missing image counts as 0 by 0, so the frames built from it are empty and nothing reads
// through a null pointer.
cg::Size sizeOf(const ui::ImagePtr& image) { return image ? image->size() : cg::Size(); }

}  // namespace

std::shared_ptr<TavexAssetraSortableListCell> TavexAssetraSortableListCell::initWithSortableListViewReuseIdentifier(
    const std::shared_ptr<TavexAssetraMuiSortableListView>& list, const std::string& reuseIdentifier) {
    auto cell = std::make_shared<TavexAssetraSortableListCell>(list, reuseIdentifier);
    // The constructor leaves the image views null. This call has to come before setThumbnail,
    // setOverlay or a layout pass, which use them without a check.
    cell->construct();
    return cell;
}

TavexAssetraSortableListCell::TavexAssetraSortableListCell(std::weak_ptr<TavexAssetraMuiSortableListView> list,
                                                           const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier), listView_(std::move(list)) {}

void TavexAssetraSortableListCell::construct() {
    const ListCellLook& look = listCellLook();
    background_ = std::make_shared<ui::ImageView>(look.background);
    thumbnail_ = std::make_shared<ui::ImageView>(cg::Rect());
    thumbnail_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    thumbnail_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    tileBorder_ = std::make_shared<ui::ImageView>(look.border);
    tileBorder_->setOpaque(false);
    tileBorder_->setHidden(true);
    optionalOverlay_ = std::make_shared<ui::ImageView>(cg::Rect());
    optionalOverlay_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    optionalOverlay_->setContentMode(ui::ViewContentMode::ScaleToFill);
    const auto& content = contentView();
    // Later subviews lie on top: background, picture, overlay, border, and then the column views
    // as they are added.
    content->addSubview(background_);
    content->addSubview(thumbnail_);
    content->addSubview(optionalOverlay_);
    content->addSubview(tileBorder_);
    setBackgroundColor(cg::Color::clear());
    // The row shows its selection by the mark on its thumbnail, not by a highlighted row.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (auto list = listView_.lock()) columnViews_.reserve(list->headerColumnNames().size());
}

// Null once the list is gone, so callers have to check.
TavexAssetraMuiSortableListMetricsPtr TavexAssetraSortableListCell::metrics() const {
    auto list = listView_.lock();
    return list ? list->metrics() : nullptr;
}

void TavexAssetraSortableListCell::addColumnView(const ui::ViewPtr& view) {
    auto list = listView_.lock();
    // A view's index in columnViews_ is its column number, so views must be added in column order.
    // With three column names a fourth view is neither stored nor shown, and the same goes for any
    // view once the list has gone.
    if (!view || !list || columnViews_.size() >= list->headerColumnNames().size()) return;
    columnViews_.push_back(view);
    contentView()->addSubview(view);
}

void TavexAssetraSortableListCell::setThumbnail(ui::ImagePtr image) {
    thumbnail_->setImage(std::move(image));
    // The overlay covers the fitted picture, not the whole thumbnail, so a picture of another
    // shape moves it. Without an overlay image nothing depends on the picture's shape.
    if (optionalOverlay_->image()) setNeedsLayout();
}

void TavexAssetraSortableListCell::setOverlay(ui::ImagePtr image) {
    optionalOverlay_->setImage(std::move(image));
    setNeedsLayout();
}

// Reads the thumbnail's current frame, which is why layoutSubviews calls it last. Without a
// picture there is nothing to cover, and the overlay is hidden until a later call finds one.
void TavexAssetraSortableListCell::sizeOptionalOverlay() {
    const ui::ImagePtr& picture = thumbnail_->image();
    if (!picture) {
        optionalOverlay_->setHidden(true);
        return;
    }
    optionalOverlay_->setHidden(false);
    // The overlay is the thumbnail's sibling, so the picture's place is moved by the thumbnail's origin.
    cg::Rect r = TavexAssetraBrowserTile::frameForImageInImageViewAspectFit(picture, *thumbnail_);
    // With the thumbnail at (26, 9), a picture placed at (0, 13) inside it puts the overlay at
    // (26, 22) in the content view.
    r.origin.x += thumbnail_->frame().origin.x;
    r.origin.y += thumbnail_->frame().origin.y;
    optionalOverlay_->setFrame(r);
}

void TavexAssetraSortableListCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const cg::Size bg = sizeOf(background_->image()), border = sizeOf(tileBorder_->image());
    background_->setFrame({25, 8, bg.width, bg.height});
    tileBorder_->setFrame({25, 8, border.width, border.height});
    // One point inside the background's corner at (25, 8); the selection mark starts one point
    // outside it, at (24, 7).
    thumbnail_->setFrame({26, 9, 52, 52});
    auto list = listView_.lock();
    auto m = metrics();
    // Without the list or its metrics the column views keep the frames they had.
    if (list && m) {
        double previousRight = 0;
        for (std::size_t i = 0; i < columnViews_.size(); ++i) {
            const double p = list->textPositionForColumn(static_cast<std::uint32_t>(i));
            const double w = i < m->columnWidths.size() ? static_cast<long>(m->columnWidths[i]) : 0;
            // A view starts where its title text starts but ends on the column's edge, which is
            // the previous right edge plus this width. With widths 200 and 100 and titles at 139
            // and 350, the first view spans 139 to 339 and the second 350 to 439, so it is 89
            // wide.
            const double e = i == 0 ? p : previousRight;
            const cg::Rect frame(p, 0, w + e - p, m->rowHeight - 2);
            columnViews_[i]->setFrame(frame);
            previousRight = frame.maxX();
        }
    }
    sizeOptionalOverlay();
}

void TavexAssetraSortableListCell::setSelected(bool selected, bool animated) {
    // The base class goes first because update reads the new state back through isSelected().
    ui::TableViewCell::setSelected(selected, animated);
    update(!animated);
}

void TavexAssetraSortableListCell::update(bool immediate) {
    // The mark is made on the first selection and starts transparent, so the fade has something to
    // fade in from. A mark still fading out is used again, and a row that was never selected has
    // none.
    if (isSelected() && !tileSelection_) {
        const ui::ImagePtr& mark = listCellLook().selected;
        tileSelection_ = std::make_shared<ui::ImageView>(mark);
        tileSelection_->setOpaque(false);
        tileSelection_->setAlpha(0);
        const cg::Size size = sizeOf(mark);
        tileSelection_->setFrame({24, 7, size.width, size.height});
        // Directly above the thumbnail means below the overlay and the border, which were added
        // after it.
        contentView()->insertSubviewAboveSubview(tileSelection_, thumbnail_.get());
    }
    if (!tileSelection_) return;
    // The completion holds the cell weakly, so a running fade does not keep a discarded row alive.
    // shared_from_this() needs the cell to be owned by a shared pointer already.
    std::weak_ptr<TavexAssetraSortableListCell> weakCell =
        std::static_pointer_cast<TavexAssetraSortableListCell>(shared_from_this());
    assetra::mui::FadeSelectionMark(tileSelection_, isSelected(), immediate, [weakCell](bool finished) {
        if (auto cell = weakCell.lock()) cell->animationEnded(finished);
    });
}

void TavexAssetraSortableListCell::animationEnded(bool finished) {
    // A fade that was cut short, or a row selected again in the meantime, keeps its mark. Only a
    // finished fade on an unselected row removes it, and the next selection then makes a new one.
    if (!finished || isSelected() || !tileSelection_) return;
    tileSelection_->removeFromSuperview();
    tileSelection_.reset();
}
