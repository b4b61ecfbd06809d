/*
 * Shows the coordinator's palette as five swatches and turns taps and drops into calls on the
 * coordinator. The createColorPaletteThemeView factory builds the subviews and then attaches the
 * tap recognizers, and the other methods rely on those subviews being there. Two hidden frames
 * serve as drop feedback: one moves from swatch to swatch for a colour chip, the other surrounds
 * the whole column for a theme tile. The enter, move, exit and accept handlers share them, and
 * both exit and accept hide them again. The palette itself stays with the coordinator, so it is
 * fetched anew whenever an entry is needed.
 */
#include "framework/Classes/uikit/colorPicker/kpx_color_palette_theme_view.h"

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/colorPicker/kpx_drag_data_types.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_color_theme_view.h"
#include "framework/Classes/uikit/colorPicker/themePicker/kpx_theme_picker_tile_view.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/gesture_recognizers.h"

namespace {

// The swatches, both highlights and the drag image take their width from here, so they stay
// aligned in either layout.
double paletteColumnWidth() { return KPXViewConstants::layoutType() == 1 ? 75 : 50; }

cg::Color highlightBlue() { return kpx::UIColorWithHex(0x0178CF, 1); }

}  // namespace

std::shared_ptr<KPXColorPaletteThemeView> KPXColorPaletteThemeView::createColorPaletteThemeView(const cg::Rect& frame) {
    // The view must be held by a shared_ptr before the recognizers are made, because they are
    // given shared_from_this() as their target.
    auto view = std::make_shared<KPXColorPaletteThemeView>(frame);
    view->build();
    view->initGestureRecognizers();
    return view;
}

void KPXColorPaletteThemeView::build() {
    const double w = paletteColumnWidth();
    container_ = ui::View::make({0, 0, w, 200});
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*container_, 2, kpx::UIColorWithHex(0x000000, 0.1f), 1);
    for (int n = 1; n <= 5; ++n) {
        // Five swatches of 40 points fill the container's 200 exactly; getSwatchIndexForPoint
        // relies on these equal fifths.
        auto swatch = std::make_shared<ui::Button>(cg::Rect{0, 40.0 * (n - 1), w, 40});
        swatch->setAccessibilityLabel("color" + std::to_string(n));
        swatches_[static_cast<std::size_t>(n - 1)] = swatch;
        container_->addSubview(swatch);
    }
    addSubview(container_);
    // The starting frame is the one moveSwatchHighlight(1) would set: 5 points larger than the
    // first swatch on all sides.
    colorSwatchHighlight_ = ui::View::make({-5, -5, w + 10, 50});
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*colorSwatchHighlight_, 6, highlightBlue(), 6);
    colorSwatchHighlight_->setHidden(true);
    // The highlight lies over the swatches, so it must not take their touches.
    colorSwatchHighlight_->setUserInteractionEnabled(false);
    addSubview(colorSwatchHighlight_);
    colorThemeHighlight_ = ui::View::make({-5, -5, w + 10, 210});
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*colorThemeHighlight_, 6, highlightBlue(), 5);
    colorThemeHighlight_->setHidden(true);
    colorThemeHighlight_->setUserInteractionEnabled(false);
    addSubview(colorThemeHighlight_);
}

void KPXColorPaletteThemeView::initGestureRecognizers() {
    // The name must match the one given to the tap recognizers, which is how a tap finds this
    // handler.
    registerSelector("handleTapGesture:", [this](const ns::Variant& sender) {
        if (auto r = sender.objectAs<ui::GestureRecognizer>()) handleTapGesture(*r);
    });
    for (const auto& swatch : swatches_) initGestureRecognizersForColor(swatch);
}

void KPXColorPaletteThemeView::initGestureRecognizersForColor(const std::shared_ptr<ui::Button>& swatch) {
    swatch->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(shared_from_this(), "handleTapGesture:"));
}

// A coordinator that is gone, a negative index and a palette with too few colours all give null,
// so callers need a single check.
KPXColorValuePtr KPXColorPaletteThemeView::paletteEntry(int k) const {
    auto coordinator = colorPickerViewCoordinator();
    if (!coordinator || k < 0) return nullptr;
    const auto palette = coordinator->colorPalette();
    return k < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(k)] : nullptr;
}

void KPXColorPaletteThemeView::handleTapGesture(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureRecognizerStateRecognized) return;
    for (int k = 0; k < 5; ++k) {
        // All swatches share this handler, so the recognizer's view tells which one was tapped.
        if (recognizer.view() != swatches_[static_cast<std::size_t>(k)]) continue;
        auto coordinator = colorPickerViewCoordinator();
        // A tap picks the colour but leaves the highlight alone, unlike selectSwatch.
        if (KPXColorValuePtr color = paletteEntry(k); coordinator && color) coordinator->selectColor(color);
        return;
    }
}

void KPXColorPaletteThemeView::setSwatchIndexToColor(int n, const KPXColorValuePtr& color) {
    // A null colour leaves the swatch as it was, so after setSwatches with a short palette the
    // remaining swatches keep their earlier colours.
    if (n < 1 || n > 5 || !color || !swatches_[static_cast<std::size_t>(n - 1)]) return;
    swatches_[static_cast<std::size_t>(n - 1)]->setBackgroundColor(color->asUIColorWithOpacity(1));
}

void KPXColorPaletteThemeView::setSwatches() {
    for (int n = 1; n <= 5; ++n) setSwatchIndexToColor(n, paletteEntry(n - 1));
}

void KPXColorPaletteThemeView::moveSwatchHighlight(int n) {
    // Swatch n starts at 40 * (n - 1), and the frame 5 points above that: for n = 3 the swatch is
    // at 80 and the highlight at 75.
    colorSwatchHighlight_->setFrame({-5, 40.0 * n - 45, paletteColumnWidth() + 10, 50});
}

int KPXColorPaletteThemeView::getSwatchIndexForPoint(KPXDragManager& manager, cg::Point point) const {
    const double y = manager.convertDragDropLocationToView(point, container_.get()).y;
    const double h = container_->bounds().size.height;
    // The first fifth whose lower edge is not above the point wins: in a 200-point column y = 95
    // passes 40 and 80 and stops at 120, giving swatch 3. The horizontal position is not looked
    // at.
    for (int n = 1; n <= 5; ++n) {
        if (y <= 0.2 * n * h) return n;
    }
    return 0;
}

void KPXColorPaletteThemeView::selectSwatch(int k) {
    auto coordinator = colorPickerViewCoordinator();
    if (KPXColorValuePtr color = paletteEntry(k); coordinator && color) coordinator->selectColor(color);
    // The highlight moves even if there was no colour to pick, and it stays hidden or shown as
    // before; showColorSliderIndicator decides that.
    moveSwatchHighlight(k + 1);
}

void KPXColorPaletteThemeView::showColorSliderIndicator(bool show) { colorSwatchHighlight_->setHidden(!show); }

void KPXColorPaletteThemeView::dragManagerStartDraggingInViewAtLocation(KPXDragManager& manager,
                                                                        const ui::ViewPtr& view, cg::Point) {
    auto coordinator = colorPickerViewCoordinator();
    if (!coordinator || coordinator->currentTabSelection() != 2) return;
    bool onSwatch = false;
    // The touched view may be a swatch or something inside one; a null view matches none.
    for (const auto& swatch : swatches_) onSwatch = onSwatch || (view && view->isDescendantOfView(swatch.get()));
    if (!onSwatch) return;
    const auto palette = coordinator->colorPalette();
    const double w = paletteColumnWidth();
    // The image leaves a 5-point margin round a column of the same size as the one on screen,
    // hence w + 10 by 210.
    auto image = ui::View::make({0, 0, w + 10, 210});
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*image, 6, kpx::UIColorWithHex(0x000000, 0.1f), 5);
    auto themeView = std::make_shared<KPXColorThemeView>(cg::Rect{5, 5, w, 200});
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*themeView, 2, kpx::UIColorWithHex(0xFFFFFF, 1), 2);
    themeView->setFromTheme(palette);
    image->addSubview(themeView);
    // The drag carries the palette as fetched above, with this view as its source.
    manager.beginDragDragImageDataDataType(std::static_pointer_cast<ui::View>(shared_from_this()), image,
                                           std::make_shared<KPXColorThemeArray>(palette),
                                           KPXDragDataTypesPrivate::dragDataTypeColorTheme());
}

void KPXColorPaletteThemeView::dragManagerEnterSrcViewDataDataTypeAtLocation(KPXDragManager& manager,
                                                                            const ui::ViewPtr& src,
                                                                            const ns::Variant&,
                                                                            const std::string& type,
                                                                            cg::Point location) {
    if (type == KPXDragDataTypes::dragDataTypeColorChip()) {
        const int n = getSwatchIndexForPoint(manager, location);
        // The highlight is placed before it is shown, so it does not appear at an old swatch
        // first. Below the column the index is 0 and it stays at its last place.
        if (n >= 1 && n <= 5) moveSwatchHighlight(n);
        colorSwatchHighlight_->setHidden(false);
    } else if (std::dynamic_pointer_cast<KPXThemePickerTileView>(src)) {
        colorThemeHighlight_->setHidden(false);
    }
}

void KPXColorPaletteThemeView::dragManagerMoveSrcViewDataDataTypeAtLocation(KPXDragManager& manager,
                                                                           const ui::ViewPtr&, const ns::Variant&,
                                                                           const std::string& type,
                                                                           cg::Point location) {
    // The frame for a whole theme does not depend on the position, so a moving tile needs no work.
    if (type != KPXDragDataTypes::dragDataTypeColorChip()) return;
    const int n = getSwatchIndexForPoint(manager, location);
    if (n >= 1 && n <= 5) moveSwatchHighlight(n);
}

void KPXColorPaletteThemeView::dragManagerExitSrcViewDataDataTypeAtLocation(KPXDragManager&, const ui::ViewPtr& src,
                                                                           const ns::Variant&,
                                                                           const std::string& type, cg::Point) {
    // The tests mirror those on entering, so that the frame hidden is the one that was shown.
    if (type == KPXDragDataTypes::dragDataTypeColorChip()) {
        colorSwatchHighlight_->setHidden(true);
    } else if (std::dynamic_pointer_cast<KPXThemePickerTileView>(src)) {
        colorThemeHighlight_->setHidden(true);
    }
}

void KPXColorPaletteThemeView::dragManagerAcceptDropDataDataTypeAtLocation(KPXDragManager& manager,
                                                                          const ui::ViewPtr& src,
                                                                          const ns::Variant& data,
                                                                          const std::string& type,
                                                                          cg::Point location) {
    auto keep = shared_from_this();
    if (type == KPXDragDataTypes::dragDataTypeColorChip()) {
        // Hidden before the checks below, so a drop that is turned down clears the highlight too.
        colorSwatchHighlight_->setHidden(true);
        auto color = data.objectAs<KPXColorValue>();
        const int n = getSwatchIndexForPoint(manager, location);
        // A drop below the column has index 0 and changes nothing.
        if (!color || n < 1 || n > 5) return;
        setSwatchIndexToColor(n, color);
        // The coordinator is given the swatch number, 1 to 5, not the palette index that
        // paletteEntry takes.
        if (auto coordinator = colorPickerViewCoordinator()) coordinator->paletteColorChangedIndex(color, n);
    } else if (auto tile = std::dynamic_pointer_cast<KPXThemePickerTileView>(src)) {
        colorThemeHighlight_->setHidden(true);
        // The colours the drag started with: the row may have handed the tile to another theme since.
        const auto& theme = tile->draggedTheme().empty() ? tile->theme() : tile->draggedTheme();
        // A theme of any other size is dropped whole, so the column is not left partly replaced.
        if (theme.size() != 5) return;
        for (int n = 1; n <= 5; ++n) setSwatchIndexToColor(n, theme[static_cast<std::size_t>(n - 1)]);
        // One call reports the whole theme, rather than five single colour changes.
        if (auto coordinator = colorPickerViewCoordinator()) coordinator->paletteChanged(theme);
    }
}
