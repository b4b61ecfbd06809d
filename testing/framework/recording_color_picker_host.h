/*
 * Turns a picker's callbacks into lines of one shared list, so a test can check the order of
 * messages across both interfaces. Counting and fetching themes read a list that the test fills,
 * and leave no line in the log. The picker argument is ignored, so several pickers sharing a host
 * are not told apart.
 */
#pragma once
// A colour picker's host that logs every delegate and themes-provider message, in order, as text
// ("didSelectColor RGB: 1 0 0", "paletteColorChanged 3 RGB: ...", "eyedropper", "capture"), and answers
// theme questions from a plain list.

#include <string>
#include <vector>

#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view.h"

namespace kpx::testing {

class RecordingColorPickerHost : public KPXColorPickerDelegate, public KPXColorPickerThemesProvider {
public:
    // A null colour is accepted here and logged as "nil"; the pointer itself is kept in `selected`
    // as well.
    void didSelectColorInColorPicker(const KPXColorValuePtr& color, KPXColorPickerView&) override {
        selected.push_back(color);
        log.push_back("didSelectColor " + (color ? color->description() : std::string("nil")));
    }
    void didTapEyedropperButtonInColorPicker(KPXColorPickerView&) override { log.push_back("eyedropper"); }
    // Unlike a selection, this needs a non-null colour, because its description is read without a
    // check.
    void paletteColorChangedIndexInColorPicker(const KPXColorValuePtr& color, int index, KPXColorPickerView&) override {
        log.push_back("paletteColorChanged " + std::to_string(index) + " " + color->description());
    }
    void paletteChangedInColorPicker(const std::vector<KPXColorValuePtr>& colors, KPXColorPickerView&) override {
        log.push_back("paletteChanged " + std::to_string(colors.size()));
    }
    void didTapColorCaptureButton(KPXColorPickerView&) override { log.push_back("capture"); }

    int numberOfThemesInColorPicker(KPXColorPickerView&) override { return static_cast<int>(themes.size()); }
    std::vector<KPXColorValuePtr> getThemeAtIndexInColorPicker(int index, KPXColorPickerView&) override {
        // An index outside the list, such as 2 with two themes, gives an empty theme.
        return index >= 0 && index < static_cast<int>(themes.size()) ? themes[static_cast<std::size_t>(index)]
                                                                      : std::vector<KPXColorValuePtr>{};
    }
    // Adding and deleting are only logged; `themes` stays as the test set it.
    void addThemeInColorPicker(const std::vector<KPXColorValuePtr>& colors, KPXColorPickerView&) override {
        log.push_back("addTheme " + std::to_string(colors.size()));
    }
    void deleteThemeAtIndexInColorPicker(int index, KPXColorPickerView&) override {
        log.push_back("deleteTheme " + std::to_string(index));
    }

    std::vector<std::vector<KPXColorValuePtr>> themes;
    std::vector<std::string> log;
    std::vector<KPXColorValuePtr> selected;
};

}  // namespace kpx::testing
