/*
 * Builds and drives the details panel that slides over a search grid. The owner creates it hidden,
 * fills in its texts and identifier, and calls Show; Dismiss slides it out and ends in Hide, which
 * empties it. The identifier ties the panel to a tile: while it is nil, taps on the preview do
 * nothing. Selection lives in the grid, which the panel reaches through a weak pointer, and the
 * panel's own mark only mirrors it. Closing is left to the owner through back_button_action.
 */
#include "assetkit/source/views/tavex_assetra_flickr_google_more_info.h"

#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/localize.h"
#include "assetkit/source/core/session.h"
#include "platform/uikit/application.h"
#include "platform/uikit/gesture_recognizers.h"

namespace {

ui::LabelPtr MakeLabel(const cg::Rect& frame, double size, bool bold, const cg::Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(bold ? cg::Font::boldSystemFont(size) : cg::Font::systemFont(size));
    label->setTextColor(color);
    label->setBackgroundColor(cg::Color::clear());
    return label;
}

// Only web addresses leave the program: the text comes from the service.
bool IsWebAddress(const std::string& text) {
    auto startsWith = [&](const char* prefix) {
        const std::string p(prefix);
        if (text.size() <= p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != p[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

TavexAssetraFlickrGoogleMoreInfoPtr TavexAssetraFlickrGoogleMoreInfo::initWithContainer(
    const ui::ViewPtr& container, const std::shared_ptr<TavexAssetraMuiGridView>& grid) {
    // Plain new, because the constructor is private and make_shared could not call it.
    TavexAssetraFlickrGoogleMoreInfoPtr panel(new TavexAssetraFlickrGoogleMoreInfo());
    panel->LoadInterface(assetra::mui::IsPadIdiom());
    panel->content_view_->setHidden(true);
    // Localize dereferences the labels, so LoadInterface has to run before it.
    panel->Localize();
    panel->grid_view_ = grid;
    // The mark is shown and hidden by its alpha alone. It stays unhidden so that Update can fade
    // it.
    panel->selection_->setAlpha(0);
    panel->selection_->setHidden(false);

    // The selectors are registered on the panel itself, so capturing a shared pointer in them
    // would make the panel keep itself alive. They capture a raw pointer instead.
    TavexAssetraFlickrGoogleMoreInfo* raw = panel.get();
    panel->registerSelector("image_clicked:", [raw] { raw->image_clicked(); });
    panel->registerSelector("url_clicked:", [raw] { raw->url_clicked(); });
    panel->registerSelector("image_name_clicked:", [raw] { raw->image_name_clicked(); });
    // As in UIKit, image views and labels take no touches by default, so each tappable one has to
    // be switched on before its recognizer can fire.
    panel->preview_->setUserInteractionEnabled(true);
    panel->preview_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(panel, "image_clicked:"));
    panel->image_url_->setUserInteractionEnabled(true);
    panel->image_url_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(panel, "url_clicked:"));
    panel->image_name_->setUserInteractionEnabled(true);
    panel->image_name_->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>(panel, "image_name_clicked:"));
    if (container) container->addSubview(panel->content_view_);
    return panel;
}

TavexAssetraFlickrGoogleMoreInfo::~TavexAssetraFlickrGoogleMoreInfo() {
    back_button_action = nullptr;
    // The container holds its own reference to the view, which would otherwise stay in the
    // container after the panel is gone.
    if (content_view_) content_view_->removeFromSuperview();
}

// The panel's interface: a dark sheet with the back button and title on top, the preview with its
// selection mark, then the size, the address and the copyright note with its link.
void TavexAssetraFlickrGoogleMoreInfo::LoadInterface(bool pad) {
    // Starting sizes only: Show replaces the frame, and on a phone it keeps this width and height.
    // The positions below are worked out from w, so the 240 point preview on a pad starts at x =
    // (768 - 240) / 2 = 264.
    const double w = pad ? 768 : 320, h = pad ? 964 : 480;
    const double previewSide = pad ? 240 : 200;
    content_view_ = std::make_shared<ui::View>(cg::Rect(0, 40, w, h));
    content_view_->setBackgroundColor(cg::Color::gray(0.16));
    content_view_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);

    back_button_ = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
    back_button_->setFrame({10, 8, 60, 30});
    back_button_->setTitle("<", ui::ControlStateNormal);
    back_button_->addAction([this](ui::Control&) { back_button_clicked(); }, ui::ControlEventTouchUpInside);
    content_view_->addSubview(back_button_);

    const cg::Color text = cg::Color::gray(0.92), caption = cg::Color::gray(0.6);
    image_name_ = MakeLabel({80, 8, w - 90, 30}, pad ? 20 : 17, true, text);
    content_view_->addSubview(image_name_);

    preview_ = std::make_shared<ui::ImageView>(cg::Rect((w - previewSide) / 2, 52, previewSide, previewSide));
    preview_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    preview_->setBackgroundColor(cg::Color::gray(0.1));
    content_view_->addSubview(preview_);
    selection_ = std::make_shared<ui::ImageView>(ui::Image::imageNamed("tile_selected_ipad_fp"));
    // Reaches 4 points past the preview on each side: on a pad 248 points square at (260, 48)
    // around 240 points at (264, 52).
    selection_->setFrame(cg::Rect((w - previewSide) / 2 - 4, 48, previewSide + 8, previewSide + 8));
    selection_->setContentMode(ui::ViewContentMode::ScaleToFill);
    // The mark lies on top of the preview, so it must let through the taps meant for
    // image_clicked.
    selection_->setUserInteractionEnabled(false);
    content_view_->addSubview(selection_);

    double y = 52 + previewSide + 20;
    size_label_ = MakeLabel({20, y, 70, 24}, 15, false, caption);
    image_size_ = MakeLabel({90, y, w - 110, 24}, 15, false, text);
    y += 30;
    url_label_ = MakeLabel({20, y, 70, 24}, 15, false, caption);
    image_url_ = MakeLabel({90, y, w - 110, 44}, 15, false, cg::Color::rgb(0.45, 0.7, 1.0));
    image_url_->setNumberOfLines(2);
    y += 54;
    copyright_label_ = MakeLabel({20, y, w - 40, 24}, 14, false, caption);
    y += 28;
    copyright_learn_more_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    copyright_learn_more_->setFrame({20, y, 120, 28});
    copyright_learn_more_->setTitleColor(cg::Color::rgb(0.45, 0.7, 1.0), ui::ControlStateNormal);
    copyright_learn_more_->addAction([this](ui::Control&) { copyright_button_clicked(); },
                                     ui::ControlEventTouchUpInside);
    for (const ui::ViewPtr& v : {ui::ViewPtr(size_label_), ui::ViewPtr(image_size_), ui::ViewPtr(url_label_),
                                 ui::ViewPtr(image_url_), ui::ViewPtr(copyright_label_),
                                 ui::ViewPtr(copyright_learn_more_)})
        content_view_->addSubview(v);
}

// Sets the fixed captions only, so it can be called again without touching the details of the hit
// on show.
void TavexAssetraFlickrGoogleMoreInfo::Localize() {
    const auto& localization = assetra::mui::Session::Acquire().GetLocalization();
    assetra::mui::Localize(localization, *size_label_, "$$$/AssetraMui/ImageInformation/Size=Size :", false);
    assetra::mui::Localize(localization, *url_label_, "$$$/AssetraMui/ImageInformation/URL=URL :", false);
    assetra::mui::Localize(localization, *copyright_label_,
                           "$$$/AssetraMui/ImageInformation/CopyrightLabel=Image may be subject to copyright.", false);
    assetra::mui::Localize(localization, *copyright_learn_more_, "$$$/AssetraMui/ImageInformation/LearnMore=Learn more",
                           false);
}

// Set the identifier before calling this, because the mark is read from the grid here. The panel
// starts one point past the right edge of its target place and slides left into it.
void TavexAssetraFlickrGoogleMoreInfo::Show(const cg::Rect& gridFrame) {
    cg::Rect from, to;
    if (assetra::mui::IsPadIdiom()) {
        // On a pad the panel takes the grid's column, from y = 40 down to the grid's bottom edge.
        // A grid at y = 100 with height 800 gives a height of 100 + 800 - 40 = 860, and both end
        // at 900.
        const double x = gridFrame.origin.x, y = gridFrame.origin.y, w = gridFrame.size.width,
                     h = gridFrame.size.height;
        from = cg::Rect(x + w + 1, 40, w, y + h - 40);
        to = cg::Rect(x, 40, w, y + h - 40);
    } else {
        const cg::Size own = content_view_->frame().size;
        from = cg::Rect(own.width + 1, 0, own.width, own.height);
        to = cg::Rect(0, 0, own.width, own.height);
    }
    content_view_->setFrame(from);
    content_view_->setHidden(false);
    auto grid = grid_view_.lock();
    // Set without animation before the slide starts. A nil identifier or a grid that is gone
    // leaves the mark invisible.
    selection_->setAlpha(grid && !identifier.isNil() && grid->isSelected(identifier) ? 1.0 : 0.0);
    // The animation holds the view and not the panel, so it does not prolong the panel's life.
    ui::ViewPtr view = content_view_;
    ui::View::animateWithDuration(assetra::mui::AnimationSeconds(kSlideSeconds), 0,
                                  ui::ViewAnimationOptionCurveEaseIn, [view, to] { view->setFrame(to); }, nullptr);
}

void TavexAssetraFlickrGoogleMoreInfo::Dismiss() {
    // Cleared at once and not only in Hide, so a tap on the preview during the slide no longer
    // changes the grid.
    identifier = ns::Variant();
    ui::ViewPtr view = content_view_;
    cg::Rect to = view->frame();
    const ui::ViewPtr parent = view->superview();
    // One point past the parent's right edge: x = 769 in a parent 768 points wide.
    to.origin.x = (parent ? parent->bounds().size.width : 0) + 1;
    // If the panel is destroyed during the slide, the completion finds nothing to lock and does
    // nothing. shared_from_this needs the panel to be owned by a shared pointer, which
    // initWithContainer sees to.
    std::weak_ptr<TavexAssetraFlickrGoogleMoreInfo> weak =
        std::static_pointer_cast<TavexAssetraFlickrGoogleMoreInfo>(shared_from_this());
    ui::View::animateWithDuration(assetra::mui::AnimationSeconds(kSlideSeconds), 0,
                                  ui::ViewAnimationOptionCurveEaseOut, [view, to] { view->setFrame(to); },
                                  [weak](bool) {
                                      if (auto self = weak.lock()) self->Hide();
                                  });
}

// Can also be called directly to close without a slide. Emptying the picture and texts keeps the
// last hit from showing when the panel opens for the next one.
void TavexAssetraFlickrGoogleMoreInfo::Hide() {
    identifier = ns::Variant();
    content_view_->setHidden(true);
    SetPreview(nullptr);
    image_name_->setText("");
    image_size_->setText("");
    image_url_->setText("");
}

void TavexAssetraFlickrGoogleMoreInfo::SetPreview(ui::ImagePtr image) { preview_->setImage(std::move(image)); }

// Fades the mark only and leaves the grid's selection alone. Starting from the current state lets
// a quick second tap reverse a fade halfway, and allowing interaction keeps that tap from being
// ignored while the fade runs.
void TavexAssetraFlickrGoogleMoreInfo::Update(bool selected) {
    const unsigned options = (selected ? ui::ViewAnimationOptionCurveEaseIn : ui::ViewAnimationOptionCurveEaseOut) |
                             ui::ViewAnimationOptionAllowUserInteraction |
                             ui::ViewAnimationOptionBeginFromCurrentState;
    auto mark = selection_;
    ui::View::animateWithDuration(assetra::mui::AnimationSeconds(kMarkSeconds), 0, options,
                                  [mark, selected] { mark->setAlpha(selected ? 1.0 : 0.0); }, nullptr);
}

void TavexAssetraFlickrGoogleMoreInfo::image_clicked() {
    auto grid = grid_view_.lock();
    if (!grid || identifier.isNil()) return;
    // Counted before the change, because the delegate is given the earlier count: with 2 tiles
    // selected and this one added, it receives 2 while the grid already holds 3.
    const int before = static_cast<int>(grid->selectedTiles().size());
    const bool select = !grid->isSelected(identifier);
    if (select)
        grid->select(identifier);
    else
        grid->deselect(identifier);
    // The grid's select and deselect do not tell the delegate, so the panel has to.
    if (auto source = grid->dataSource()) source->singleTapOnTileAction(before);
    Update(select);
}

void TavexAssetraFlickrGoogleMoreInfo::url_clicked() {
    // The label's text is the address itself, so whatever the owner puts there is what gets
    // checked and opened.
    const std::string address = image_url_->text();
    if (!IsWebAddress(address)) return;
    ui::Application::sharedApplication()->openURL(address);
}

void TavexAssetraFlickrGoogleMoreInfo::image_name_clicked() { back_button_clicked(); }

void TavexAssetraFlickrGoogleMoreInfo::back_button_clicked() {
    // The panel does not slide out by itself here. With no action set, back and title taps have no
    // effect.
    if (back_button_action) back_button_action(*this);
}

void TavexAssetraFlickrGoogleMoreInfo::copyright_button_clicked() {
    assetra::mui::Session::Acquire().LaunchUsageRightsURL();
}
