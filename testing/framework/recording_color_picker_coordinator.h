#pragma once
// A colour picker coordinator that answers from plain fields and logs every call, in order, as text
// ("selectColor RGB: 1 0 0", "paletteColorChanged 3 RGB: ..."). A slider tab given as `echoTab` hears each
// selected colour back, as the picker echoes it to the visible tab.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view_coordinator.h"
#include "framework/Classes/uikit/colorPicker/kpx_slider_based_color_picker_tab.h"

namespace kpx::testing {

class RecordingColorPickerCoordinator : public KPXColorPickerViewCoordinator {
public:
    void expandColorPickerAnimated(bool expand, bool animated) override {
        expanded = expand;
        log.push_back(std::string("expand ") + (expand ? "yes" : "no") + (animated ? " animated" : ""));
    }
    bool isExpanded() override { return expanded; }
    int currentTabSelection() override { return tab; }
    std::vector<KPXColorValuePtr> colorPalette() override { return palette; }
    KPXColorValuePtr color() override { return current; }
    void selectColor(const KPXColorValuePtr& c) override {
        selected.push_back(c);
        log.push_back("selectColor " + (c ? c->description() : std::string("nil")));
        current = c;
        if (auto t = echoTab.lock()) t->setSelectedColor(c);
    }
    void didTapEyedropperButton() override { log.push_back("eyedropper"); }
    void paletteColorChangedIndex(const KPXColorValuePtr& c, int index) override {
        log.push_back("paletteColorChanged " + std::to_string(index) + " " + c->description());
    }
    void paletteChanged(const std::vector<KPXColorValuePtr>& theme) override {
        palettes.push_back(theme);
        log.push_back("paletteChanged " + std::to_string(theme.size()));
    }
    int numberOfThemesInColorPicker() override { return static_cast<int>(themes.size()); }
    std::vector<KPXColorValuePtr> getThemeAtIndex(int index) override {
        return index >= 0 && index < static_cast<int>(themes.size()) ? themes[static_cast<std::size_t>(index)]
                                                                      : std::vector<KPXColorValuePtr>{};
    }
    void addTheme(const std::vector<KPXColorValuePtr>& theme) override {
        added.push_back(theme);
        log.push_back("addTheme " + std::to_string(theme.size()));
        if (storesThemes) themes.insert(themes.begin(), theme);
    }
    void deleteThemeAtIndex(int index) override {
        log.push_back("deleteTheme " + std::to_string(index));
        if (storesThemes && index >= 0 && index < static_cast<int>(themes.size())) themes.erase(themes.begin() + index);
    }
    void didTapColorCaptureButton() override { log.push_back("capture"); }

    bool expanded = true;
    int tab = 0;
    std::vector<KPXColorValuePtr> palette;
    KPXColorValuePtr current;
    std::vector<std::vector<KPXColorValuePtr>> themes;
    std::weak_ptr<KPXSliderBasedColorPickerTab> echoTab;
    // Whether added themes join `themes` (newest first) and deleted ones leave it, as the host's commands do.
    bool storesThemes = false;

    std::vector<std::string> log;
    std::vector<KPXColorValuePtr> selected;
    std::vector<std::vector<KPXColorValuePtr>> palettes;
    std::vector<std::vector<KPXColorValuePtr>> added;
};

}  // namespace kpx::testing
