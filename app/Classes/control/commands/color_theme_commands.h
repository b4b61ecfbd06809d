#pragma once
// The colour-theme commands as the toolbar's colour picker, colour capture and the drawing screen use
// them. The application's start-up installs the commands over the stored themes
// (stored_color_theme_commands.h) in the slot; while it is empty every command does nothing. Main thread
// only.

#include <memory>
#include <vector>

#include "app/Classes/control/commands/any_command.h"
#include "app/Classes/model/color_theme.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"

// What the colour subsystem provides.
class IColorThemeCommands {
public:
    virtual ~IColorThemeCommands() = default;
    // Adds a theme of the first five colours, saves, and on success asks for an immediate synchronisation;
    // a failure is presented as an error.
    virtual void addColorTheme(const std::vector<KPXColorValuePtr>& colors) = 0;
    // Removes the theme (one the service knows is marked for removal at the next synchronisation), saves,
    // and on success asks for an immediate synchronisation.
    virtual void deleteColorTheme(int index) = 0;
    // The same for each of the themes with one save; none only asks for the synchronisation.
    virtual void deleteColorThemes(const std::vector<ColorThemePtr>& themes) = 0;
    // Sets the open page's swatches 1 to 5; nothing without an open page or while an edit is under way.
    virtual void setColorTheme(const std::vector<KPXColorValuePtr>& colors) = 0;
    // A throttled synchronisation, and the number of stored themes to the usage analytics.
    virtual void syncColorThemes() = 0;
};

class ColorThemeCommands {
public:
    ColorThemeCommands() = delete;
    static std::shared_ptr<IColorThemeCommands> implementation();
    // Null empties the slot.
    static void setImplementation(std::shared_ptr<IColorThemeCommands> implementation);
};

class AddColorThemeCommand : public AnyCommand {
public:
    static void performWithColors(const std::vector<KPXColorValuePtr>& colors);
};

class DeleteColorThemesCommand : public AnyCommand {
public:
    // The index counts the themes not marked for removal.
    static void performWithThemeAtIndex(int index);
    static void performWithThemes(const std::vector<ColorThemePtr>& themes);
};

class SetColorThemeCommand : public AnyCommand {
public:
    // Five colours.
    static void performWithColors(const std::vector<KPXColorValuePtr>& colors);
};

class SyncColorThemesCommand : public AnyCommand {
public:
    static void perform();
};
