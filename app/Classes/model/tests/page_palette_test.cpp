/*
 * Checks that a palette of five swatches starts with the initial colours, takes new ones by index,
 * by swatch name or as a list, and knows when it is unsaved. Helpers feed it greys of known red
 * values and read the first component back, which shows the slots that were overwritten. No
 * palette is shared between tests.
 */
#include "app/Classes/model/page_palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/Classes/base/app_data_constants.h"

namespace {

// Grey i has i / 10 in its three components: greys(3) gives 0, 0.1 and 0.2.
std::vector<KPXColorValuePtr> greys(int count) {
    std::vector<KPXColorValuePtr> colors;
    for (int i = 0; i < count; ++i) colors.push_back(KPXColorValue::colorWithRedGreenBlue(i / 10.0f, i / 10.0f, i / 10.0f));
    return colors;
}

// The first component of each swatch, which tells the test's colours and the initial ones apart.
std::vector<float> reds(const PagePalette& palette) {
    std::vector<float> values;
    for (const auto& color : palette.colors()) values.push_back(color->component(0));
    return values;
}

TEST(PagePaletteTest, NewPaletteHoldsTheInitialSwatchesSaved) {
    PagePalette palette;
    EXPECT_EQ(palette.numColors(), 5);
    ASSERT_EQ(palette.colors().size(), 5u);
    const KPXColorValuePtr initial[5] = {AppDataConstants::initSwatchColor1(), AppDataConstants::initSwatchColor2(),
                                         AppDataConstants::initSwatchColor3(), AppDataConstants::initSwatchColor4(),
                                         AppDataConstants::initSwatchColor5()};
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(palette.colorAtIndex(i)->component(k), initial[i]->component(k));
        EXPECT_EQ(palette.colorAtIndex(i)->colorSpace(), KPXColorSpace::defaultRGB());
    }
    EXPECT_FALSE(palette.hasUnsavedChanges());
}

TEST(PagePaletteTest, SetColorsTable) {
    const std::vector<float> initial = reds(PagePalette());
    // A short list overwrites the leading slots and a long one is cut at five. With 3 greys, slots
    // 3 and 4 keep their initial colours; with 7, the last two greys are dropped.
    struct Case {
        int count;
        int replaced;
        bool unsaved;
    } cases[] = {{0, 0, false}, {1, 1, true}, {3, 3, true}, {5, 5, true}, {7, 5, true}};
    for (const auto& c : cases) {
        PagePalette palette;
        palette.setColors(greys(c.count));
        const auto values = reds(palette);
        ASSERT_EQ(values.size(), 5u);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(values[i], i < c.replaced ? i / 10.0f : initial[i]) << c.count << " " << i;
        EXPECT_EQ(palette.hasUnsavedChanges(), c.unsaved) << c.count;
    }
}

TEST(PagePaletteTest, EverySetMarksUnsavedEvenWithTheSameColour) {
    PagePalette palette;
    // Slot 2 gets back the colour it already holds, so the flag can't come from comparing old and
    // new values.
    palette.setColorAtIndex(palette.colorAtIndex(2), 2);
    EXPECT_TRUE(palette.hasUnsavedChanges());
    palette.setHasUnsavedChanges(false);
    // An empty array leaves the flag as it was, set or not.
    palette.setColors({});
    EXPECT_FALSE(palette.hasUnsavedChanges());

    const auto blue = KPXColorValue::colorWithRedGreenBlue(0, 0, 1);
    // Swatch names count from 1 and indexes from 0, so swatch 5 is index 4.
    palette.setSwatchColor5(blue);
    EXPECT_EQ(palette.swatchColor5(), blue);
    EXPECT_EQ(palette.colorAtIndex(4), blue);
    EXPECT_TRUE(palette.hasUnsavedChanges());
    palette.setColors({});
    EXPECT_TRUE(palette.hasUnsavedChanges());
}

}  // namespace
