// The toolbar's hosting of the full colour picker, the mini colour slider and the layers panel: made on
// first use, placed beside the bar, opened and closed on the panel broadcast, their callbacks turned into
// commands.

#include <cmath>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/color_commands.h"
#include "app/Classes/control/commands/color_theme_commands.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/model/color_themes.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/view/nav/flyouts/nav_settings_brush.h"
#include "app/Classes/view/nav/flyouts/nav_settings_paint_bucket.h"
#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "app/Classes/view/nav/toolbar/nav_container_view.h"

namespace {

// Used only when the broadcast asks for kShowWithDelay; a plain kShow passes 0 instead.
constexpr float kColorPickerShowDelay = 0.65f;
// On the pad the panel's bottom edge sits this far above the bar's.
constexpr double kPadLayersPanelLift = 5;
// Share of the bar container's height that the panel may fill on the phone: a 500-point container
// allows 300. The pad allows the full height.
constexpr double kPhoneLayersPanelHeightShare = 0.6;

}  // namespace

// --- Colours ---------------------------------------------------------------------------------------

KPXColorValuePtr NavMainView::currentColor() const {
    // Only the paint bucket has a colour of its own here; every other tool falls through to the
    // active brush. Callers must accept null, which comes back when the settings object is
    // missing.
    if (currentToolSettings_ == kPaintBucket) {
        auto bucket = tool_settings::paintBucketSettings();
        return bucket ? bucket->color() : nullptr;
    }
    // This also covers tools that do not paint, so the picker opens on the active brush's colour
    // for them.
    auto brush = tool_settings::activeBrushSettings();
    return brush ? brush->color() : nullptr;
}

// Unlike currentColor(), this asks the flyout and not the settings model, so the answer is null
// until the flyout for the current tool exists.
KPXColorValuePtr NavMainView::previousColor() const {
    if (currentToolSettings_ == kPaintBucket) return navSettingsPaintBucket_ ? navSettingsPaintBucket_->previousColor() : nullptr;
    return navSettingsBrush_ ? navSettingsBrush_->previousColor() : nullptr;
}

// Only the flyout of the current tool is told; the other keeps whatever indicator it had.
void NavMainView::showPreviousColorIndicator(bool show) {
    if (currentToolSettings_ == kPaintBucket) {
        if (navSettingsPaintBucket_) navSettingsPaintBucket_->showPreviousColorIndicator(show);
    } else if (navSettingsBrush_) {
        navSettingsBrush_->showPreviousColorIndicator(show);
    }
}

// --- The two pickers -------------------------------------------------------------------------------

double NavMainView::panelX(double panelWidth, bool open) const {
    // `open` is the state of the bar, not of the panel. With a parent ending at x 1000, a bar 60
    // wide and a panel 300 wide, an open bar gives 640 on the right and 60 on the left; a closed
    // bar gives 1000 and 0, the parent's own edges.
    const double w = barWidth();
    const double r = parentBounds_.maxX();
    return isRight() ? (open ? r - w - panelWidth : r) : (open ? w : 0);
}

// Centres the picker on the bar container vertically. A container from y 20 with height 600 and a
// picker 400 high give 20 + (600 - 400) * 0.5 = 120. The picker's bounds must therefore have their
// final size before this is called.
cg::Point NavMainView::colorPickerAnchor(const KPXColorPickerView& picker, bool open) const {
    const cg::Rect container = navContainer_->frame();
    return {panelX(picker.bounds().width(), open), container.minY() + (container.height() - picker.bounds().height()) * 0.5};
}

// The y value stands for the panel's bottom edge, unlike the picker's anchor, so the panel can
// change height without a new anchor. A container ending at y 700 gives 695 on the pad and 700 on
// the phone.
cg::Point NavMainView::layersPanelAnchor(const LayersPanel& panel, bool open) const {
    const double bottom = navContainer_->frame().maxY();
    return {panelX(panel.frame().width(), open), isPad_ ? bottom - kPadLayersPanelLift : bottom};
}

// Panels not made yet are skipped; they take their anchor from the bar's state when they are
// created. Call this whenever the bar opens, closes or changes its frame, or existing panels stay
// at the old place.
void NavMainView::updatePanelAnchors(bool open) {
    if (layersSettings_) layersSettings_->setAnchorPoint(layersPanelAnchor(*layersSettings_, open));
    if (auto picker = colorPicker()) picker->setAnchorPoint(colorPickerAnchor(*picker, open));
    if (auto slider = colorPickerSlider()) slider->setAnchorPoint(colorPickerAnchor(*slider, open));
}

// Makes either picker from the same class. The slider variant gets the delegate but no themes
// provider, eyedropper, theme extraction or expanded view, and its palette is set each time it is
// shown. The caller stores the result.
std::shared_ptr<KPXColorPickerView> NavMainView::createColorPicker(bool slider) {
    auto picker = KPXColorPickerView::createColorPickerView(isRight(), currentColor());
    if (!picker) return nullptr;
    auto self = std::static_pointer_cast<NavMainView>(shared_from_this());
    picker->setPickerDelegate(std::static_pointer_cast<KPXColorPickerDelegate>(self));
    if (slider) {
        picker->setColorSliderEnabled(true);
    } else {
        // This view is also the source of the themes: the picker asks it through
        // numberOfThemesInColorPicker and getThemeAtIndexInColorPicker.
        picker->setThemesProvider(std::static_pointer_cast<KPXColorPickerThemesProvider>(self));
        picker->setEyeDropperButtonEnabled(true);
        picker->setThemeExtractionButtonEnabled(true);
        picker->setColorPickerExpandedViewEnabled(true);
        picker->setPalette(tool_settings::openPagePaletteColors());
    }
    // Behind the bar, so that it slides out from under it.
    insertSubviewAtIndex(picker, 0);
    // The anchor follows the bar's present state, since updatePanelAnchors could not reach a
    // picker that did not exist yet.
    picker->setAnchorPoint(colorPickerAnchor(*picker, mainNavViewState_ == kOpen));
    picker->setHidden(true);
    // Puts the picker in its closed state without animation, so that the first real opening starts
    // from there.
    picker->showColorPickerAnimatedDelay(false, false, 0);
    return picker;
}

// Opens or closes the full picker, making it on the first opening. A later call for the state it
// is already in does nothing, so the broadcast handler can ask for a close without checking first.
void NavMainView::showColorPickerAnimatedDelay(bool show, bool animated, float delay) {
    auto picker = colorPicker();
    // A missing picker counts as closed. A request to hide it returns here, so the creation below
    // runs only for an opening.
    if ((picker && picker->isShowing()) == show) return;
    if (!picker) {
        picker = createColorPicker(false);
        if (!picker) return;
        colorPicker_ = picker;
        // Called after colorPicker_ is set, so the member already refers to this picker while it
        // reads its themes.
        picker->themesDidChange();
    }
    if (show) {
        picker->setColor(currentColor());
        // Either flyout may be missing, which puts a null in this list. Both colour buttons are
        // marked, whichever tool is current.
        for (const auto& button : {navSettingsBrush_ ? navSettingsBrush_->btnColor() : nullptr,
                                   navSettingsPaintBucket_ ? navSettingsPaintBucket_->btnColor() : nullptr}) {
            if (button) button->setSelected(true);
        }
        // Runs at every opening, not just when the picker is made.
        SyncColorThemesCommand::perform();
    } else if (tool_settings::selectedTool() != kEyedropper) {
        // The eyedropper still compares against the previous colour.
        showPreviousColorIndicator(false);
    }
    picker->showColorPickerAnimatedDelay(show, animated, delay);
}

// The animation argument is unnamed and ignored: the slider always animates, without delay. As
// with the full picker, a missing slider counts as closed and is never created by a request to
// hide it.
void NavMainView::showColorPickerSliderAnimated(bool show, bool) {
    auto slider = colorPickerSlider();
    if ((slider && slider->isShowing()) == show) return;
    if (!slider) {
        slider = createColorPicker(true);
        if (!slider) return;
        colorPickerSlider_ = slider;
    }
    // The slider is kept between uses, so its colour, position and palette are renewed at each
    // opening; the page or tool may have changed since the last one.
    if (show) {
        slider->setColor(currentColor());
        slider->resetColorSlider();
        slider->setPalette(tool_settings::openPagePaletteColors());
    }
    slider->showColorPickerAnimatedDelay(show, true, 0);
}

void NavMainView::handleColorSliderTouchesMoved(float distance) {
    if (auto slider = colorPickerSlider()) slider->handleColorSliderTouchesMoved(distance);
}

// Tells both flyouts about the full picker's state, whatever tool is current. This does not move
// the picker, so callers pair it with showColorPickerAnimatedDelay.
void NavMainView::setColorPickersVisible(bool visible) {
    if (navSettingsBrush_) navSettingsBrush_->setColorPickerVisible(visible);
    if (navSettingsPaintBucket_) navSettingsPaintBucket_->setColorPickerVisible(visible);
}

// The same pairing for the mini slider, with showColorPickerSliderAnimated.
void NavMainView::setColorSlidersVisible(bool visible) {
    if (navSettingsBrush_) navSettingsBrush_->setColorSliderVisible(visible);
    if (navSettingsPaintBucket_) navSettingsPaintBucket_->setColorSliderVisible(visible);
}

// Closes both pickers and updates the flyouts to match. It can be called when neither picker has
// been made, as both show methods return early then.
void NavMainView::hideColorPickers() {
    showColorPickerAnimatedDelay(false, true, 0);
    setColorPickersVisible(false);
    showColorPickerSliderAnimated(false, true);
    setColorSlidersVisible(false);
}

void NavMainView::colorThemesChange() {
    if (auto picker = colorPicker()) picker->themesDidChange();
}

// Only pickers on screen are updated. A hidden one needs nothing, because both show methods set
// the current colour on opening.
void NavMainView::currentColorChange() {
    const auto color = currentColor();
    for (const auto& picker : {colorPicker(), colorPickerSlider()}) {
        if (picker && picker->isShowing()) picker->setColor(color);
    }
}

// --- Picker callbacks ------------------------------------------------------------------------------

void NavMainView::didSelectColorInColorPicker(const KPXColorValuePtr& color, KPXColorPickerView&) {
    SetColorForCurrentPaintingTool::performWithColor(color);
}

// The tool is selected before the panels are hidden: closing the picker clears the previous-colour
// indicator unless selectedTool() is already kEyedropper. In the other order the eyedropper would
// lose the colour it compares against.
void NavMainView::didTapEyedropperButtonInColorPicker(KPXColorPickerView&) {
    ToolSelectedCommand::performWithToolSelected(kEyedropper);
    hideAllPanelsExcept(NavNotification::kEyedropper);
}

void NavMainView::paletteColorChangedIndexInColorPicker(const KPXColorValuePtr& color, int index, KPXColorPickerView&) {
    SetSwatchWithColorCommand::performWithSwatchAndColor(index, color);
}

void NavMainView::paletteChangedInColorPicker(const std::vector<KPXColorValuePtr>& colors, KPXColorPickerView&) {
    SetColorThemeCommand::performWithColors(colors);
}

void NavMainView::didTapColorCaptureButton(KPXColorPickerView&) {
    if (auto delegate = navBarDelegate()) delegate->didTapColorCaptureButton();
}

// Gives 0 while the model or its themes are missing, so the picker has no index to ask for.
int NavMainView::numberOfThemesInColorPicker(KPXColorPickerView&) {
    auto model = Model::instance();
    return model && model->colorThemes() ? model->colorThemes()->numberOfThemes() : 0;
}

// A missing model or a null theme gives an empty list, so the caller must not count on five
// entries.
std::vector<KPXColorValuePtr> NavMainView::getThemeAtIndexInColorPicker(int index, KPXColorPickerView&) {
    auto model = Model::instance();
    auto theme = model && model->colorThemes() ? model->colorThemes()->getThemeAtIndex(index) : nullptr;
    if (!theme) return {};
    std::vector<KPXColorValuePtr> colors;
    // A theme is read as exactly five colours, indices 0 to 4.
    for (int i = 0; i < 5; ++i) colors.push_back(theme->themeColor(i));
    return colors;
}

void NavMainView::addThemeInColorPicker(const std::vector<KPXColorValuePtr>& colors, KPXColorPickerView&) {
    AddColorThemeCommand::performWithColors(colors);
}

void NavMainView::deleteThemeAtIndexInColorPicker(int index, KPXColorPickerView&) {
    DeleteColorThemesCommand::performWithThemeAtIndex(index);
}

// --- The layers panel ------------------------------------------------------------------------------

void NavMainView::createLayersPanel() {
    auto panel = LayersPanel::createPanel();
    auto self = std::static_pointer_cast<NavMainView>(shared_from_this());
    panel->setLayersDelegate(std::static_pointer_cast<LayersPanelDelegate>(self));
    // Stored before the setup below, so code reached from it can already find the panel through
    // layersSettings_.
    layersSettings_ = panel;
    panel->setHidden(true);
    insertSubviewAtIndex(panel, 0);
    panel->setAnchorPoint(layersPanelAnchor(*panel, mainNavViewState_ == kOpen));
    const double height = navContainer_->frame().height();
    // The limit is taken from the container's height at creation and is not renewed by
    // updatePanelAnchors.
    panel->setMaximumHeight(static_cast<float>(isPad_ ? height : kPhoneLayersPanelHeightShare * height));
    panel->setThumbnailExtent(static_cast<float>(parentBounds_.height()));
    if (isRight()) panel->setUIBorderLeft(true);
}

// Opens or closes the panel and keeps the toolbar button in step. Only an opening creates the
// panel; closing one that is missing or not displayed just deselects the button.
void NavMainView::showLayersAnimated(bool show, bool animated) {
    if (!layersSettings_ && show) createLayersPanel();
    if (show) {
        // The panel is kept while closed, so its layers are reloaded before each showing.
        layersSettings_->reloadAllLayers();
        layersSettings_->setPanelDisplayedAnimated(true, animated);
    } else if (layersSettings_ && layersSettings_->displayed()) {
        layersSettings_->setPanelDisplayedAnimated(false, animated);
    }
    layersButton_->setSelected(show);
}

// Goes through the button's action, as a tap would. The selected state, set by showLayersAnimated,
// tells whether the panel is already open, so an open one is left alone.
void NavMainView::showLayersPanel() {
    if (!layersButton_->isSelected()) navButtonAction(layersButton_);
}

void NavMainView::handleChooseImageFromFilePickerAction() {
    if (auto delegate = navBarDelegate()) delegate->chooseImageFromFilePicker();
}

// Decides whether a hide-all broadcast leaves the layers panel open. On the pad it is enough that
// the broadcast excludes the layers panel, undo/redo or pan/move; on the phone the page must also
// be waiting for a merge.
bool NavMainView::layersPanelSpared(const ns::Notification& hideAll) const {
    if (!isPad_) {
        auto state = tool_settings::openPageEditState();
        if (!state || state->editMode() != PageEditState::kEditModeMergePending) return false;
    }
    return NavNotification::excludes(hideAll, NavNotification::kLayersPanelUI) ||
           NavNotification::excludes(hideAll, NavNotification::kUndoRedo) ||
           NavNotification::excludes(hideAll, NavNotification::kPanMove);
}

// --- The broadcast ---------------------------------------------------------------------------------

void NavMainView::navNotification(const ns::Notification& notification) {
    // A hide-all is handled alone: any single-panel commands in the same notification are not
    // read.
    if (NavNotification::isHideAll(notification)) {
        hideColorPickers();
        if (!layersPanelSpared(notification)) showLayersAnimated(false, true);
        return;
    }
    const std::string picker = NavNotification::command(notification, NavNotification::kColorPickerUI);
    // Opening one of the three panels closes the other two. The blocks run in the order picker,
    // slider, layers, so if one notification asked to show several, the last would stay open.
    if (picker == NavNotification::kShow || picker == NavNotification::kShowWithDelay) {
        showColorPickerAnimatedDelay(true, true, picker == NavNotification::kShow ? 0 : kColorPickerShowDelay);
        setColorPickersVisible(true);
        showColorPickerSliderAnimated(false, true);
        setColorSlidersVisible(false);
        showLayersAnimated(false, true);
    } else if (picker == NavNotification::kHide) {
        showColorPickerAnimatedDelay(false, true, 0);
        setColorPickersVisible(false);
    }
    const std::string slider = NavNotification::command(notification, NavNotification::kColorPickerSliderUI);
    if (slider == NavNotification::kShow) {
        showColorPickerSliderAnimated(true, true);
        setColorSlidersVisible(true);
        showColorPickerAnimatedDelay(false, true, 0);
        setColorPickersVisible(false);
        showLayersAnimated(false, true);
    } else if (slider == NavNotification::kHide) {
        showColorPickerSliderAnimated(false, true);
        setColorSlidersVisible(false);
    }
    const std::string layers = NavNotification::command(notification, NavNotification::kLayersPanelUI);
    if (layers == NavNotification::kShow) {
        showLayersAnimated(true, true);
        // Closes both the full picker and the slider, and resets the flyouts with them.
        hideColorPickers();
        // The layers panel needs the bar open beside it, so a closed bar is opened here. The two
        // picker commands leave the bar as it is.
        if (mainNavViewState_ != kOpen) showMainNavAnimated(kOpen, true);
    } else if (layers == NavNotification::kHide) {
        showLayersAnimated(false, true);
    }
}
