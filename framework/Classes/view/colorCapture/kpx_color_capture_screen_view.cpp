/*
 * Runs the colour capture screen: it pictures the part of a source view under the markers, has
 * colours captured from it, and slides a footer and a swatch band in and out. setSourceView and
 * setOrientation make the picture and start the capture; the results return through observed key
 * paths of the model, which fill swatches and markers and enable Save. The footer and the first
 * colours may be ready in either order, so isFooterShowing_ and isLoadingSwatches_ make the later
 * one bring in the band. Cancel and Save tell the delegate, then hideUI removes the screen.
 */
#include "framework/Classes/view/colorCapture/kpx_color_capture_screen_view.h"

#include <cmath>

#include "framework/Classes/control/kpx_color_capture_commands.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_image_pixel_data.h"
#include "framework/Classes/model/kpx_color_capture_state.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/uikit/kpx_eyedropper_loupe_view.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/label.h"
#include "platform/uikit/upright_orientation.h"

namespace {

constexpr float kPhoneBandDepth = 115;
constexpr float kPadBandDepth = 203;
// The two buttons fill the group exactly: the second starts at 151 and is 141 wide, which makes
// 292 and leaves a gap of 10 after the first.
constexpr float kFooterButtonGroupWidth = 292;
constexpr float kFooterButtonWidth = 141;
constexpr float kFooterButtonHeight = 40;
constexpr float kFooterButtonGroupTop = 15;
constexpr float kSaveButtonX = 151;
constexpr float kIndicatorSide = 60;

// These paths start at the model's class object, as observeState uses them, and not at one
// particular model or capture state.
const char* const kCapturedColors = "instance.colorCaptureState.colors";
const char* const kCapturedPoints = "instance.colorCaptureState.points";
const char* const kCaptureTask = "instance.colorCaptureState.task";
const char* const kCaptureSelectedSwatch = "instance.colorCaptureState.selectedSwatch";
const char* const kShowIndicator = "showIndicator";

// Any value other than 1 and 2, including 0, is laid out as landscape.
bool isPortraitOrientation(int orientation) { return orientation == 1 || orientation == 2; }

// Null when there is no model or the model has no capture state, so callers test the result before
// using it.
std::shared_ptr<KPXColorCaptureState> currentCaptureState() {
    const auto model = KPXModel::instance();
    return model ? model->colorCaptureState() : nullptr;
}

std::shared_ptr<KPXButton> footerButton(const cg::Rect& frame, const std::string& title) {
    auto button = std::make_shared<KPXButton>(frame);
    button->setBackgroundImagePrefix("kpx_btn_medium");
    button->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    button->titleLabel()->setFont(KPXViewConstants::uiBoldFontWithSize(13));
    button->setTitleColor(cg::Color::rgb(1, 1, 1, 1), ui::ControlStateNormal);
    button->setTitle(title, ui::ControlStateNormal);
    return button;
}

}  // namespace

// --- Layout ------------------------------------------------------------------------------------------

float KPXColorCaptureScreenView::bandDepth(bool pad) { return pad ? kPadBandDepth : kPhoneBandDepth; }

// The room left when band and footer are both in, whether or not they are at the moment, so the
// pictured area does not change while they slide. On a phone in portrait, 320 wide, it starts at
// (0, 115) and is 320 wide. The band is on top in portrait and on the left in landscape, where pad
// makes no difference.
cg::Rect KPXColorCaptureScreenView::markersAreaFrame(cg::Size size, int orientation, bool pad) {
    if (isPortraitOrientation(orientation)) {
        const float band = bandDepth(pad);
        return {0, band, size.width, size.height - kFooterHeight - band};
    }
    return {kLandscapeBandWidth, 0, size.width - kLandscapeBandWidth, size.height - kFooterHeight};
}

// A hidden band keeps its size and lies just outside the edge by its own depth: on a phone in
// portrait its y is -115, and 0 when shown.
cg::Rect KPXColorCaptureScreenView::swatchBandFrame(cg::Size size, int orientation, bool pad, bool shown) {
    if (isPortraitOrientation(orientation)) {
        const float band = bandDepth(pad);
        return {0, shown ? 0 : -band, size.width, band};
    }
    return {shown ? 0 : -kLandscapeBandWidth, 0, kLandscapeBandWidth, size.height - kFooterHeight};
}

cg::Rect KPXColorCaptureScreenView::footerFrame(cg::Size size, bool shown) {
    return {0, shown ? size.height - kFooterHeight : size.height, size.width, kFooterHeight};
}

// Maps the markers area from screen coordinates to those of the source's picture, which may lie
// sideways. Take a screen of 480 by 320 and an area at (100, 0) of 380 by 250. Turn 3 gives (70,
// 100) with 250 by 380, as 320 - 0 - 250 is 70; turn 4 gives (0, 0) with the same size, as 480 -
// 100 - 380 is 0. An unknown turn gives an empty rectangle, for which createSourceImageWithView
// keeps no picture.
cg::Rect KPXColorCaptureScreenView::sourceImageCropFrame(int turn, const cg::Rect& area, cg::Size screen) {
    const double x = area.minX(), y = area.minY(), w = area.size.width, h = area.size.height;
    switch (turn) {
        case 1: return {x, y, w, h};
        case 2: return {screen.width - x - w, screen.height - y - h, w, h};
        case 3: return {screen.height - y - h, x, h, w};
        case 4: return {y, screen.width - x - w, h, w};
        default: return {};
    }
}

// --- Creation ----------------------------------------------------------------------------------------

std::shared_ptr<KPXColorCaptureScreenView> KPXColorCaptureScreenView::create(const cg::Rect& frame, int orientation) {
    // buildParts calls selfScreen(), which needs an owning shared_ptr, so the parts are built
    // after the constructor has finished.
    auto screen = std::make_shared<KPXColorCaptureScreenView>(frame, orientation);
    screen->buildParts();
    return screen;
}

void KPXColorCaptureScreenView::install() {
    // Code that knows only the base type gets this screen through the maker, once this has run.
    KPXColorCaptureView::setMaker([](const cg::Rect& frame, int orientation) -> std::shared_ptr<KPXColorCaptureView> {
        return create(frame, orientation);
    });
}

KPXColorCaptureScreenView::KPXColorCaptureScreenView(const cg::Rect& frame, int orientation)
    : KPXColorCaptureView(frame), orientation_(orientation) {}

KPXColorCaptureScreenView::~KPXColorCaptureScreenView() = default;

std::shared_ptr<KPXColorCaptureScreenView> KPXColorCaptureScreenView::selfScreen() {
    return std::static_pointer_cast<KPXColorCaptureScreenView>(shared_from_this());
}

void KPXColorCaptureScreenView::buildParts() {
    setBackgroundColor(cg::Color::clear());
    setOpaque(false);
    setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    setAutoresizesSubviews(true);
    isPad_ = KPXViewConstants::layoutType() == 1;
    isShowing_ = false;
    // Called here to set isPortrait_, which layoutSwatchesView needs. No part exists yet:
    // markersView_ is tested for null, and isShowing_ being false makes the method return before
    // it touches the others.
    setOrientation(orientation_);
    isFooterShowing_ = false;
    const cg::Size size = bounds().size;

    markersView_ = KPXColorCaptureMarkersView::create(markersAreaFrame(size, orientation_, isPad_));
    markersView_->setOrientation(orientation_);
    addSubview(markersView_);
    const cg::Rect markersBounds = markersView_->bounds();
    indicatorBackgroundView_ = ui::View::make(cg::Rect(0, 0, kIndicatorSide, kIndicatorSide));
    indicatorBackgroundView_->setCenter({markersBounds.midX(), markersBounds.midY()});
    indicatorBackgroundView_->setBackgroundColor(kpx::UIColorWithHex(0, 0.7f));
    indicatorBackgroundView_->layer()->setCornerRadius(10);
    indicatorBackgroundView_->setHidden(true);
    // As a child of the markers view the indicator is centred in that view's bounds, moves with
    // it, and disappears with it when hideUI hides the markers.
    markersView_->addSubview(indicatorBackgroundView_);
    indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    indicatorView_->setCenter({kIndicatorSide / 2, kIndicatorSide / 2});
    indicatorBackgroundView_->addSubview(indicatorView_);

    // Stays true until updateColorCaptureState first finds finished colours. Until then the band
    // waits outside the screen, where layoutSwatchesView puts it because isShowing_ is false.
    isLoadingSwatches_ = true;
    swatchesView_ = KPXColorCaptureSwatchesView::create({});
    swatchesView_->setBackgroundColor(cg::Color::rgb(0x26 / 255.0, 0x26 / 255.0, 0x26 / 255.0, 0.8));
    addSubview(swatchesView_);
    layoutSwatchesView();

    // Starts just below the bottom edge, from where showUI slides it in.
    footerView_ = ui::View::make(footerFrame(size, false));
    footerView_->setBackgroundColor(cg::Color::rgb(0, 0, 0, 1));
    footerView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleLeftMargin |
                                     ui::ViewAutoresizingFlexibleRightMargin | ui::ViewAutoresizingFlexibleTopMargin);
    footerView_->setAutoresizesSubviews(true);
    auto group = ui::View::make(cg::Rect(std::round((size.width - kFooterButtonGroupWidth) * 0.5), kFooterButtonGroupTop,
                                         kFooterButtonGroupWidth, kFooterButtonHeight));
    group->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    footerView_->addSubview(group);
    // Without host strings the buttons are still made, with empty titles.
    const auto host = kpx::HostStrings();
    cancelButton_ = footerButton(cg::Rect(0, 0, kFooterButtonWidth, kFooterButtonHeight),
                                 host ? host->colorCaptureViewCancelButtonLabel() : std::string());
    saveButton_ = footerButton(cg::Rect(kSaveButtonX, 0, kFooterButtonWidth, kFooterButtonHeight),
                               host ? host->colorCaptureViewSaveButtonLabel() : std::string());
    saveButton_->setBackgroundImage(ui::Image::imageNamed("kpx_btn_medium_focused.png"), ui::ControlStateNormal);
    // The screen owns the buttons and they own these actions, so a strong pointer would keep the
    // screen alive for good.
    std::weak_ptr<KPXColorCaptureScreenView> weak = selfScreen();
    cancelButton_->addAction([weak](ui::Control&) {
        if (auto s = weak.lock()) s->cancelAction();
    }, ui::ControlEventTouchUpInside);
    saveButton_->addAction([weak](ui::Control&) {
        if (auto s = weak.lock()) s->saveAction();
    }, ui::ControlEventTouchUpInside);
    group->addSubview(cancelButton_);
    group->addSubview(saveButton_);
    addSubview(footerView_);
    // Comes last because the reactions use the swatches, markers, indicator and Save button
    // without testing them for null.
    observeState();
}

void KPXColorCaptureScreenView::observeState() {
    // A second call would register every reaction twice.
    if (isObserving_) return;
    isObserving_ = true;
    std::weak_ptr<KPXColorCaptureScreenView> weak = selfScreen();
    auto observe = [this, &weak](const char* keyPath, void (KPXColorCaptureScreenView::*reaction)()) {
        // The options are 0, so registering reports no initial value; a reaction runs only when
        // something changes afterwards.
        observations_.push_back(ns::observeKeyPath(KPXModel::classObject(), keyPath, 0,
                                                   [weak, reaction](const ns::KeyValueChange&) {
                                                       if (auto s = weak.lock()) ((*s).*reaction)();
                                                   }));
    };
    observe(kCapturedColors, &KPXColorCaptureScreenView::colorsChanged);
    observe(kCapturedPoints, &KPXColorCaptureScreenView::pointsChanged);
    observe(kCaptureTask, &KPXColorCaptureScreenView::updateColorCaptureState);
    observe(kCaptureSelectedSwatch, &KPXColorCaptureScreenView::selectedSwatchChanged);
}

// --- Following the capture state ----------------------------------------------------------------------

void KPXColorCaptureScreenView::colorsChanged() {
    const auto state = currentCaptureState();
    // Missing or empty colours leave the swatches and markers as they were, but the call below
    // still runs and disables Save.
    if (state && state->colors() && !state->colors()->empty()) {
        swatchesView_->updateSwatchesFromArray(*state->colors());
        markersView_->updateMarkerColorsFromArray(*state->colors());
    }
    updateColorCaptureState();
}

void KPXColorCaptureScreenView::pointsChanged() {
    const auto state = currentCaptureState();
    if (state && state->points() && !state->points()->empty()) markersView_->updateMarkerPointsFromArray(*state->points());
}

void KPXColorCaptureScreenView::selectedSwatchChanged() {
    const auto state = currentCaptureState();
    swatchesView_->setSelectedSwatch(state ? state->selectedSwatch() : 0);
    markersView_->updateSelectedMarker();
}

void KPXColorCaptureScreenView::updateColorCaptureState() {
    const auto state = currentCaptureState();
    // A capture is finished when its task is gone and it has left colours. Changes of both key
    // paths lead here, so it does not matter which of them arrives first.
    const bool ready = state && !state->task() && state->colors() && !state->colors()->empty();
    setSaveEnabled(ready);
    if (!ready) return;
    if (indicatorView_->isAnimating()) hideIndicator();
    if (isLoadingSwatches_) {
        // If the footer is not in yet, only the flag is cleared, and the completion in showUI
        // brings in the band.
        if (isFooterShowing_) showUISwatches();
        isLoadingSwatches_ = false;
    }
}

void KPXColorCaptureScreenView::setSaveEnabled(bool enabled) {
    saveButton_->setEnabled(enabled);
    saveButton_->titleLabel()->setEnabled(enabled);
}

// --- Capturing ---------------------------------------------------------------------------------------

void KPXColorCaptureScreenView::setSourceView(const ui::ViewPtr& source) {
    sourceView_ = source;
    // The picture comes first, because both the capture and the markers' loupe take sourceImage_.
    createSourceImageWithView(source);
    scheduleShowIndicator();
    captureColors();
    // Frame and orientation must be set before setSourceImage, which builds the loupe from them.
    markersView_->setFrame(markersAreaFrame(bounds().size, orientation_, isPad_));
    markersView_->setOrientation(orientation_);
    markersView_->setSourceImage(sourceImage_);
}

// The part of the source's picture that lies under the markers, turned upright for the screen.
void KPXColorCaptureScreenView::createSourceImageWithView(const ui::ViewPtr& view) {
    // Cleared first, so that each early return leaves no picture instead of the former one.
    sourceImage_.reset();
    if (!view) return;
    const ui::ImagePtr snapshot = KPXImagePixelData::createSourceImageWithView(view);
    if (!snapshot || !snapshot->cgImage()) return;
    const cg::Size viewSize = view->bounds().size;
    // A source that keeps its frame while the interface turns is pictured sideways; on a screen that
    // resizes instead (the desktop's), it is pictured as the screen shows it.
    const int turn = ui::orientationToTurnUpright(orientation_, viewSize);
    const ui::ImagePtr rotated = KPXEyedropperLoupeView::rotateImageOrientation(snapshot, turn);
    // In the snapshot's own pixels: whatever the screen's scale, the picture is exactly the markers area.
    const double pixelsPerPoint = viewSize.width > 0 ? double(snapshot->cgImage()->width()) / viewSize.width : 0;
    const cg::Rect area = markersAreaFrame(bounds().size, orientation_, isPad_);
    const cg::Rect crop = sourceImageCropFrame(turn, area, bounds().size);
    // Edges are rounded outwards to keep pixels that are only partly covered. At 1.5 pixels per
    // point an edge at 115 falls on 172.5, which becomes 172 as a start and 173 as an end.
    const double x0 = std::floor(crop.minX() * pixelsPerPoint), y0 = std::floor(crop.minY() * pixelsPerPoint);
    const double x1 = std::ceil(crop.maxX() * pixelsPerPoint), y1 = std::ceil(crop.maxY() * pixelsPerPoint);
    // A source of zero width has a pixelsPerPoint of 0, so x1 is 0 and it stops here. Written as
    // !(x1 > x0), the test also turns away values that are not numbers.
    if (crop.isEmpty() || x1 <= 0 || y1 <= 0 || !(x1 > x0) || !(y1 > y0)) return;
    // A negative start is cut to 0 before the cast, since converting a negative double to
    // std::size_t is undefined. The size is taken from the cut edge: from -3 to 10 leaves 10
    // pixels.
    const double left = std::max(0.0, x0), top = std::max(0.0, y0);
    const cg::ImagePtr part = rotated->cgImage()->cropped(static_cast<std::size_t>(left), static_cast<std::size_t>(top),
                                                         static_cast<std::size_t>(x1 - left),
                                                         static_cast<std::size_t>(y1 - top));
    if (part) sourceImage_ = std::make_shared<ui::Image>(part, rotated->scale());
}

void KPXColorCaptureScreenView::captureColors() {
    if (!sourceView_) return;
    // Nothing is returned here; the outcome arrives through the observed colours, points and task.
    // Only a missing source view stops the capture, so sourceImage_ may be null when no picture
    // could be made.
    KPXCaptureColorThemeFromImageCommand::performWithImageResponderAsync(sourceImage_, nullptr, true);
    KPXActivityBlocker::hide();
}

void KPXColorCaptureScreenView::scheduleShowIndicator() {
    std::weak_ptr<KPXColorCaptureScreenView> weak = selfScreen();
    ns::RunLoop::main().performBlockAfterDelay(selfScreen(), kShowIndicator, [weak] {
        if (auto s = weak.lock()) s->showIndicator();
    }, 0);
}

void KPXColorCaptureScreenView::showIndicator() {
    indicatorBackgroundView_->setHidden(false);
    indicatorView_->startAnimating();
}

void KPXColorCaptureScreenView::hideIndicator() {
    indicatorBackgroundView_->setHidden(true);
    indicatorView_->stopAnimating();
}

// --- Showing and hiding --------------------------------------------------------------------------------

// The animations hold the screen weakly: they live on its own parts' layers, and its superview keeps it
// until it leaves.
void KPXColorCaptureScreenView::showUI() {
    std::weak_ptr<KPXColorCaptureScreenView> weak = selfScreen();
    const cg::Rect shown = footerFrame(bounds().size, true);
    ui::View::animateWithDuration(
        kFooterDuration, [footer = footerView_, shown] { footer->setFrame(shown); },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            // Set only once the footer has arrived. Colours that came earlier found it false and
            // left the band to the next line.
            self->isFooterShowing_ = true;
            if (!self->isLoadingSwatches_) self->showUISwatches();
        });
}

void KPXColorCaptureScreenView::showUISwatches() {
    std::weak_ptr<KPXColorCaptureScreenView> weak = selfScreen();
    // Only the axis the band slides along is changed; the other keeps its present value.
    cg::Rect frame = swatchesView_->frame();
    if (isPortrait_)
        frame.origin.y = 0;
    else
        frame.origin.x = 0;
    ui::View::animateWithDuration(kBandDuration, [band = swatchesView_, frame] { band->setFrame(frame); },
                                  [weak](bool) {
                                      // Until the band is fully in, startPanZoom does nothing and
                                      // setOrientation only records the new orientation.
                                      if (auto self = weak.lock()) self->isShowing_ = true;
                                  });
}

void KPXColorCaptureScreenView::hideUI() {
    std::weak_ptr<KPXColorCaptureScreenView> weak = selfScreen();
    markersView_->setHidden(true);
    cg::Rect band = swatchesView_->frame();
    if (isPortrait_)
        band.origin.y = -band.size.height;
    else
        band.origin.x = -band.size.width;
    // The steps are nested to keep their order: band out, then footer out, then the screen leaves
    // its superview.
    ui::View::animateWithDuration(kBandDuration, [view = swatchesView_, band] { view->setFrame(band); }, [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        // Read when the band has gone, so a change of the screen's size during the first slide is
        // taken into account.
        cg::Rect footer = self->footerView_->frame();
        footer.origin.y = self->bounds().size.height;
        ui::View::animateWithDuration(kFooterDuration, [view = self->footerView_, footer] { view->setFrame(footer); },
                                      [weak](bool) {
                                          auto screen = weak.lock();
                                          if (!screen) return;
                                          screen->isFooterShowing_ = false;
                                          // The superview may hold the last lasting reference; the
                                          // local screen pointer keeps the object alive until this
                                          // block ends.
                                          screen->removeFromSuperview();
                                      });
    });
}

void KPXColorCaptureScreenView::layoutSwatchesView() {
    const cg::Size size = bounds().size;
    // The axis the band slides along follows whether it shows; the other is always its shown place.
    swatchesView_->setFrame(swatchBandFrame(size, orientation_, isPad_, isShowing_));
    swatchesView_->setAutoresizingMask(isPortrait_ ? ui::ViewAutoresizingFlexibleWidth : ui::ViewAutoresizingFlexibleHeight);
    swatchesView_->layoutSwatches(isPortrait_);
}

ui::ViewPtr KPXColorCaptureScreenView::hitTest(cg::Point point, ui::Event* event) {
    ui::ViewPtr hit = ui::View::hitTest(point, event);
    // The markers view does the same for itself, so a touch that meets no control or marker
    // reaches the view below.
    return hit.get() == this ? nullptr : hit;
}

// --- The drawing below moves, the interface turns ----------------------------------------------------

void KPXColorCaptureScreenView::startPanZoom() {
    if (!isShowing_) return;
    isPanZoomMode_ = true;
    // The captured colours belong to the place being left, so Save is disabled, the selection is
    // cleared with 0 and a running capture is cancelled.
    setSaveEnabled(false);
    KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(0);
    if (const auto state = currentCaptureState(); state && state->task()) KPXCancelCaptureColorThemeCommand::perform();
    if (indicatorView_->isAnimating()) hideIndicator();
}

void KPXColorCaptureScreenView::endPanZoom() {
    // Ignores an end whose start was turned away because the band was not in yet.
    if (!isPanZoomMode_) return;
    isPanZoomMode_ = false;
    // Only the indicator is asked for here; neither the picture nor the capture is renewed.
    scheduleShowIndicator();
}

void KPXColorCaptureScreenView::setOrientation(int orientation) {
    orientation_ = orientation;
    isPortrait_ = isPortraitOrientation(orientation);
    if (markersView_) markersView_->setOrientation(orientation);
    // The orientation is recorded even when the rest is skipped, so a later setSourceView uses the
    // right one.
    if (!isShowing_) return;
    layoutSwatchesView();
    // The markers area differs between portrait and landscape, so the picture is cropped afresh
    // and its colours captured again.
    createSourceImageWithView(sourceView_);
    scheduleShowIndicator();
    captureColors();
    markersView_->setFrame(markersAreaFrame(bounds().size, orientation_, isPad_));
    markersView_->setSourceImage(sourceImage_);
    if (!isLoadingSwatches_) KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(0);
}

// --- Cancel and Save ---------------------------------------------------------------------------------

void KPXColorCaptureScreenView::cancelAction() {
    // The delegate may drop its reference to the screen during the call, and hideUI must still
    // find it alive.
    auto keep = selfScreen();
    KPXCancelCaptureColorThemeCommand::perform();
    if (auto d = delegate()) d->didCancelColorCapture(*this);
    hideUI();
}

void KPXColorCaptureScreenView::saveAction() {
    auto keep = selfScreen();
    const auto state = currentCaptureState();
    // Without colours Save does nothing: the delegate is not told and the screen stays.
    if (!state || !state->colors() || state->colors()->empty()) return;
    // A copy, so the delegate's list stays valid even if its call changes or replaces the capture
    // state.
    const std::vector<KPXColorValuePtr> colors = *state->colors();
    if (auto d = delegate()) d->didSaveColorCaptureInView(colors, *this);
    hideUI();
}
