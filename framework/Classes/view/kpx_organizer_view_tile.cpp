/*
 * Builds a grid tile, lays out its parts and runs the renaming of its title. init creates the
 * parts once; each new thumbnail image then moves the badge and the bars, and the title line
 * follows the badge. A tap on the title asks the organizer view for permission and swaps the label
 * for a text field. The field's delegate calls commit the name and swap the label back, and the
 * view's updates are deferred in between.
 */
#include "framework/Classes/view/kpx_organizer_view_tile.h"

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/kpx_organizer_view.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "platform/uikit/image.h"

namespace {

bool isPad() { return KPXViewConstants::layoutType() == 1; }

// The frame images are drawn for the pad's thumbnail, which they overlap by `margin` on each side; the
// phone's smaller thumbnail gets them scaled to the same overlap.
cg::Size frameImageSize(const ui::ImageView& view, cg::Float margin) {
    // On the pad the image keeps its own size, or an empty one if it is missing. Elsewhere the
    // side is computed: a thumbnail of 70 with a margin of 4 gives 70 + 2 * 4 = 78.
    if (isPad()) return view.image() ? view.image()->size() : cg::Size{};
    const auto side = static_cast<cg::Float>(KPXOrganizerView::thumbnailSize()) + 2 * margin;
    return {side, side};
}

std::shared_ptr<ui::ImageView> imageViewNamed(const std::string& name) {
    auto view = std::make_shared<ui::ImageView>(ui::Image::imageNamed(name));
    view->setOpaque(false);
    return view;
}

}  // namespace

std::shared_ptr<KPXOrganizerViewTile> KPXOrganizerViewTile::make() {
    auto tile = std::make_shared<KPXOrganizerViewTile>();
    // Kept out of the constructor because init calls shared_from_this, which works only once a
    // shared_ptr owns the tile.
    tile->init();
    return tile;
}

KPXOrganizerViewTile::KPXOrganizerViewTile() : KPXGridViewTile(cg::Rect{}) {}

void KPXOrganizerViewTile::init() {
    const auto t = static_cast<cg::Float>(KPXOrganizerView::thumbnailSize());
    setAutoresizesSubviews(true);

    thumbnail_ = std::make_shared<ui::ImageView>(cg::Rect{0, 0, t, t});
    // An image drawn larger than the square, for example one that fills it by its shorter side,
    // would otherwise spill over the neighbouring tiles.
    thumbnail_->setClipsToBounds(true);
    addSubview(thumbnail_);

    border_ = imageViewNamed("kpx_thumb_border_default.png");
    addSubview(border_);

    progressView_ = std::make_shared<ui::ProgressView>(ui::ProgressViewStyle::Default);
    progressView_->setProgress(0);
    progressView_->setTrackTintColor(cg::Color::gray(0, 0.5));
    progressView_->setProgressTintColor(kpx::UIColorWithHex(0x0099FF, 1.0));
    progressView_->setHidden(true);
    addSubview(progressView_);

    indeterminateProgressView_ = KPXIndeterminateProgressView::make();
    indeterminateProgressView_->setHidden(true);
    addSubview(indeterminateProgressView_);

    tileLabel_ = std::make_shared<ui::Label>();
    tileLabel_->setTextColor(cg::Color::gray(1));
    tileLabel_->setBackgroundColor(std::nullopt);
    tileLabel_->setFont(KPXViewConstants::uiBoldFontWithSize(isPad() ? 12.0f : 11.5f));
    tileLabel_->setLineBreakMode(cg::LineBreakMode::TruncateMiddle);
    addSubview(tileLabel_);

    badgeSynchView_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("kpx_badge_sync.png"));
    badgeSynchView_->setHidden(true);
    addSubview(badgeSynchView_);

    // Weak, because the tile owns the button and the field that are given it as target and
    // delegate; a strong pointer could keep the tile alive for ever.
    const std::weak_ptr<KPXOrganizerViewTile> weakTile =
        std::static_pointer_cast<KPXOrganizerViewTile>(shared_from_this());
    // A clear button over the title line, starting at the thumbnail's lower edge. The field added
    // later lies above it, but while hidden it lets the taps through.
    editTitleButton_ = std::make_shared<ui::Button>(cg::Rect{0, t, t, kEditButtonHeight});
    editTitleButton_->setBackgroundColor(std::nullopt);
    editTitleButton_->setUserInteractionEnabled(true);
    registerSelector("editTitleButtonAction:", [this](const ns::Variant& sender) { editTitleButtonAction(sender); });
    editTitleButton_->addTarget(weakTile, "editTitleButtonAction:", ui::ControlEventTouchUpInside);
    addSubview(editTitleButton_);

    documentTitleEdit_ = std::make_shared<ui::TextField>(editTitleButton_->frame());
    documentTitleEdit_->setTextColor(cg::Color::gray(1));
    documentTitleEdit_->setBackgroundColor(std::nullopt);
    documentTitleEdit_->setFont(tileLabel_->font());
    documentTitleEdit_->setHidden(true);
    documentTitleEdit_->setDelegate(weakTile);
    addSubview(documentTitleEdit_);

    formatTileForSize({t, t});
}

ui::ImagePtr KPXOrganizerViewTile::thumbnailImage() const { return thumbnail_ ? thumbnail_->image() : nullptr; }

void KPXOrganizerViewTile::setThumbnailImage(ui::ImagePtr image) {
    thumbnail_->setImage(image);
    auto view = organizerView();
    // Without a view or a controller the content mode stays as it was.
    if (auto controller = view ? view->organizerController() : nullptr) {
        auto mode = static_cast<ui::ViewContentMode>(controller->thumbnailContentMode());
        const cg::Size side = thumbnail_->bounds().size;
        // One short side is enough: in a square of 100, an image of 60 by 200 is centred at its
        // own size unless the controller wants small thumbnails scaled up.
        if (image && !controller->scaleSmallThumbs() &&
            (image->size().width < side.width || image->size().height < side.height)) {
            mode = ui::ViewContentMode::Center;
        }
        thumbnail_->setContentMode(mode);
    }
    const cg::Rect thumb = thumbnail_->frame();
    cg::Rect badge = badgeSynchView_->frame();
    badge.origin.y = thumb.origin.y + thumb.size.height + kBadgeGap;
    badgeSynchView_->setFrame(badge);
    // For a thumbnail of 100 by 100 this gives a bar 80 wide and 10 high at y = 80, leaving 10
    // free on the left, on the right and below. Both bars share the place.
    const cg::Rect bar{10, thumb.size.height - 20, thumb.size.width - 20, 10};
    progressView_->setFrame(bar);
    indeterminateProgressView_->setFrame(bar);
    // Has to follow the badge's move, since the title line takes its height on the tile from the
    // badge.
    updateLabelAndTextFieldSize();
}

std::string KPXOrganizerViewTile::labelText() const { return tileLabel_ ? tileLabel_->text() : std::string(); }

void KPXOrganizerViewTile::setLabelText(const std::string& text) {
    tileLabel_->setText(text);
    documentTitleEdit_->setText(text);
}

void KPXOrganizerViewTile::formatTileForSize(cg::Size size) {
    const cg::Size image = frameImageSize(*border_, 2);
    if (isPad()) {
        border_->setFrame({-2, -2, image.width, image.height});
    } else {
        border_->setFrame({0, 0, image.width, image.height});
        // The centre is set after the frame, whose origin it replaces; only the size of that frame
        // counts.
        border_->setCenter({size.width * 0.5, size.height * 0.5});
    }
    tileLabel_->setFrame({0, size.height, size.width, kLabelHeight});
}

void KPXOrganizerViewTile::updateLabelAndTextFieldSize() {
    const cg::Rect badge = badgeSynchView_->frame();
    const cg::Rect label = tileLabel_->frame();
    // With a visible badge 20 wide the title starts at 20 + 12 = 32 and loses the same 32 in
    // width, so it still ends at the thumbnail's right edge.
    const cg::Float x = badgeSynchView_->isHidden() ? 0 : badge.size.width + kBadgeTitleGap;
    const cg::Float y = badge.origin.y + badge.size.height * 0.5 - label.size.height * 0.5;
    const cg::Rect line{x, y, thumbnail_->frame().size.width - x, label.size.height};
    tileLabel_->setFrame(line);
    cg::Rect field = line;
    // Before iOS 7 the field is placed 8 lower than the label.
    if (!kpx::CurrentOSVersionIs7_0OrLater()) field.origin.y += 8;
    documentTitleEdit_->setFrame(field);
}

void KPXOrganizerViewTile::setBadgeHidden(bool hidden) {
    badgeSynchView_->setHidden(hidden);
    updateLabelAndTextFieldSize();
}

void KPXOrganizerViewTile::showTileAsSelected() {
    // The frame itself marks the tile as selected, so a repeated call adds no second one;
    // showTileAsNormal resets it for the next selection.
    if (selectionFrame_) return;
    selectionFrame_ = imageViewNamed("kpx_thumb_border_selection.png");
    const cg::Size image = frameImageSize(*selectionFrame_, 4);
    addSubview(selectionFrame_);
    if (isPad()) {
        selectionFrame_->setFrame({-4, -4, image.width, image.height});
    } else {
        selectionFrame_->setFrame({0, 0, image.width, image.height});
        selectionFrame_->setCenter(border_->center());
    }
}

void KPXOrganizerViewTile::showTileAsNormal() {
    if (!selectionFrame_) return;
    selectionFrame_->removeFromSuperview();
    selectionFrame_.reset();
}

void KPXOrganizerViewTile::editTitleButtonAction(const ns::Variant&) {
    auto view = organizerView();
    // If the view refuses, or is already gone, the label simply stays.
    if (view && view->shouldStartEditingTile(*this)) showDocumentTitleEdit(true);
}

void KPXOrganizerViewTile::showDocumentTitleEdit(bool show) {
    documentTitleEdit_->setHidden(!show);
    tileLabel_->setHidden(show);
    auto view = organizerView();
    if (view) view->setDeferUpdate(show);
    if (show) {
        // Keeps didStartEditingTile from being sent again for a field that already has the
        // keyboard.
        if (!documentTitleEdit_->isFirstResponder()) {
            if (view) view->didStartEditingTile(*this);
            documentTitleEdit_->becomeFirstResponder();
        }
    } else {
        if (view) view->didEndEditingTile();
        // When editing ended through the field, it has already given up the keyboard here. Called
        // directly during editing, this line ends it through the delegate, which enters this
        // branch again.
        documentTitleEdit_->resignFirstResponder();
    }
}

bool KPXOrganizerViewTile::textFieldShouldReturn(ui::TextField& field) {
    // Giving up the keyboard sets off the two delegate calls below, so the Return key and any
    // other end of editing commit the name the same way.
    field.resignFirstResponder();
    return true;
}

bool KPXOrganizerViewTile::textFieldShouldEndEditing(ui::TextField& field) {
    // A refused name returns false, which keeps the field in editing so that the user can correct
    // it.
    return commitDocumentEditTitleRenameWithNewName(field.text());
}

void KPXOrganizerViewTile::textFieldDidEndEditing(ui::TextField&) { showDocumentTitleEdit(false); }
