/*
 * Builds a grid tile out of stacked image views and a caption, then keeps its overlay and
 * selection mark in step with its state. The factories first create the object and then run
 * construct, which adds the parts and, on request, the tappable info badge. A new picture or
 * overlay asks for a layout pass, and that pass fits the overlay to the visible picture. Selecting
 * or deselecting flips one flag and calls Update, which makes the mark when needed and fades it;
 * AnimationEnded drops the mark once it has faded out.
 */
#include "assetkit/source/views/tavex_assetra_browser_tile.h"

#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/views/selection_mark_fade.h"
#include "platform/uikit/control.h"
#include "platform/uikit/gesture_recognizers.h"

namespace {

// The pictures and the caption font every tile of one idiom shares.
struct BrowserTileLook {
    ui::ImagePtr background;
    ui::ImagePtr border;
    ui::ImagePtr selected;
    cg::Font font;
};

// Both statics are filled on the first call and kept for the life of the process, so the images
// are looked up once. Pad must stay above look, whose initializer reads it.
const BrowserTileLook& browserTileLook() {
    static const bool pad = assetra::mui::IsPadIdiom();
    static const BrowserTileLook look = pad ? BrowserTileLook{ui::Image::imageNamed("tile_background_ipad_fp"),
                                                              ui::Image::imageNamed("tile_border_ipad_fp"),
                                                              ui::Image::imageNamed("tile_selected_ipad_fp"),
                                                              {"HelveticaNeue-Bold", 13}}
                                            : BrowserTileLook{ui::Image::imageNamed("tile_background_iphone_fp"),
                                                              ui::Image::imageNamed("tile_border_iphone_fp"),
                                                              ui::Image::imageNamed("tile_selected_iphone_fp"),
                                                              {"HelveticaNeue-Bold", 10.5}};
    return look;
}

bool browserTileIsPad() {
    static const bool pad = assetra::mui::IsPadIdiom();
    return pad;
}

// A missing image leaves the tile laid out from the thumbnail size instead of collapsing to
// nothing.
cg::Size imageSizeOr(const ui::ImagePtr& image, cg::Size fallback) { return image ? image->size() : fallback; }

}  // namespace

std::shared_ptr<TavexAssetraBrowserTile> TavexAssetraBrowserTile::initWithThumbnailSize(cg::Size size) {
    return initWithThumbnailSizeAddInfo(size, false);
}

std::shared_ptr<TavexAssetraBrowserTile> TavexAssetraBrowserTile::initInfoTileWithThumbnailSize(cg::Size size) {
    return initWithThumbnailSizeAddInfo(size, true);
}

// The work sits in construct and not in the constructor because it calls shared_from_this, which
// works only once a shared_ptr owns the tile.
std::shared_ptr<TavexAssetraBrowserTile> TavexAssetraBrowserTile::initWithThumbnailSizeAddInfo(cg::Size size,
                                                                                              bool addInfo) {
    auto tile = std::make_shared<TavexAssetraBrowserTile>();
    tile->construct(size, addInfo);
    return tile;
}

TavexAssetraBrowserTile::TavexAssetraBrowserTile() : TavexAssetraMuiGridViewTile(cg::Rect()) {}

// The size is that of the picture alone. The border reaches 2 points beyond it and the caption
// lies wholly below it.
void TavexAssetraBrowserTile::construct(cg::Size size, bool addInfo) {
    const BrowserTileLook& look = browserTileLook();
    const bool pad = browserTileIsPad();
    setAutoresizesSubviews(true);

    background_ = std::make_shared<ui::ImageView>(look.background);
    thumbnail_ = std::make_shared<ui::ImageView>(cg::Rect());
    // This view and the tile both start with empty frames; the flexible width and height let the
    // picture grow with the tile when the tile gets its real frame.
    thumbnail_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    thumbnail_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    optionalOverlay_ = std::make_shared<ui::ImageView>(cg::Rect());
    optionalOverlay_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // Filling without regard to proportions is right here, since sizeOptionalOverlay gives this
    // view exactly the visible picture's rectangle.
    optionalOverlay_->setContentMode(ui::ViewContentMode::ScaleToFill);
    tileBorder_ = std::make_shared<ui::ImageView>(look.border);
    tileBorder_->setOpaque(false);
    tileLabel_ = std::make_shared<ui::Label>(cg::Rect());
    tileLabel_->setTextColor(cg::Color::gray(1));
    tileLabel_->setBackgroundColor(cg::Color::clear());
    tileLabel_->setFont(look.font);
    tileLabel_->setLineBreakMode(cg::LineBreakMode::TruncateMiddle);

    // The order of adding is the drawing order: the border must come after the picture and the
    // overlay to lie on top of them.
    addSubview(background_);
    addSubview(thumbnail_);
    addSubview(optionalOverlay_);
    addSubview(tileBorder_);
    addSubview(tileLabel_);

    // Without border art a 145 by 145 picture gets 149 by 149, which from an origin of -2 leaves 2
    // points on each side.
    const cg::Size borderSize = imageSizeOr(look.border, {size.width + 4, size.height + 4});
    background_->setFrame({-2, -2, borderSize.width, borderSize.height});
    tileBorder_->setFrame({-2, -2, borderSize.width, borderSize.height});

    double inset = 0;
    if (addInfo) {
        auto self = std::static_pointer_cast<TavexAssetraBrowserTile>(shared_from_this());
        registerSelector("InfoBadgeClick:", [this] { InfoBadgeClick(); });
        const ui::ImagePtr badgeImage = ui::Image::imageNamed("Info_fp");
        const cg::Size badgeSize = imageSizeOr(badgeImage, {0, 0});
        infoBadge_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        infoBadge_->setImage(badgeImage, ui::ControlStateNormal);
        // The button is 4 points larger than its image on every side to give a wider tap target.
        // For a 145-point picture on a pad its top is 145 + 11 - 4 = 152, and the image itself
        // appears from 156.
        infoBadge_->setFrame({-4, size.height + (pad ? 11 : 6) - 4, badgeSize.width + 8, badgeSize.height + 8});
        // Badge and caption each need their own recognizer, as a recognizer serves one view, and a
        // label ignores touches until interaction is switched on.
        for (const ui::ViewPtr& target : {ui::ViewPtr(infoBadge_), ui::ViewPtr(tileLabel_)}) {
            target->setUserInteractionEnabled(true);
            target->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(self, "InfoBadgeClick:"));
        }
        addSubview(infoBadge_);
        // With a badge 20 points wide the button ends at -4 + 28 = 24 and the caption starts at
        // 27, so the two frames do not overlap.
        inset = badgeSize.width + 7;
    }
    tileLabel_->setFrame({inset, size.height, size.width - inset, pad ? 39.0 : 29.0});
}

void TavexAssetraBrowserTile::setThumbnailImage(ui::ImagePtr image) {
    thumbnail_->setImage(std::move(image));
    // The overlay's frame depends on the picture's proportions, so it must be worked out again,
    // but only when there is an overlay to see.
    if (optionalOverlay_->image()) setNeedsLayout();
}

void TavexAssetraBrowserTile::setOverlayImage(ui::ImagePtr image) {
    optionalOverlay_->setImage(std::move(image));
    setNeedsLayout();
}

void TavexAssetraBrowserTile::setLabelText(const std::string& text) { tileLabel_->setText(text); }

// Compares proportions to find which side touches the box. A 300 by 400 picture in a 145 by 145
// box is narrower (0.75 against 1), so it gets the full height, a width of 300 * 145 / 400 =
// 108.75 and a left margin of 18.125. A 400 by 300 picture gets the same numbers the other way
// round, and equal proportions fill the box.
cg::Rect TavexAssetraBrowserTile::frameForImageInImageViewAspectFit(const ui::ImagePtr& image,
                                                                     const ui::ImageView& view) {
    const cg::Size box = view.bounds().size;
    if (!image) return {0, 0, box.width, box.height};
    const cg::Size picture = image->size();
    // These heights are divisors below; an empty picture or box yields the whole box instead.
    if (picture.width <= 0 || picture.height <= 0 || box.height <= 0) return {0, 0, box.width, box.height};
    if (picture.width / picture.height < box.width / box.height) {
        const double g = picture.width * box.height / picture.height;
        return {(box.width - g) / 2, 0, g, box.height};
    }
    const double g = picture.height * box.width / picture.width;
    return {0, (box.height - g) / 2, box.width, g};
}

void TavexAssetraBrowserTile::sizeOptionalOverlay() {
    const ui::ImagePtr& picture = thumbnail_->image();
    if (!picture) {
        optionalOverlay_->setHidden(true);
        return;
    }
    optionalOverlay_->setHidden(false);
    // The rectangle is in the thumbnail's coordinates but is used in the tile's, so the thumbnail
    // has to stay at the tile's origin.
    optionalOverlay_->setFrame(frameForImageInImageViewAspectFit(picture, *thumbnail_));
}

void TavexAssetraBrowserTile::layoutSubviews() {
    TavexAssetraMuiGridViewTile::layoutSubviews();
    sizeOptionalOverlay();
}

// Badge and caption hang below the picture, and a view normally refuses points outside its bounds.
// For tiles with a badge this claims such points, after repeating the usual tests for hidden,
// disabled and nearly transparent views.
ui::ViewPtr TavexAssetraBrowserTile::hitTest(cg::Point point, ui::Event* event) {
    if (infoBadge_ && !bounds().contains(point)) {
        if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01) return nullptr;
        if (infoBadge_->frame().contains(point)) return infoBadge_;
        if (tileLabel_->frame().contains(point)) return tileLabel_;
        return nullptr;
    }
    return TavexAssetraMuiGridViewTile::hitTest(point, event);
}

void TavexAssetraBrowserTile::InfoBadgeClick() {
    if (infoClickAction_) infoClickAction_(*this);
}

void TavexAssetraBrowserTile::showTileAsSelected(bool animated) {
    // Asking for the state the tile already has returns here, so a running fade is not started
    // again.
    if (isSelected_) return;
    isSelected_ = true;
    Update(!animated);
}

void TavexAssetraBrowserTile::showTileAsNormal(bool animated) {
    if (!isSelected_) return;
    isSelected_ = false;
    Update(!animated);
}

void TavexAssetraBrowserTile::Update(bool immediate) {
    if (isSelected_ && !tileSelection_) {
        const ui::ImagePtr& mark = browserTileLook().selected;
        tileSelection_ = std::make_shared<ui::ImageView>(mark);
        tileSelection_->setOpaque(false);
        // The mark begins invisible so that the fade has somewhere to start. A mark still fading
        // out from an earlier selection is reused with its present alpha.
        tileSelection_->setAlpha(0);
        const cg::Size size = imageSizeOr(mark, {bounds().size.width + 8, bounds().size.height + 8});
        tileSelection_->setFrame({-4, -4, size.width, size.height});
        addSubview(tileSelection_);
    }
    if (!tileSelection_) return;
    // The completion holds the tile weakly, so a fade does not keep a discarded tile alive.
    std::weak_ptr<TavexAssetraBrowserTile> weakTile =
        std::static_pointer_cast<TavexAssetraBrowserTile>(shared_from_this());
    assetra::mui::FadeSelectionMark(tileSelection_, isSelected_, immediate, [weakTile](bool finished) {
        if (auto tile = weakTile.lock()) tile->AnimationEnded(finished);
    });
}

void TavexAssetraBrowserTile::AnimationEnded(bool finished) {
    // The flag is checked again because the tile may have been selected anew while the mark was
    // fading; the mark must then stay.
    if (!finished || isSelected_ || !tileSelection_) return;
    tileSelection_->removeFromSuperview();
    tileSelection_.reset();
}
