#pragma once
// The colour picker as the toolbar and the tool settings use it: the full picker (palette bar, colour tabs
// and themes) and, with its colour slider enabled, the mini colour slider beside a flyout. The colour
// subsystem fills the factory slot with its picker; while the slot is empty no picker is made, so none
// ever opens. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/uikit/view.h"

class KPXColorPickerView;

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

// The base keeps what it is told, so that the owners' pickers and the tests' fakes only add their own
// drawing and behaviour.
class KPXColorPickerView : public ui::View {
public:
    // right: the toolbar is on the right edge of the screen.
    using Factory = std::function<std::shared_ptr<KPXColorPickerView>(bool right, const KPXColorValuePtr& initialColor)>;

    explicit KPXColorPickerView(const cg::Rect& frame = {});

    // The slot; an empty function empties it.
    static void setFactory(Factory factory);
    static bool hasFactory();
    // A new picker sized for the layout type and showing the colour; null while the slot is empty.
    static std::shared_ptr<KPXColorPickerView> createColorPickerView(bool right, const KPXColorValuePtr& initialColor);

    virtual void setPickerDelegate(std::weak_ptr<KPXColorPickerDelegate> delegate) { pickerDelegate_ = std::move(delegate); }
    std::shared_ptr<KPXColorPickerDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }
    virtual void setThemesProvider(std::weak_ptr<KPXColorPickerThemesProvider> provider) { themesProvider_ = std::move(provider); }
    std::shared_ptr<KPXColorPickerThemesProvider> themesProvider() const { return themesProvider_.lock(); }

    virtual void setEyeDropperButtonEnabled(bool enabled) { eyeDropperButtonEnabled_ = enabled; }
    bool eyeDropperButtonEnabled() const { return eyeDropperButtonEnabled_; }
    virtual void setThemeExtractionButtonEnabled(bool enabled) { themeExtractionButtonEnabled_ = enabled; }
    bool themeExtractionButtonEnabled() const { return themeExtractionButtonEnabled_; }
    virtual void setColorPickerExpandedViewEnabled(bool enabled) { expandedViewEnabled_ = enabled; }
    bool colorPickerExpandedViewEnabled() const { return expandedViewEnabled_; }
    // With the colour slider the view works as the mini colour slider.
    virtual void setColorSliderEnabled(bool enabled) { colorSliderEnabled_ = enabled; }
    bool colorSliderEnabled() const { return colorSliderEnabled_; }

    // Five colours.
    virtual void setPalette(const std::vector<KPXColorValuePtr>& colors) { palette_ = colors; }
    const std::vector<KPXColorValuePtr>& palette() const { return palette_; }
    virtual void setColor(const KPXColorValuePtr& color) { color_ = color; }
    const KPXColorValuePtr& color() const { return color_; }

    // Opens or closes the picker after `delay` seconds.
    virtual void showColorPickerAnimatedDelay(bool show, bool animated, float delay) { showing_ = show; }
    virtual bool isShowing() const { return showing_; }

    // Reloads the themes from the provider.
    virtual void themesDidChange() {}
    virtual void scrollThemePickerToTop(bool animated) {}
    virtual void resetColorSlider() {}
    // The vertical movement of a flyout colour button's drag.
    virtual void handleColorSliderTouchesMoved(float distance) {}

    // The top-left corner of the view in its superview; a different point moves the view there.
    cg::Point anchorPoint() const { return frame().origin; }
    virtual void setAnchorPoint(cg::Point point);

private:
    std::weak_ptr<KPXColorPickerDelegate> pickerDelegate_;
    std::weak_ptr<KPXColorPickerThemesProvider> themesProvider_;
    bool eyeDropperButtonEnabled_ = false;
    bool themeExtractionButtonEnabled_ = false;
    bool expandedViewEnabled_ = false;
    bool colorSliderEnabled_ = false;
    std::vector<KPXColorValuePtr> palette_;
    KPXColorValuePtr color_;
    bool showing_ = false;
};
