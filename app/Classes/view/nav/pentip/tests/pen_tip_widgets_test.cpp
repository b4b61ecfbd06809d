/*
 * Checks the pen-tip widgets by their rendered pixels. Each test puts a widget on the white ground
 * at (100, 100), and a fresh snapshot is taken for every sample, so a setter's effect shows in the
 * next check. Rings, tip and pattern are told apart purely by where a sample falls inside the
 * 80-point square.
 */
#include <gtest/gtest.h>

#include "app/Classes/view/nav/pentip/pen_tip_menu_opacity_widget.h"
#include "app/Classes/view/nav/pentip/pen_tip_menu_readout_widget.h"
#include "app/Classes/view/nav/pentip/pen_tip_menu_size_widget.h"
#include "app/Classes/view/nav/tests/drawing_tools_fixture.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/atomic_file.h"

namespace {

class PenTipWidgets : public DrawingToolsFixture {
protected:
    // The widget's pixels at (x, y) of its own, placed at (100, 100).
    std::array<std::uint8_t, 4> at(cg::Float x, cg::Float y) { return pixelAt(snapshot(), 100 + x, 100 + y); }
    // The colour laid over the white ground, as 0xRRGGBB.
    static unsigned overWhite(const cg::Color& c) {
        const auto rgba = c.rgba();
        unsigned out = 0;
        // Blends each channel with white as c * a + (1 - a), then shifts it in with red ending up
        // highest. Black at alpha 0.5 gives 127.5, rounded to 128, so the result is 0x808080.
        for (int i = 0; i < 3; ++i) out = out << 8 | unsigned(std::lround((rgba[i] * rgba[3] + 1 - rgba[3]) * 255));
        return out;
    }
};

TEST_F(PenTipWidgets, OpacityShowsThePatternThroughInProportion) {
    auto widget = PenTipMenuOpacityWidget::make({100, 100, 80, 80});
    ground->addSubview(widget);
    // Writes a picture of both widgets only when the variable names a folder. The size widget is
    // taken away again, and the opacity and colour are set anew below, so the checks do not depend
    // on this branch.
    if (const char* folder = std::getenv("DORVO_RENDER_DIR")) {
        widget->setOpacity(0.3f);
        widget->setColor(rgb(1, 0, 0));
        auto sizeWidget = PenTipMenuSizeWidget::make({200, 100, 80, 80});
        sizeWidget->setSize(20);
        ground->addSubview(sizeWidget);
        ns::writeFileAtomically(std::string(folder) + "/pen_tip_widgets.png", *snapshot()->pngData());
        sizeWidget->removeFromSuperview();
    }
    widget->setOpacity(0.01f);
    widget->setColor(rgb(1, 0, 0));
    // Two neighbouring squares of the pattern differ while the colour is all but clear.
    const auto a = at(40, 40), b = at(47, 40);
    // Green is compared because the red colour adds none of its own: a difference here can only
    // come from the pattern beneath.
    EXPECT_GT(std::abs(int(a[1]) - int(b[1])), 40);
    EXPECT_LT(a[0], 160);

    widget->setOpacity(1.0f);
    EXPECT_TRUE(near(at(40, 40), 0xFF0000));
    EXPECT_TRUE(near(at(47, 40), 0xFF0000));
    EXPECT_TRUE(near(at(7, 40), 0xFFFFFF)) << "the white ring";
    EXPECT_TRUE(near(at(2, 40), overWhite(KPXViewConstants::panelBorderColor()), 6)) << "the outer ring";
}

TEST_F(PenTipWidgets, AnOpacityBeforeAnyColourLeavesTheDiscEmptyUntilTheColourComes) {
    auto widget = PenTipMenuOpacityWidget::make({100, 100, 80, 80});
    ground->addSubview(widget);
    // A second widget that never gets an opacity or a colour serves as the reference. Its point
    // (40, 40) is (340, 140) on the ground.
    auto empty = PenTipMenuOpacityWidget::make({300, 100, 80, 80});
    ground->addSubview(empty);
    widget->setOpacity(1.0f);
    EXPECT_EQ(at(40, 40), pixelAt(snapshot(), 340, 140)) << "the bare pattern";
    auto color = rgb(0, 0, 1);
    widget->setColor(color);
    // Drops the test's own reference, so the colour drawn next must be held by the widget.
    color.reset();
    EXPECT_TRUE(near(at(40, 40), 0x0000FF)) << "kept by the widget";
    EXPECT_TRUE(widget->color());
}

TEST_F(PenTipWidgets, ATipAsWideAsTheWidgetIsNotDrawnButTheRingStays) {
    auto wide = PenTipMenuSizeWidget::make({100, 100, 80, 80});
    ground->addSubview(wide);
    wide->setSize(80);
    EXPECT_TRUE(near(at(40, 40), 0xFFFFFF)) << "no tip";
    EXPECT_TRUE(near(at(40, 2), overWhite(KPXViewConstants::panelBorderColor()), 6)) << "the ring";
    EXPECT_FLOAT_EQ(wide->size(), 80);
    // The next widget takes the same frame, so this one has to go before the pixels are sampled
    // again.
    wide->removeFromSuperview();

    auto widget = PenTipMenuSizeWidget::make({100, 100, 80, 80});
    ground->addSubview(widget);
    widget->setSize(20);
    EXPECT_FALSE(near(at(40, 40), 0xFFFFFF, 10)) << "the grey tip in the middle";
    // A tip of 20 centred in 80 covers 30 to 50, so y = 8 lies outside it yet still inside the
    // ring.
    EXPECT_TRUE(near(at(40, 8), 0xFFFFFF)) << "white outside the tip";
}

TEST_F(PenTipWidgets, TheReadoutKeepsItsOwnText) {
    auto readout = PenTipMenuReadoutWidget::make();
    EXPECT_EQ(readout->frame(), cg::Rect(0, 0, 48, 29));
    {
        std::string text = "12.5";
        readout->setReadoutValue(text);
        // Overwrites the source string after the call: a readout that merely pointed at it would
        // now show the wrong text.
        text = "gone";
    }
    EXPECT_EQ(readout->readoutValue(), "12.5");
    EXPECT_EQ(readout->label()->text(), "12.5");
    readout->setReadoutValue("");
    readout->setFrame({100, 100, 48, 29});
    ground->addSubview(readout);
    EXPECT_TRUE(near(at(24, 14), 0x000000)) << "an empty text leaves the black label";
}

}  // namespace
