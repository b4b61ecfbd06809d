/*
 * Checks the collection of colour themes kept in the model storage. ColorThemes works on the
 * storage's objects and offers two views of them: the ordinary list and one that includes themes
 * marked for deletion, with the newest theme first. Changes to the collection are announced
 * through changeCount, which observers can watch. A theme has five colours, and records that bring
 * more or fewer must be fitted to that number.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/Classes/model/color_themes.h"
#include "app/Classes/model/model_storage.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_space.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/user_defaults.h"

namespace {

class ColorThemesTest : public ::testing::Test {
protected:
    // The documents folder has to exist before the store is created in it. The ASSERT ends the
    // setup when that fails, so no collection is built on a storage that did not open.
    void SetUp() override {
        ns::UserDefaults::resetStandardUserDefaults();
        std::filesystem::create_directories(kpx::NSDocumentsDirectory());
        ns::ErrorPtr error;
        storage = ModelStorage::createStorageAtPath(kpx::NSDocumentsDirectory(), &error);
        ASSERT_EQ(error, nullptr);
        themes = std::make_shared<ColorThemes>(storage);
    }
    void TearDown() override { ns::UserDefaults::resetStandardUserDefaults(); }

    static void expectWhite(const KPXColorValuePtr& color) {
        ASSERT_TRUE(color);
        EXPECT_EQ(color->colorSpace(), KPXColorSpace::defaultRGB());
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(color->component(i), 1.0f);
    }

    ModelStoragePtr storage;
    std::shared_ptr<ColorThemes> themes;
};

TEST_F(ColorThemesTest, ANewThemeIsWhiteAndNewestInBothLists) {
    auto older = themes->addTheme();
    // New themes are dated at creation, so two made in quick succession could be hard to order.
    // Moving the first back to Date 10 makes the second clearly the newest.
    older->setCreationDate(ns::Date{10});
    auto theme = themes->addTheme();
    for (int i = 0; i < 5; ++i) expectWhite(theme->themeColor(i));
    EXPECT_TRUE(kpx::isGuidString(theme->guid()));
    EXPECT_NE(theme->guid(), older->guid());
    EXPECT_EQ(theme->themeID(), 0);
    EXPECT_EQ(theme->isDeletePending(), 0);
    EXPECT_EQ(themes->numberOfThemes(), 2);
    EXPECT_EQ(themes->getThemeAtIndex(0), theme);
    EXPECT_EQ(themes->getThemeAtIndexIncludingPendingDeletes(0), theme);
    // With two themes the valid indexes are 0 and 1; an index past the end gives null.
    EXPECT_EQ(themes->getThemeAtIndex(2), nullptr);
    EXPECT_EQ(themes->changeCount(), 2);
}

TEST_F(ColorThemesTest, MarkedThemesLeaveOnlyTheOrdinaryList) {
    auto theme = themes->addTheme();
    theme->setThemeID(77);
    themes->addTheme()->setCreationDate(ns::Date{5});
    // Marking only hides the theme from the ordinary list. It still counts in the full list and
    // can be found by its guid.
    themes->scheduleRemoveTheme(theme);
    EXPECT_EQ(themes->numberOfThemes(), 1);
    EXPECT_NE(themes->getThemeAtIndex(0), theme);
    EXPECT_EQ(themes->numberOfThemesIncludingPendingDeletes(), 2);
    EXPECT_EQ(themes->getThemeWithGuid(theme->guid()), theme);
    EXPECT_EQ(themes->getThemeWithGuid("no such guid"), nullptr);

    // The marks survive a save and a fresh collection.
    ASSERT_EQ(storage->save(), nullptr);
    // A second collection on the same storage has no memory of the marks, so it must read them
    // from the stored themes.
    ColorThemes again(storage);
    EXPECT_EQ(again.numberOfThemes(), 1);
    EXPECT_EQ(again.numberOfThemesIncludingPendingDeletes(), 2);
}

TEST_F(ColorThemesTest, DuplicateAndRemoveEachCountOneChange) {
    auto theme = themes->addTheme();
    theme->setThemeColor(2, KPXColorValue::colorWithRedGreenBlue(0.25f, 0.5f, 0.75f));
    theme->setThemeID(9);
    int announced = 0;
    // Observation starts after addTheme, so the final count of 2 is made up of one duplication and
    // one removal.
    auto token = ns::observeKeyPath(themes, "changeCount", 0, [&](const ns::KeyValueChange&) { ++announced; });
    ns::ErrorPtr error;
    auto copy = themes->duplicateTheme(theme, &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_NE(copy->guid(), theme->guid());
    // The copy takes over the colours but neither the guid nor the ID: the source has ID 9, the
    // copy starts at 0.
    EXPECT_EQ(copy->themeID(), 0);
    EXPECT_FLOAT_EQ(copy->themeColor(2)->component(1), 0.5f);
    EXPECT_EQ(themes->numberOfThemes(), 2);
    themes->removeTheme(theme);
    EXPECT_EQ(themes->numberOfThemes(), 1);
    EXPECT_EQ(announced, 2);
}

TEST_F(ColorThemesTest, ReplacingTakesTheRecordsColoursAndCountsOnce) {
    themes->addTheme();
    // One of the two existing themes is marked, to show that replacing also clears out marked
    // themes: afterwards even the full list holds just the two new ones.
    themes->scheduleRemoveTheme(themes->addTheme());
    const int before = themes->changeCount();

    // Seven colours are more than a theme holds. Their first components run 0.0, 0.1 up to 0.6, so
    // the checks below can tell that the first five were kept in order.
    ColorThemeRecord seven{101, ns::Date{200}, {}};
    for (int i = 0; i < 7; ++i) seven.colorValues.push_back({false, {i / 10.0f, 0.5f, 0.5f}});
    // The flag in front of each colour chooses the colour space: true gives HSB, false RGB. With
    // three colours given, the last two places are filled with white.
    ColorThemeRecord three{102, ns::Date{300}, {{true, {0.1f, 0.2f, 0.3f}}, {false, {0, 0, 0}}, {false, {1, 0, 0}}}};
    themes->replaceExistingThemes({seven, three});
    EXPECT_EQ(themes->changeCount(), before + 1);
    ASSERT_EQ(themes->numberOfThemesIncludingPendingDeletes(), 2);
    EXPECT_EQ(themes->numberOfThemes(), 2);

    auto newest = themes->getThemeAtIndex(0);
    EXPECT_EQ(newest->themeID(), 102);
    EXPECT_EQ(newest->creationDate(), ns::Date{300});
    auto hsb = newest->themeColor(0);
    EXPECT_EQ(hsb->colorSpace(), KPXColorSpace::defaultHSB());
    EXPECT_FLOAT_EQ(hsb->component(2), 0.3f);
    EXPECT_EQ(newest->themeColor(1)->colorSpace(), KPXColorSpace::defaultRGB());
    expectWhite(newest->themeColor(3));
    expectWhite(newest->themeColor(4));

    auto oldest = themes->getThemeAtIndex(1);
    EXPECT_EQ(oldest->themeID(), 101);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(oldest->themeColor(i)->component(0), i / 10.0f);

    // An empty list is a valid replacement: it removes everything and still counts as one change.
    themes->replaceExistingThemes({});
    EXPECT_EQ(themes->numberOfThemesIncludingPendingDeletes(), 0);
    EXPECT_EQ(themes->changeCount(), before + 2);
    ASSERT_EQ(storage->save(), nullptr);
}

}  // namespace
