/*
 * Checks that localizing a button or label sets the default text from its key string and, when
 * asked, resizes the frame around it. The expected sizes are worked out from the control's own
 * measured text rather than fixed numbers, so they hold for whatever font the host supplies. A
 * headless host is made first in each test and, being declared before the controls, is destroyed
 * after them.
 */
#include "assetkit/source/core/localize.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/context.h"
#include "platform/host/headless_host.h"

namespace {

using assetra::mui::Localization;

TEST(AssetraLocalize, ButtonTakesTheTitleAndResizesAroundItWithInsets) {
    host::HeadlessHost host;
    Localization localization;
    const struct {
        ui::EdgeInsets title;
        ui::EdgeInsets image;
        double height;
    } cases[] = {
        {{}, {}, 40},
        {{2, 3, 4, 5}, {}, 40},
        {{1, 6, 1, 2}, {3, 1, 3, 1}, 60},
    };
    // The button starts 300 wide, far more than the title needs, so the test sees the width shrink
    // while the origin stays at (7, 9).
    for (const auto& c : cases) {
        auto button = std::make_shared<ui::Button>(cg::Rect(7, 9, 300, c.height));
        button->setTitleEdgeInsets(c.title);
        button->setImageEdgeInsets(c.image);
        assetra::mui::Localize(localization, *button, "$$$/AssetraMui/Button/Title/Add=Add Files", true);
        EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "Add Files");
        EXPECT_LT(button->frame().size.width, 150);
        // The huge box leaves the title unwrapped, which gives its natural size.
        const cg::Size text = button->titleLabel()->sizeThatFits({1e6, 1e6});
        const cg::Rect frame = button->frame();
        EXPECT_EQ(frame.origin, cg::Point(7, 9));
        // With the extra 1 and a tolerance of 1, the width may lie from the exact sum of text and
        // insets up to 2 more, but never below it, where the title would be cut.
        EXPECT_NEAR(frame.size.width, text.width + c.title.left + c.title.right + c.image.left + c.image.right + 1, 1.0);
        const double wanted = text.height + c.title.top + c.title.bottom + c.image.top + c.image.bottom;
        // Unlike the width, the height does not shrink: a button 40 high whose text and insets
        // need less stays 40 high.
        EXPECT_NEAR(frame.size.height, std::max(c.height, wanted), 1.0);
    }
}

TEST(AssetraLocalize, ButtonWithoutResizeKeepsItsFrame) {
    host::HeadlessHost host;
    Localization localization;
    auto button = std::make_shared<ui::Button>(cg::Rect(0, 0, 40, 20));
    assetra::mui::Localize(localization, *button, "$$$/AssetraMui/Button/Title/Cancel=Cancel", false);
    EXPECT_EQ(button->titleForState(ui::ControlStateNormal), "Cancel");
    EXPECT_EQ(button->frame(), cg::Rect(0, 0, 40, 20));
}

TEST(AssetraLocalize, LabelsFitTheirText) {
    host::HeadlessHost host;
    Localization localization;
    auto label = std::make_shared<ui::Label>(cg::Rect(5, 5, 1, 1));
    assetra::mui::Localize(localization, *label, "$$$/AssetraMui/Label/Title=Skyvault Files", true);
    EXPECT_EQ(label->text(), "Skyvault Files");
    EXPECT_GT(label->frame().size.width, 50);

    auto lines = std::make_shared<ui::Label>(cg::Rect(0, 0, 80, 10));
    // Zero lifts the limit on lines, so the text can wrap at the width of 80 and push the height
    // up from 10.
    lines->setNumberOfLines(0);
    assetra::mui::LocalizeMultiline(localization, *lines,
                                    "$$$/AssetraMui/Label/Long=A text that takes several lines at this width", true);
    EXPECT_EQ(lines->frame().size.width, 80);
    EXPECT_GT(lines->frame().size.height, 2 * lines->font().size);
}

}  // namespace

namespace {

TEST(AssetraLocalize, ButtonWithAnImageMakesRoomForBoth) {
    host::HeadlessHost host;
    Localization localization;
    auto plain = std::make_shared<ui::Button>(cg::Rect(0, 0, 300, 60));
    auto withImage = std::make_shared<ui::Button>(cg::Rect(0, 0, 300, 60));
    auto pixels = cg::BitmapContext::create(20, 10, cg::PixelFormat::RGBAPremultiplied);
    withImage->setImage(std::make_shared<ui::Image>(pixels->makeImage()), ui::ControlStateNormal);
    assetra::mui::Localize(localization, *plain, "$$$/AssetraMui/Button/Title/Add=Add", true);
    assetra::mui::Localize(localization, *withImage, "$$$/AssetraMui/Button/Title/Add=Add", true);
    // Both buttons have the same title and no insets, so these cancel out and what remains is the
    // 20-pixel width of the image.
    EXPECT_NEAR(withImage->frame().size.width - plain->frame().size.width, 20, 1.0);
}

}  // namespace
