/*
 * Keeps the arguments of each theme request in a vector for its kind, and counts syncs, without
 * changing any theme. A test calls install(), runs the code under test, reads the vectors through
 * the returned pointer and ends with uninstall(), which is what empties the slot.
 */
#pragma once
// Theme commands that only record what they are asked; installed in the slot for the life of the object.

#include <memory>
#include <vector>

#include "app/Classes/control/commands/color_theme_commands.h"

class RecordingColorThemeCommands : public IColorThemeCommands {
public:
    static std::shared_ptr<RecordingColorThemeCommands> install() {
        auto commands = std::make_shared<RecordingColorThemeCommands>();
        ColorThemeCommands::setImplementation(commands);
        return commands;
    }
    static void uninstall() { ColorThemeCommands::setImplementation(nullptr); }

    void addColorTheme(const std::vector<KPXColorValuePtr>& colors) override { added.push_back(colors); }
    void deleteColorTheme(int index) override { deleted.push_back(index); }
    void deleteColorThemes(const std::vector<ColorThemePtr>& themes) override { deletedThemes.push_back(themes); }
    void setColorTheme(const std::vector<KPXColorValuePtr>& colors) override { themesSet.push_back(colors); }
    void syncColorThemes() override { ++syncs; }

    // Order is kept within one vector but not between them, so an add and a delete cannot be put
    // in sequence.
    std::vector<std::vector<KPXColorValuePtr>> added;
    std::vector<int> deleted;
    std::vector<std::vector<ColorThemePtr>> deletedThemes;
    std::vector<std::vector<KPXColorValuePtr>> themesSet;
    int syncs = 0;
};
