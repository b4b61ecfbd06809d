/*
 * Builds the views of a layer row and places them from the sizes of the checkbox and border
 * images, so the layout follows the artwork. init makes the tile and then its parts, since
 * construct must have run before setFrame or the show methods touch them. setFrame also records
 * the area that shouldProcessTapGesture tests, and a change of selection only swaps which of two
 * stacked checkbox views is hidden.
 */
#include "assetkit/source/skyvault/tavex_assetra_layer_selection_tile.h"

#include <cmath>

#include "assetkit/source/core/device_idiom.h"

namespace {

// The returned reference stays good as more images are added, because a std::map does not move its
// entries. The key is the literal's address, not its text.
const ui::ImagePtr& PadOrPhoneImage(const char* pad, const char* phone) {
    // Loaded once per process; the idiom does not change while tiles exist.
    static std::map<const char*, ui::ImagePtr> kept;
    const char* name = assetra::mui::IsPadIdiom() ? pad : phone;
    auto at = kept.find(name);
    if (at == kept.end()) at = kept.emplace(name, ui::Image::imageNamed(name)).first;
    return at->second;
}

// A missing image counts as zero by zero, so setFrame can still lay the row out.
cg::Size SizeOf(const ui::ImagePtr& image) { return image ? image->size() : cg::Size(); }

double Whole(double x) { return std::round(x); }

}  // namespace

std::shared_ptr<TavexAssetraLayerSelectionTile> TavexAssetraLayerSelectionTile::init() {
    auto tile = std::make_shared<TavexAssetraLayerSelectionTile>();
    tile->construct();
    return tile;
}

const std::string& TavexAssetraLayerSelectionTile::ReuseIdentifier() {
    static const std::string identifier = "CloudBrowserLayerTileView";
    return identifier;
}

TavexAssetraLayerSelectionTile::TavexAssetraLayerSelectionTile() : TavexAssetraMuiGridViewTile(cg::Rect()) {}

void TavexAssetraLayerSelectionTile::construct() {
    setAutoresizesSubviews(true);
    background_ = std::make_shared<ui::ImageView>(PadOrPhoneImage("transparent_grid_ipad_fp", "transparent_grid_iphone_fp"));
    thumbnail_ = std::make_shared<ui::ImageView>(ui::ImagePtr());
    thumbnail_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    thumbnail_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    tileBorder_ = std::make_shared<ui::ImageView>(PadOrPhoneImage("tile_border_ipad_fp", "tile_border_iphone_fp"));
    tileBorder_->setOpaque(false);
    checkboxNormal_ = std::make_shared<ui::ImageView>(PadOrPhoneImage("btn_checkbox_unchecked_fp", "btn_checkbox_unchecked_fp"));
    checkboxSelected_ = std::make_shared<ui::ImageView>(PadOrPhoneImage("btn_checkbox_checked_fp", "btn_checkbox_checked_fp"));
    checkboxSelected_->setHidden(true);
    tileLabel_ = std::make_shared<ui::Label>(cg::Rect());
    tileLabel_->setTextColor(cg::Color::gray(1));
    tileLabel_->setBackgroundColor(cg::Color::clear());
    tileLabel_->setFont({"HelveticaNeue-Bold", 13});
    tileLabel_->setLineBreakMode(cg::LineBreakMode::TruncateMiddle);
    // Added back to front: the checkerboard shows through the picture's clear parts, and the
    // border lies over both.
    for (const ui::ViewPtr& part : std::initializer_list<ui::ViewPtr>{background_, thumbnail_, tileBorder_, checkboxNormal_,
                                                                      checkboxSelected_, tileLabel_})
        addSubview(part);
}

void TavexAssetraLayerSelectionTile::setFrame(const cg::Rect& frame) {
    TavexAssetraMuiGridViewTile::setFrame(frame);
    const double w = frame.size.width, h = frame.size.height;
    const cg::Size check = SizeOf(checkboxNormal_->image());
    const cg::Size border = SizeOf(tileBorder_->image());
    const cg::Rect box(0, Whole((h - check.height) / 2), check.width, check.height);
    checkboxNormal_->setFrame(box);
    checkboxSelected_->setFrame(box);
    // With a 30-wide box and a 100-wide border, the picture starts at 70 and the label at 210,
    // leaving 390 for the name in a 600-wide row.
    const double x1 = Whole(check.width + 40);
    const cg::Rect picture(x1, 0, border.width, border.height);
    background_->setFrame(picture);
    thumbnail_->setFrame(picture);
    tileBorder_->setFrame(picture);
    const double x2 = Whole(check.width + 40 + border.width + 40);
    const double labelHeight = 29;
    tileLabel_->setFrame(cg::Rect(x2, Whole((h - labelHeight) / 2), Whole(w - x2), labelHeight));
    // Ends where the label starts, so the gaps beside the picture take taps too, while the name
    // does not.
    validTapArea_ = cg::Rect(0, 0, x2, border.height);
}

void TavexAssetraLayerSelectionTile::showTileAsSelected(bool) {
    checkboxSelected_->setHidden(false);
    checkboxNormal_->setHidden(true);
}

void TavexAssetraLayerSelectionTile::showTileAsNormal(bool) {
    checkboxSelected_->setHidden(true);
    checkboxNormal_->setHidden(false);
}
