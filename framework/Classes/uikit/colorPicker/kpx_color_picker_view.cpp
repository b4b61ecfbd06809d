/*
 * Assembles the picker panel and acts as the coordinator of its two parts, the palette bar and the
 * tabbed view. The views nest as picker, border, container and then both parts; the picker and the
 * container clip, so sliding the border shows or hides the panel and changing its width expands or
 * collapses it. Choices made in the parts arrive through the coordinator methods, update the
 * stored colour or palette and go on to the delegate, while theme requests go to the themes
 * provider. Instances need build(), which the make function runs.
 */
#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view.h"

#include <utility>

#include "framework/Classes/uikit/colorPicker/kpx_color_palette_view.h"
#include "framework/Classes/uikit/colorPicker/kpx_tabbed_color_picker_view.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/quartz/transaction.h"

namespace {

// A static inside the function is created on first use, so a factory can be set during start-up
// whatever the order of other static objects. It is empty until setFactory() is called.
KPXColorPickerView::Factory& colorPickerFactorySlot() {
    static KPXColorPickerView::Factory factory;
    return factory;
}

// The width of the panel's border on every side.
double pickerBorderSize() {
    // Read once and kept for the rest of the run, so that all the frame arithmetic below works
    // with the same border.
    static const double size = KPXViewConstants::panelBorderPadding();
    return size;
}

bool pickerPadLayout() { return KPXViewConstants::layoutType() == 1; }

}  // namespace

// Leaves the child views null until build() runs, which is why many methods test them before use.
KPXColorPickerView::KPXColorPickerView(const cg::Rect& frame) : ui::View(frame) {}

void KPXColorPickerView::setFactory(Factory factory) { colorPickerFactorySlot() = std::move(factory); }

bool KPXColorPickerView::hasFactory() { return static_cast<bool>(colorPickerFactorySlot()); }

// Returns null when no factory is set; it does not fall back on newColorPickerView().
std::shared_ptr<KPXColorPickerView> KPXColorPickerView::createColorPickerView(bool right,
                                                                              const KPXColorValuePtr& initialColor) {
    if (!colorPickerFactorySlot()) return nullptr;
    return colorPickerFactorySlot()(right, initialColor);
}

std::shared_ptr<KPXColorPickerView> KPXColorPickerView::newColorPickerView(bool right,
                                                                           const KPXColorValuePtr& initialColor) {
    const double border = 2 * pickerBorderSize();
    // The inner width is the palette bar plus the tabbed view, 105 + 365 = 470 or 70 + 170 = 240,
    // and the height is that of the bar. These have to agree with createColorPaletteView() and
    // deltaColorPickerWidth().
    const cg::Size inner = pickerPadLayout() ? cg::Size{470, 376} : cg::Size{240, 354};
    return makeWithFrameToolbarPositionInitialColor({0, 0, inner.width + border, inner.height + border}, right,
                                                    initialColor);
}

// Construction takes two steps because build() calls shared_from_this(), which fails until a
// shared_ptr owns the object.
std::shared_ptr<KPXColorPickerView> KPXColorPickerView::makeWithFrameToolbarPositionInitialColor(
    const cg::Rect& frame, bool right, const KPXColorValuePtr& initialColor) {
    auto picker = std::make_shared<KPXColorPickerView>(frame);
    picker->build(right, initialColor);
    return picker;
}

// The width of the tabbed view, which is exactly what collapsing has to take off the panel.
double KPXColorPickerView::deltaColorPickerWidth() const { return pickerPadLayout() ? 365 : 170; }

void KPXColorPickerView::build(bool right, const KPXColorValuePtr& initialColor) {
    const double border = pickerBorderSize();
    rightHandSide_ = right;
    // There is no tabbed view yet, so this only stores the colour; the tabbed view receives the
    // same colour when it is created below.
    setColor(initialColor);
    setClipsToBounds(true);
    setBackgroundColor(std::nullopt);
    auto self = std::static_pointer_cast<KPXColorPickerView>(shared_from_this());
    // The picker owns both parts, so they get a weak pointer back; a strong one would form a cycle
    // and keep all three alive.
    const std::weak_ptr<KPXColorPickerViewCoordinator> coordinator = self;

    // Shifted toward the toolbar by the border's width, so that its toolbar-side edge lies outside the
    // clipped bounds and the border shows on three sides only.
    const cg::Rect b = bounds();
    colorPickerBorder_ = ui::View::make({right ? border : -border, 0, b.width(), b.height()});
    colorPickerBorder_->setBackgroundColor(KPXViewConstants::panelBorderColor());
    colorPickerBorder_->setAutoresizesSubviews(true);

    colorPaletteView_ = KPXColorPaletteView::createColorPaletteView(right);
    colorPaletteView_->setColorPickerViewCoordinator(coordinator);

    colorPickerContainer_ = ui::View::make({border, border, b.width() - 2 * border, colorPaletteView_->frame().height()});
    colorPickerContainer_->setBackgroundColor(cg::Color::rgb(1, 1, 1));
    // Cuts off the tabbed view when the container is narrowed to the width of the palette bar.
    colorPickerContainer_->setClipsToBounds(true);
    // The container follows the width of the border view, so expanding only has to resize the
    // outer one and the margins stay the same.
    colorPickerContainer_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    colorPickerBorder_->addSubview(colorPickerContainer_);
    colorPickerContainer_->addSubview(colorPaletteView_);

    const double paletteWidth = colorPaletteView_->frame().width();
    const cg::Rect container = colorPickerContainer_->frame();
    tabbedView_ = KPXTabbedColorPickerView::createTabbedViewWithFrame(
        {paletteWidth, 0, container.width() - paletteWidth, container.height()}, initialColor);
    tabbedView_->setColorPickerViewCoordinator(coordinator);
    colorPickerContainer_->addSubview(tabbedView_);
    addSubview(colorPickerBorder_);

    expanded_ = false;
    // The panel was laid out at its full width, and this call takes the tabbed part off. It has to
    // come after the container is attached, so that the container narrows as well.
    expandColorPickerAnimated(false, false);
}

// --- Configuration ---------------------------------------------------------------------------------

void KPXColorPickerView::setEyeDropperButtonEnabled(bool enabled) {
    // setColorPickerExpandedViewEnabled() reads this flag to decide how much height to remove, so
    // it has to be set before that call.
    eyeDropperButtonEnabled_ = enabled;
    if (colorPaletteView_) colorPaletteView_->eyedropperButton()->setHidden(!enabled);
}

void KPXColorPickerView::setThemeExtractionButtonEnabled(bool enabled) {
    themeExtractionButtonEnabled_ = enabled;
    if (tabbedView_) tabbedView_->themePickerTabView()->themeExtractionButton()->setHidden(!enabled);
}

// Applies the function to each view's own height, which keeps the picker and the border view
// taller than the container by the two borders. The palette bar is not resized here.
void KPXColorPickerView::setPanelHeights(const std::function<double(double)>& height) {
    for (ui::View* view : {static_cast<ui::View*>(this), colorPickerBorder_.get(), colorPickerContainer_.get()}) {
        cg::Rect f = view->frame();
        f.size.height = height(f.height());
        view->setFrame(f);
    }
}

void KPXColorPickerView::setColorPickerExpandedViewEnabled(bool enabled) {
    expandedViewEnabled_ = enabled;
    // Only false changes the layout, and it works from the heights at the time of the call.
    if (!colorPaletteView_ || enabled) return;
    const auto& disclosure = colorPaletteView_->disclosureButton();
    disclosure->setHidden(true);
    const double disclosureHeight = disclosure->frame().height();
    setPanelHeights([&](double h) { return h - disclosureHeight; });
    if (!eyeDropperButtonEnabled_) {
        const double eyedropperHeight = colorPaletteView_->eyedropperButton()->frame().height();
        const double bottomMargin = pickerPadLayout() ? 15 : 10;
        // With the eyedropper gone too, its height goes and a margin comes back. On the pad the
        // container shrinks from 376 to 316 and then to 291, while the swatches end at 265.
        setPanelHeights([&](double h) { return h - eyedropperHeight + bottomMargin; });
    }
}

void KPXColorPickerView::setColorSliderEnabled(bool enabled) {
    colorSliderEnabled_ = enabled;
    if (!colorPaletteView_) return;
    colorPaletteView_->setColorSliderEnabled(enabled);
    // Measured after the bar has switched modes, so the container ends up as high as the bar.
    // Entering on the pad from the standard height gives 380 - 376 = 4; a shortened panel grows by
    // more.
    const double d = colorPaletteView_->frame().height() - colorPickerContainer_->frame().height();
    setPanelHeights([&](double h) { return h + d; });
}

void KPXColorPickerView::setPalette(const std::vector<KPXColorValuePtr>& colors) {
    // Stored first, since setSwatches() is given no colours. Unlike paletteChanged(), this does
    // not tell the delegate.
    palette_ = colors;
    if (colorPaletteView_) colorPaletteView_->colorPaletteThemeView()->setSwatches();
}

// Updates the picker without telling the delegate; selectColor() adds that call.
void KPXColorPickerView::setColor(const KPXColorValuePtr& color) {
    color_ = color;
    if (tabbedView_) tabbedView_->setSelectedColor();
}

void KPXColorPickerView::setAnchorPoint(cg::Point point) {
    cg::Rect f = frame();
    if (f.origin == point) return;
    f.origin = point;
    setFrame(f);
}

// --- Showing, hiding, expanding --------------------------------------------------------------------

void KPXColorPickerView::showColorPickerAnimatedDelay(bool show, bool animated, float delay) {
    // Records the requested state at once, before any delay or animation has run.
    showing_ = show;
    if (!colorPickerBorder_) return;
    ca::Transaction::begin();
    layer()->removeAllAnimations();
    ca::Transaction::commit();

    // Held weakly so that a delayed or running animation does not keep a released picker alive;
    // both blocks then do nothing.
    const std::weak_ptr<KPXColorPickerView> weakPicker = std::static_pointer_cast<KPXColorPickerView>(shared_from_this());
    auto step = [weakPicker, show] {
        auto picker = weakPicker.lock();
        if (!picker) return;
        const double border = pickerBorderSize();
        const cg::Rect r = picker->colorPickerBorder_->frame();
        const cg::Rect b = picker->bounds();
        double x;
        if (show) {
            picker->setHidden(false);
            // The same resting place as in build() and expandColorPickerAnimated(), one border
            // beyond the toolbar side. For a collapsed pad panel on the right with a border of 1,
            // it is 472 - 107 + 1 = 366.
            x = picker->rightHandSide_ ? b.maxX() - r.width() + border : b.minX() - border;
        } else {
            // Wholly outside the clipped bounds, under the toolbar.
            x = picker->rightHandSide_ ? b.maxX() + border : b.minX() - r.width() - border;
        }
        // A view's frame is only meaningful under the identity transform, so the transform is
        // reset before the frame is set.
        picker->colorPickerBorder_->setTransform(cg::AffineTransform::identity());
        picker->colorPickerBorder_->setFrame({x, r.minY(), r.width(), r.height()});
    };
    auto completion = [weakPicker, show](bool finished) {
        auto picker = weakPicker.lock();
        // An interrupted hide reports false and must not hide a picker that has been shown again
        // in the meantime.
        if (picker && !show && finished) picker->setHidden(true);
    };
    if (animated) {
        ui::View::animateWithDuration(show ? kShowDuration : kHideDuration, delay, 0, step, completion);
    } else {
        // Runs the same two blocks as the animated path, so both end in the same state.
        step();
        completion(true);
    }
}

// The width changes by delta relative to the present one, so calls have to alternate between
// expanding and collapsing; disclosureAction() does so by passing the opposite of the current
// state.
void KPXColorPickerView::expandColorPickerAnimated(bool expand, bool animated) {
    expanded_ = expand;
    if (!colorPickerBorder_) return;
    const double delta = deltaColorPickerWidth();
    const double border = pickerBorderSize();
    auto resize = [this, expand, delta, border] {
        cg::Rect r = colorPickerBorder_->frame();
        if (expand) {
            // On the right the toolbar-side edge has to stay put while the other one moves. On the
            // pad with a border of 1, collapsed 366 + 107 and expanded 1 + 472 both end at 473.
            if (rightHandSide_) r.origin.x = border;
            r.size.width += delta;
        } else {
            if (rightHandSide_) r.origin.x = delta + border;
            r.size.width -= delta;
        }
        colorPickerBorder_->setFrame(r);
    };
    if (animated) ui::View::animateWithDuration(kExpandDuration, resize);
    else resize();
}

// --- Themes and the colour slider ------------------------------------------------------------------

void KPXColorPickerView::themesDidChange() {
    // The picker stores no themes itself, so the grid has to be reloaded when the provider's list
    // changes.
    if (tabbedView_) tabbedView_->themePickerTabView()->themePickerGridView()->reloadGridData();
}

void KPXColorPickerView::scrollThemePickerToTop(bool animated) {
    if (tabbedView_) tabbedView_->themePickerTabView()->themePickerGridView()->scrollGridViewToTop(animated);
}

void KPXColorPickerView::resetColorSlider() {
    if (colorSliderEnabled_ && colorPaletteView_) colorPaletteView_->resetColorSlider();
}

void KPXColorPickerView::handleColorSliderTouchesMoved(float distance) {
    if (colorSliderEnabled_ && colorPaletteView_) colorPaletteView_->handleColorSliderTouchesMoved(distance);
}

// --- The coordinator -------------------------------------------------------------------------------

int KPXColorPickerView::currentTabSelection() { return tabbedView_ ? tabbedView_->currentTabSelection() : 0; }

// The colour is stored before the delegate hears of it, so a delegate that looks at the picker
// finds the new one.
void KPXColorPickerView::selectColor(const KPXColorValuePtr& color) {
    setColor(color);
    if (auto delegate = pickerDelegate()) delegate->didSelectColorInColorPicker(color, *this);
}

void KPXColorPickerView::didTapEyedropperButton() {
    if (auto delegate = pickerDelegate()) delegate->didTapEyedropperButtonInColorPicker(*this);
}

void KPXColorPickerView::paletteColorChangedIndex(const KPXColorValuePtr& color, int index) {
    // The index counts from 1, so index 5 is palette_[4]. An index of 0 or 6, a null colour or a
    // place beyond a short palette is ignored, and the delegate is not told.
    if (index < 1 || index > 5 || !color || index > static_cast<int>(palette_.size())) return;
    palette_[static_cast<std::size_t>(index - 1)] = color;
    if (auto delegate = pickerDelegate()) delegate->paletteColorChangedIndexInColorPicker(color, index, *this);
}

// Accepts a theme whole or not at all: everything is checked before palette_ changes, so a theme
// of four colours or one with a null entry leaves the old palette in place.
void KPXColorPickerView::paletteChanged(const std::vector<KPXColorValuePtr>& theme) {
    if (theme.size() != 5) return;
    for (const auto& c : theme) {
        if (!c) return;
    }
    palette_ = theme;
    if (auto delegate = pickerDelegate()) delegate->paletteChangedInColorPicker(theme, *this);
}

// Without a provider the picker reports no themes, and getThemeAtIndex() gives an empty one.
int KPXColorPickerView::numberOfThemesInColorPicker() {
    auto provider = themesProvider();
    return provider ? provider->numberOfThemesInColorPicker(*this) : 0;
}

std::vector<KPXColorValuePtr> KPXColorPickerView::getThemeAtIndex(int index) {
    auto provider = themesProvider();
    return provider ? provider->getThemeAtIndexInColorPicker(index, *this) : std::vector<KPXColorValuePtr>{};
}

void KPXColorPickerView::addTheme(const std::vector<KPXColorValuePtr>& theme) {
    if (auto provider = themesProvider()) provider->addThemeInColorPicker(theme, *this);
}

void KPXColorPickerView::deleteThemeAtIndex(int index) {
    if (auto provider = themesProvider()) provider->deleteThemeAtIndexInColorPicker(index, *this);
}

void KPXColorPickerView::didTapColorCaptureButton() {
    if (auto delegate = pickerDelegate()) delegate->didTapColorCaptureButton(*this);
}

// The picker keeps its full width when collapsed, so a touch that meets none of its subviews is
// let through to what lies beneath. On the pad with a border of 1, a collapsed panel covers 106 of
// 472 points.
ui::ViewPtr KPXColorPickerView::hitTest(cg::Point point, ui::Event* event) {
    ui::ViewPtr hit = ui::View::hitTest(point, event);
    return hit.get() == this ? nullptr : hit;
}
