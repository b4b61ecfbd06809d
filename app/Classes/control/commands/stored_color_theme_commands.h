#pragma once
// The colour-theme commands over the application model's stored themes: adding and deleting save the
// model and, when that worked, ask for an immediate synchronisation; a failed save is presented and
// skips it. A theme the service already has is only marked for removal, so that the next
// synchronisation deletes it there too.

#include <memory>

#include "app/Classes/control/commands/color_theme_commands.h"

class StoredColorThemeCommands : public IColorThemeCommands {
public:
    // New commands, installed in the slot.
    static std::shared_ptr<StoredColorThemeCommands> install();

    // Fewer than five colours make no theme: the service takes five swatches.
    void addColorTheme(const std::vector<KPXColorValuePtr>& colors) override;
    void deleteColorTheme(int index) override;
    void deleteColorThemes(const std::vector<ColorThemePtr>& themes) override;
    void setColorTheme(const std::vector<KPXColorValuePtr>& colors) override;
    void syncColorThemes() override;
};
