/*
 * Forwards each colour-theme command to whichever implementation is installed in one shared slot,
 * and does nothing while the slot is empty.
 */
#include "app/Classes/control/commands/color_theme_commands.h"

#include <utility>

namespace {

// A function-local static is built on first use, so the slot is ready even for a caller that runs
// during static initialisation.
std::shared_ptr<IColorThemeCommands>& slot() {
    static std::shared_ptr<IColorThemeCommands> implementation;
    return implementation;
}

}  // namespace

std::shared_ptr<IColorThemeCommands> ColorThemeCommands::implementation() { return slot(); }

void ColorThemeCommands::setImplementation(std::shared_ptr<IColorThemeCommands> implementation) {
    slot() = std::move(implementation);
}

void AddColorThemeCommand::performWithColors(const std::vector<KPXColorValuePtr>& colors) {
    // The local shared pointer keeps the implementation alive through the call, even if the slot
    // is replaced meanwhile.
    if (auto commands = slot()) commands->addColorTheme(colors);
}

void DeleteColorThemesCommand::performWithThemeAtIndex(int index) {
    if (auto commands = slot()) commands->deleteColorTheme(index);
}

void DeleteColorThemesCommand::performWithThemes(const std::vector<ColorThemePtr>& themes) {
    if (auto commands = slot()) commands->deleteColorThemes(themes);
}

void SetColorThemeCommand::performWithColors(const std::vector<KPXColorValuePtr>& colors) {
    if (auto commands = slot()) commands->setColorTheme(colors);
}

void SyncColorThemesCommand::perform() {
    if (auto commands = slot()) commands->syncColorThemes();
}
