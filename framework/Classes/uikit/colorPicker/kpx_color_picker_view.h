#pragma once
// The colour picker beside the drawing toolbar: a narrow palette bar that its disclosure button widens into
// the tabbed RGB, HSB and themes picker. It is the coordinator of everything inside it, and talks to its
// host only through the delegate and the themes provider; it owns no model, only the current colour and a
// copy of the five palette colours, and reports every change to the host, which turns it into commands.
// The toolbar makes two: the full picker and, with the colour slider enabled, the slider-only picker that
// follows a drag on a flyout's colour button.
//
// The toolbar reaches pickers through the factory slot, which the application fills at launch with
// `newColorPickerView`; while it is empty no picker is made. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view_coordinator.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/uikit/view.h"

class KPXColorPickerView;
class KPXColorPaletteView;
class KPXTabbedColorPickerView;

class KPXColorPickerDelegate {
public:
    virtual ~KPXColorPickerDelegate() = default;
    virtual void didSelectColorInColorPicker(const KPXColorValuePtr& color, KPXColorPickerView& picker) = 0;
    virtual void didTapEyedropperButtonInColorPicker(KPXColorPickerView& picker) = 0;
    // One swatch of the palette bar took a new colour; swatches are counted 1 to 5, as the swatch commands count them.
    virtual void paletteColorChangedIndexInColorPicker(const KPXColorValuePtr& color, int index,
                                                      KPXColorPickerView& picker) = 0;
    // The whole palette bar changed: five colours.
    virtual void paletteChangedInColorPicker(const std::vector<KPXColorValuePtr>& colors,
                                             KPXColorPickerView& picker) = 0;
    virtual void didTapColorCaptureButton(KPXColorPickerView& picker) = 0;
};

// Themes are arrays of five colours.
class KPXColorPickerThemesProvider {
public:
    virtual ~KPXColorPickerThemesProvider() = default;
    virtual int numberOfThemesInColorPicker(KPXColorPickerView& picker) = 0;
    virtual std::vector<KPXColorValuePtr> getThemeAtIndexInColorPicker(int index, KPXColorPickerView& picker) = 0;
    virtual void addThemeInColorPicker(const std::vector<KPXColorValuePtr>& colors, KPXColorPickerView& picker) = 0;
    virtual void deleteThemeAtIndexInColorPicker(int index, KPXColorPickerView& picker) = 0;
};

// A view made with the plain constructor has no panel: it only keeps what it is told, so that test doubles
// of the host's picker add their own recording on top.
class KPXColorPickerView : public ui::View, public KPXColorPickerViewCoordinator {
public:
    // right: the toolbar is on the right edge of the screen.
    using Factory = std::function<std::shared_ptr<KPXColorPickerView>(bool right, const KPXColorValuePtr& initialColor)>;

    static constexpr double kShowDuration = 0.4;
    static constexpr double kHideDuration = 0.25;
    static constexpr double kExpandDuration = 0.4;

    explicit KPXColorPickerView(const cg::Rect& frame = {});

    // The slot; an empty function empties it.
    static void setFactory(Factory factory);
    static bool hasFactory();
    // A new picker from the slot; null while the slot is empty.
    static std::shared_ptr<KPXColorPickerView> createColorPickerView(bool right, const KPXColorValuePtr& initialColor);
    // The picker itself, collapsed, at the creation size for the layout type, origin (0, 0).
    static std::shared_ptr<KPXColorPickerView> newColorPickerView(bool right, const KPXColorValuePtr& initialColor);
    static std::shared_ptr<KPXColorPickerView> makeWithFrameToolbarPositionInitialColor(
        const cg::Rect& frame, bool right, const KPXColorValuePtr& initialColor);

    virtual void setPickerDelegate(std::weak_ptr<KPXColorPickerDelegate> delegate) { pickerDelegate_ = std::move(delegate); }
    std::shared_ptr<KPXColorPickerDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }
    virtual void setThemesProvider(std::weak_ptr<KPXColorPickerThemesProvider> provider) { themesProvider_ = std::move(provider); }
    std::shared_ptr<KPXColorPickerThemesProvider> themesProvider() const { return themesProvider_.lock(); }

    virtual void setEyeDropperButtonEnabled(bool enabled);
    bool eyeDropperButtonEnabled() const { return eyeDropperButtonEnabled_; }
    virtual void setThemeExtractionButtonEnabled(bool enabled);
    bool themeExtractionButtonEnabled() const { return themeExtractionButtonEnabled_; }
    // Disabling also shortens the panel by the disclosure button (and the eyedropper button when that is off).
    virtual void setColorPickerExpandedViewEnabled(bool enabled);
    bool colorPickerExpandedViewEnabled() const { return expandedViewEnabled_; }
    // With the colour slider the view works as the slider-only picker; the panel follows the bar's height.
    virtual void setColorSliderEnabled(bool enabled);
    bool colorSliderEnabled() const { return colorSliderEnabled_; }
    bool rightHandSide() const { return rightHandSide_; }

    // Five colours; the swatches repaint from them.
    virtual void setPalette(const std::vector<KPXColorValuePtr>& colors);
    const std::vector<KPXColorValuePtr>& palette() const { return palette_; }
    // Shown in the tabs; nothing is reported.
    virtual void setColor(const KPXColorValuePtr& color);
    const KPXColorValuePtr& color() const { return color_; }

    void showColorPicker(bool show, bool animated) { showColorPickerAnimatedDelay(show, animated, 0); }
    // Slides the panel in or out after `delay` seconds; `isShowing` follows the request at once.
    virtual void showColorPickerAnimatedDelay(bool show, bool animated, float delay);
    virtual bool isShowing() const { return showing_; }

    // Reloads the themes from the provider.
    virtual void themesDidChange();
    virtual void scrollThemePickerToTop(bool animated);
    // Colour-slider mode only: a new gesture from the current colour.
    virtual void resetColorSlider();
    // Colour-slider mode only: the vertical movement of a flyout colour button's drag.
    virtual void handleColorSliderTouchesMoved(float distance);

    // The top-left corner of the view in its superview; a different point moves the view there.
    cg::Point anchorPoint() const { return frame().origin; }
    virtual void setAnchorPoint(cg::Point point);

    const std::shared_ptr<KPXColorPaletteView>& colorPaletteView() const { return colorPaletteView_; }
    const std::shared_ptr<KPXTabbedColorPickerView>& tabbedView() const { return tabbedView_; }
    const ui::ViewPtr& colorPickerContainer() const { return colorPickerContainer_; }
    const ui::ViewPtr& colorPickerBorder() const { return colorPickerBorder_; }
    // The width expanding reveals.
    double deltaColorPickerWidth() const;

    // The coordinator, as the pieces inside see the picker.
    void expandColorPickerAnimated(bool expand, bool animated) override;
    bool isExpanded() override { return expanded_; }
    int currentTabSelection() override;
    std::vector<KPXColorValuePtr> colorPalette() override { return palette_; }
    KPXColorValuePtr color() override { return color_; }
    void selectColor(const KPXColorValuePtr& color) override;
    void didTapEyedropperButton() override;
    // Swatches 1..5 only; the host's palette may be short (no open page), then nothing changes.
    void paletteColorChangedIndex(const KPXColorValuePtr& color, int index) override;
    // Themes of five colours only.
    void paletteChanged(const std::vector<KPXColorValuePtr>& theme) override;
    int numberOfThemesInColorPicker() override;
    std::vector<KPXColorValuePtr> getThemeAtIndex(int index) override;
    void addTheme(const std::vector<KPXColorValuePtr>& theme) override;
    void deleteThemeAtIndex(int index) override;
    void didTapColorCaptureButton() override;

    // The transparent area around the panel lets touches through to the views beneath; touches that do reach
    // the picker go no further along the responder chain.
    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;
    void touchesBegan(const ui::TouchSet&, ui::Event*) override {}
    void touchesMoved(const ui::TouchSet&, ui::Event*) override {}
    void touchesEnded(const ui::TouchSet&, ui::Event*) override {}
    void touchesCancelled(const ui::TouchSet&, ui::Event*) override {}

private:
    void build(bool right, const KPXColorValuePtr& initialColor);
    // The view's, the panel's and the container's heights, each mapped by `height`.
    void setPanelHeights(const std::function<double(double)>& height);

    std::weak_ptr<KPXColorPickerDelegate> pickerDelegate_;
    std::weak_ptr<KPXColorPickerThemesProvider> themesProvider_;
    bool eyeDropperButtonEnabled_ = false;
    bool themeExtractionButtonEnabled_ = false;
    bool expandedViewEnabled_ = false;
    bool colorSliderEnabled_ = false;
    bool expanded_ = false;
    bool rightHandSide_ = false;
    std::vector<KPXColorValuePtr> palette_;
    KPXColorValuePtr color_;
    bool showing_ = false;
    std::shared_ptr<KPXColorPaletteView> colorPaletteView_;
    std::shared_ptr<KPXTabbedColorPickerView> tabbedView_;
    ui::ViewPtr colorPickerContainer_;
    ui::ViewPtr colorPickerBorder_;
};
