/*
 * Checks that the colour theme commands forward to whichever implementation is installed and do
 * nothing when there is none. The installed implementation is shared static state, so each test
 * sets it explicitly and removes it when done.
 */
#include <gtest/gtest.h>

#include "app/Classes/control/commands/color_theme_commands.h"
#include "testing/app/recording_color_theme_commands.h"

namespace {

std::vector<KPXColorValuePtr> fiveColors() {
    std::vector<KPXColorValuePtr> colors;
    for (int i = 0; i < 5; ++i) colors.push_back(KPXColorValue::colorWithRedGreenBlue(i / 4.0f, 0, 0));
    return colors;
}

TEST(ColorThemeCommandsTest, WithoutTheColourSubsystemEveryCommandDoesNothing) {
    // Clears the shared slot first, so the result does not depend on which test ran before.
    RecordingColorThemeCommands::uninstall();
    AddColorThemeCommand::performWithColors(fiveColors());
    DeleteColorThemesCommand::performWithThemeAtIndex(0);
    SetColorThemeCommand::performWithColors(fiveColors());
    SyncColorThemesCommand::perform();
    EXPECT_EQ(ColorThemeCommands::implementation(), nullptr);
}

TEST(ColorThemeCommandsTest, EachCommandReachesTheInstalledImplementationWithItsArguments) {
    auto commands = RecordingColorThemeCommands::install();
    const auto colors = fiveColors();
    AddColorThemeCommand::performWithColors(colors);
    DeleteColorThemesCommand::performWithThemeAtIndex(3);
    SetColorThemeCommand::performWithColors(colors);
    SyncColorThemesCommand::perform();
    RecordingColorThemeCommands::uninstall();
    // Sent after the implementation was removed, so it must not be counted: syncs stays at 1. The
    // recorder remains readable through the pointer held here.
    SyncColorThemesCommand::perform();

    ASSERT_EQ(commands->added.size(), 1u);
    EXPECT_EQ(commands->added[0], colors);
    EXPECT_EQ(commands->deleted, std::vector<int>{3});
    ASSERT_EQ(commands->themesSet.size(), 1u);
    EXPECT_EQ(commands->themesSet[0], colors);
    EXPECT_EQ(commands->syncs, 1);
}

}  // namespace
