/*
 * Checks how the device idiom steers layout and the choice of interface, and how views get rounded
 * corners. The idiom is a process-wide setting, so the tests that change it share a fixture that
 * restores it. The corner tests put a view in a headless window, apply a mask or border, take a
 * snapshot and compare single pixels. Colours tell the layers apart: white for the window, blue
 * for the view, green for its child and red for the border.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/bezier_path.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"

namespace {

// Chooses an idiom for one test and puts the pad back afterwards.
class Idiom : public ::testing::Test {
protected:
    // GoogleTest calls this even after a failed assertion, so a test that stops halfway doesn't
    // leave its idiom to the next one.
    void TearDown() override { kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad); }
    host::HeadlessHost host;
};

TEST_F(Idiom, ThePhoneSettingGivesThePhoneLayout) {
    // Nothing is set first, so this relies on the pad being the starting idiom.
    EXPECT_EQ(KPXViewConstants::layoutType(), 1);
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    EXPECT_TRUE(kpx::UIDeviceCurrentDeviceIsPhone());
    EXPECT_FALSE(kpx::UIDeviceCurrentDeviceIsPad());
    EXPECT_EQ(KPXViewConstants::layoutType(), 0);
    // An idiom the application does not know counts as neither phone nor pad, so it gets the pad layout.
    kpx::UIDeviceSetUserInterfaceIdiom(5);
    EXPECT_FALSE(kpx::UIDeviceCurrentDeviceIsPhone());
    EXPECT_FALSE(kpx::UIDeviceCurrentDeviceIsPad());
    EXPECT_EQ(KPXViewConstants::layoutType(), 1);
}

TEST_F(Idiom, APhoneIsShortWhenItsLongerSideIs480) {
    // The first two rows are the same screen turned, and both count as short. A length of 568 is
    // too long, and a pad isn't short even on a 480 screen.
    const struct { int idiom; cg::Size screen; bool shortPhone; } cases[] = {
        {kpx::kUserInterfaceIdiomPhone, {320, 480}, true},
        {kpx::kUserInterfaceIdiomPhone, {480, 320}, true},
        {kpx::kUserInterfaceIdiomPhone, {320, 568}, false},
        {kpx::kUserInterfaceIdiomPad, {320, 480}, false},
    };
    for (const auto& c : cases) {
        kpx::UIDeviceSetUserInterfaceIdiom(c.idiom);
        ui::Screen::mainScreen()->setSize(c.screen);
        EXPECT_EQ(kpx::UIDeviceCurrentDeviceIsShortPhone(), c.shortPhone) << c.screen.width << "x" << c.screen.height;
    }
}

TEST_F(Idiom, PortraitIsTheStatusBarsOrientation) {
    const struct { ui::InterfaceOrientation o; bool portrait; } cases[] = {
        {ui::InterfaceOrientation::Portrait, true},
        {ui::InterfaceOrientation::PortraitUpsideDown, true},
        {ui::InterfaceOrientation::LandscapeLeft, false},
        {ui::InterfaceOrientation::LandscapeRight, false},
    };
    for (const auto& c : cases) {
        ui::setStatusBarOrientation(c.o);
        EXPECT_EQ(kpx::UIDeviceIsPortraitOrientation(), c.portrait) << static_cast<int>(c.o);
    }
    // TearDown restores only the idiom, so the orientation is put back here.
    ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
}

TEST(KPXViewConstants, FontsAndPanelBorder) {
    EXPECT_EQ(KPXViewConstants::uiNormalFontWithSize(14).name, "HelveticaNeue");
    EXPECT_EQ(KPXViewConstants::uiLightFontWithSize(12).name, "HelveticaNeue-Light");
    EXPECT_EQ(KPXViewConstants::uiBoldFontWithSize(21).name, "HelveticaNeue-Bold");
    EXPECT_EQ(KPXViewConstants::uiBoldFontWithSize(21).size, 21);
    EXPECT_EQ(KPXViewConstants::panelBorderColor(), cg::Color::rgb(0, 0, 0, 0.05f));
    // Checked at compile time, because EXPECT_EQ below would also accept a double or an int of the
    // same value.
    static_assert(std::is_same_v<decltype(KPXViewConstants::panelBorderPadding()), float>);
    EXPECT_EQ(KPXViewConstants::panelBorderPadding(), 5.0f);
}

TEST_F(Idiom, TheDeviceVariantOfAnInterfaceWins) {
    // What is registered is a function that builds the view. The variants differ in size, so the
    // width tells which one was built: 1 for the plain name, 2 for the pad, 3 for the phone.
    kpx::UIViewRegisterNib("TestPanel", [] { return ui::View::make({0, 0, 1, 1}); });
    kpx::UIViewRegisterNib("TestPanel~ipad", [] { return ui::View::make({0, 0, 2, 2}); });
    EXPECT_EQ(kpx::UIViewLoadFromNibNamed("TestPanel")->frame().size.width, 2);
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    // No phone variant exists yet, so the phone falls back to the plain name and doesn't take the
    // pad's.
    EXPECT_EQ(kpx::UIViewLoadFromNibNamed("TestPanel")->frame().size.width, 1);
    // The variant is looked up at each load, so one registered later wins from then on.
    kpx::UIViewRegisterNib("TestPanel~iphone", [] { return ui::View::make({0, 0, 3, 3}); });
    EXPECT_EQ(kpx::UIViewLoadFromNibNamed("TestPanel")->frame().size.width, 3);
    // Each load builds a fresh view.
    EXPECT_NE(kpx::UIViewLoadFromNibNamed("TestPanel"), kpx::UIViewLoadFromNibNamed("TestPanel"));
    EXPECT_FALSE(kpx::UIViewLoadFromNibNamed("NoSuchPanel"));
    // Registering an empty function takes the name out again. All three go, so that no later test
    // finds them.
    for (const char* name : {"TestPanel", "TestPanel~ipad", "TestPanel~iphone"}) kpx::UIViewRegisterNib(name, {});
    EXPECT_FALSE(kpx::UIViewHasNib("TestPanel"));
}

TEST(KPXViewFunctions, RoundedCornersWithABorder) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 100, 100});
    window->setBackgroundColor(cg::Color::gray(1));
    auto view = ui::View::make({10, 10, 60, 60});
    view->setBackgroundColor(cg::Color::rgb(0, 0, 1));
    // The child covers the whole view, so a white corner proves that subviews are clipped as well.
    auto child = ui::View::make({0, 0, 60, 60});
    child->setBackgroundColor(cg::Color::rgb(0, 1, 0));
    view->addSubview(child);
    window->addSubview(view);
    // With radius 15 the arc's centre is at (25, 25) in the window. The middle of pixel (11, 11)
    // is 13.5 away on each axis, about 19.1 in all, so it lies well outside the arc.
    kpx::UIViewApplyRoundedCornersMaskWithBorder(*view, 15, cg::Color::rgb(1, 0, 0), 2);
    EXPECT_EQ(view->layer()->cornerRadius(), 15);
    EXPECT_TRUE(view->layer()->masksToBounds());
    auto image = host.snapshot(window);
    EXPECT_EQ(image->pixel(11, 11), (std::array<std::uint8_t, 4>{255, 255, 255, 255}))
        << "the corner is cut, the child's too";
    EXPECT_EQ(image->pixel(40, 40), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    // Row 10 is the view's first row. It is red, so the border lies inside the view's edge and
    // above the child.
    EXPECT_EQ(image->pixel(40, 10), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << "border";
}

// Chosen corners of a masked view are cut (the window's white shows), the others keep the view's colour,
// and so do its subviews; after a resize the mask keeps the old bounds until applied again.
TEST(KPXViewFunctions, RoundedCornerMaskCutsTheChosenCornersOnly) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 120, 100});
    window->setBackgroundColor(cg::Color::gray(1));
    const std::array<std::uint8_t, 4> white{255, 255, 255, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    // The probes sit 1 point inside each corner of the view at (10, 10, 100, 80).
    const struct { unsigned bit; cg::Point probe; } corners[] = {
        {ui::RectCornerTopLeft, {11, 11}},
        {ui::RectCornerTopRight, {108, 11}},
        {ui::RectCornerBottomLeft, {11, 88}},
        {ui::RectCornerBottomRight, {108, 88}},
    };
    // The sets cover no corner, each corner alone, four pairs, one triple, all four bits and the
    // named constant for all corners. Set 0 must cut nothing.
    for (unsigned set : {0u, 1u, 2u, 4u, 8u, 5u, 10u, 9u, 6u, 14u, 15u, static_cast<unsigned>(ui::RectCornerAllCorners)}) {
        auto view = ui::View::make({10, 10, 100, 80});
        view->setBackgroundColor(cg::Color::rgb(0, 0, 1));
        // Set to true first so that the check after masking proves something: cut corners let the
        // window show through, and a view still marked opaque would deny that.
        view->setOpaque(true);
        auto child = ui::View::make({50, 0, 50, 80});  // the right half: its corners are cut with the view's
        child->setBackgroundColor(cg::Color::rgb(0, 1, 0));
        view->addSubview(child);
        window->addSubview(view);
        // With radius 20 the top left arc has its centre at (30, 30). The middle of pixel (11, 11)
        // is 18.5 away on each axis, about 26.2 in all, so a cut corner shows pure white with no
        // blended edge.
        kpx::UIViewApplyRoundedCornerMask(*view, set, 20);
        EXPECT_FALSE(view->isOpaque());
        auto image = host.snapshot(window);
        for (const auto& c : corners) {
            // The child starts at x = 10 + 50 = 60 in the window, so the probes at 108 expect
            // green and those at 11 blue.
            const auto kept = c.probe.x > 60 ? green : blue;
            EXPECT_EQ(image->pixel(static_cast<int>(c.probe.x), static_cast<int>(c.probe.y)), (set & c.bit) ? white : kept)
                << "corners " << set << " probe " << c.probe.x << "," << c.probe.y;
        }
        EXPECT_EQ(image->pixel(30, 50), blue) << "an edge's middle is never cut, set " << set;
        EXPECT_EQ(image->pixel(11, 50), blue) << set;
        EXPECT_EQ(image->pixel(60, 11), green) << set;
        // The window is reused for the next set. A view left behind would show through the next
        // one's cut corners in place of white.
        view->removeFromSuperview();
    }
}

TEST(KPXViewFunctions, RoundedCornerMaskFollowsTheBoundsItWasAppliedTo) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 120, 100});
    window->setBackgroundColor(cg::Color::gray(1));
    const std::array<std::uint8_t, 4> white{255, 255, 255, 255}, blue{0, 0, 255, 255};
    auto view = ui::View::make({0, 0, 50, 50});
    view->setBackgroundColor(cg::Color::rgb(0, 0, 1));
    window->addSubview(view);
    // The arc's centre is (40, 40), and the middle of pixel (49, 49) is about 13.4 from it,
    // outside the radius of 10.
    kpx::UIViewApplyRoundedCornerMask(*view, ui::RectCornerBottomRight, 10);
    EXPECT_EQ(host.snapshot(window)->pixel(49, 49), white);

    // Grown, the view still shows only its old bounds, with the old corner cut.
    view->setFrame({0, 0, 100, 80});
    auto grown = host.snapshot(window);
    EXPECT_EQ(grown->pixel(49, 49), white);
    // This pixel is inside the old bounds and about 8.5 from the arc's centre, so it stays blue.
    // The next one is inside the new frame but outside the old mask, so the window shows.
    EXPECT_EQ(grown->pixel(48, 40), blue);
    EXPECT_EQ(grown->pixel(70, 70), white);
    // Applied again, the mask takes the new bounds.
    kpx::UIViewApplyRoundedCornerMask(*view, ui::RectCornerBottomRight, 10);
    auto again = host.snapshot(window);
    // The old corner is now in the interior, and the cut has moved to the pixel at the new corner,
    // (99, 79). The top right corner wasn't chosen and stays blue.
    EXPECT_EQ(again->pixel(49, 49), blue);
    EXPECT_EQ(again->pixel(70, 70), blue);
    EXPECT_EQ(again->pixel(99, 79), white);
    EXPECT_EQ(again->pixel(99, 1), blue);
}

}  // namespace
