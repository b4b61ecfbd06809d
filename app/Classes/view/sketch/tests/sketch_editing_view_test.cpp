// The editing view: the mode it installs for each tool and stylus state, the world and view forms of the
// view transform, the copy flash, and the page as it appears on screen.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>

#include "platform/foundation/atomic_file.h"

#include "app/Classes/control/commands/tests/layer_content.h"
#include "app/Classes/view/sketch/tests/sketch_view_fixture.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "platform/uikit/orientation.h"

namespace {

// Checks the editing view as the place where tool, stylus, orientation and clipboard meet. It
// follows which mode the gestures hold as those states change, converts view transforms between
// their world and view forms and back, times the copy flash, and compares snapshots of the window
// before and after a drag. The device idiom and the orientations are global settings that one test
// changes, so the fixture resets them before the base tears down.
class SketchEditingViewTest : public SketchViewTest {
protected:
    void TearDown() override {
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        KPXAutorotateNavigationController::resetOrientationStateForTesting();
        ui::resetOrientationsForTesting();
        SketchViewTest::TearDown();
    }
    // Refers to the pointer the gestures object holds, so each call shows the mode in force at
    // that moment.
    const SketchEditingModePtr& current() { return gestures().mode(); }
    // Dereferences the active stylus without a check, so the manager must have one when a step
    // uses it.
    STYStylus& stylus() { return *STYStylusManager::instance()->activeStylus(); }
};

TEST_F(SketchEditingViewTest, ModeFollowsToolAndStylus) {
    std::map<std::string, SketchEditingModePtr> byName{
        {"draw", view->drawMode()},         {"erase", view->eraseMode()},
        {"pan", view->panMode()},           {"move", view->moveMode()},
        {"eyedropper", view->eyedropperMode()}, {"bucket", view->bucketMode()},
        {"copyPaste", view->clipboardMode()}};
    // Seven distinct modes, even while five of them are still the base mode.
    std::set<SketchEditingMode*> distinct;
    for (auto& [name, mode] : byName) distinct.insert(mode.get());
    // The steps below compare modes by pointer, which would prove nothing if two of the names
    // shared one object.
    EXPECT_EQ(distinct.size(), 7u);

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* want;
    };
    // Each step builds on the state left by those before it, so the order matters. A held button
    // brings the clipboard mode only if the stylus supports magic mods and palm rejection is off,
    // and it then outranks the tool. The tool chosen meanwhile is remembered: after the change to
    // the eraser, releasing the button gives erase and not move.
    const Step steps[] = {
        {"brush1", [&] { selectTool("brush1"); }, "draw"},
        {"brush4", [&] { selectTool("brush4"); }, "draw"},
        {"eraser", [&] { selectTool("eraser"); }, "erase"},
        {"pan", [&] { selectTool("pan"); }, "pan"},
        {"move", [&] { selectTool("move"); }, "move"},
        {"eyedropper", [&] { selectTool("eyedropper"); }, "eyedropper"},
        {"paintBucket", [&] { selectTool("paintBucket"); }, "bucket"},
        {"copyPaste", [&] { selectTool("copyPaste"); }, "copyPaste"},
        {"colorCapture", [&] { selectTool("colorCapture"); }, "pan"},
        {"no model", [&] { Model::setInstance(nullptr); }, "pan"},
        {"model back", [&] { Model::setInstance(model); }, "pan"},
        {"button without magic mods", [&] { selectTool("move"); stylus().changeStylusButtonPressed(1, true); }, "move"},
        {"button released", [&] { stylus().changeStylusButtonPressed(1, false); }, "move"},
        {"magic-mods button", [&] { stylus().setSupportsMagicMods(true); stylus().changeStylusButtonPressed(1, true); }, "copyPaste"},
        {"tool changed while held", [&] { selectTool("eraser"); }, "copyPaste"},
        {"released", [&] { stylus().changeStylusButtonPressed(1, false); }, "erase"},
        {"palm rejection on", [&] { STYStylusManager::instance()->setIsPalmRejectionOn(true); }, "erase"},
        {"button with palm rejection", [&] { stylus().changeStylusButtonPressed(1, true); }, "erase"},
        {"palm rejection off while held", [&] { STYStylusManager::instance()->setIsPalmRejectionOn(false); }, "copyPaste"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(current(), byName.at(s.want));
    }
}

TEST_F(SketchEditingViewTest, WorldAndViewFormsConvertBothWays) {
    // A fixed seed, so that a failure can be repeated with the same transforms.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-3, 3), shift(-2000, 2000);
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        for (int i = 0; i < 50; ++i) {
            const cg::AffineTransform t{value(random), value(random), value(random), value(random), shift(random), shift(random)};
            // Both orders are tried, since each function must undo the other whichever is applied
            // first.
            const cg::AffineTransform back = view->viewFromWorldTransform(view->worldFromViewTransform(t));
            const cg::AffineTransform again = view->worldFromViewTransform(view->viewFromWorldTransform(t));
            for (const auto& r : {back, again}) {
                EXPECT_NEAR(r.a, t.a, 1e-4);
                EXPECT_NEAR(r.b, t.b, 1e-4);
                EXPECT_NEAR(r.c, t.c, 1e-4);
                EXPECT_NEAR(r.d, t.d, 1e-4);
                // The shifts run up to 2000 in single precision, so their rounding errors are
                // larger than those of the other four values, which stay within 3.
                EXPECT_NEAR(r.tx, t.tx, 0.05);
                EXPECT_NEAR(r.ty, t.ty, 0.05);
            }
        }
    };
    // The pad: the view's own transform turns it.
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Covers the four quarter turns, from 0 to 270 degrees.
        view->setTransform(cg::AffineTransform::makeRotation(float(quarter * std::numbers::pi / 2)));
        check("pad");
    }
    // Removes the last turn, so that in the phone part only the controller's orientation can turn
    // the world.
    view->setTransform(cg::AffineTransform::identity());
    // The phone: the orientation the autorotating controller last saw.
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    auto nav = KPXAutorotateNavigationController::make(nullptr);
    for (auto o : {ui::DeviceOrientation::Portrait, ui::DeviceOrientation::PortraitUpsideDown,
                   ui::DeviceOrientation::LandscapeLeft, ui::DeviceOrientation::LandscapeRight}) {
        ui::setDeviceOrientation(o);
        // Has the controller take up the orientation just set; the conversion on the phone goes by
        // what the controller last saw.
        nav->updateViewControllerOrientation(nullptr, false);
        check("phone");
    }
    // On the phone in landscape the world is turned against the view: the identity is no identity here.
    EXPECT_NE(view->viewFromWorldTransform(cg::AffineTransform::identity()).a, 1.0f);
}

TEST_F(SketchEditingViewTest, StoredIdentityShowsTheDrawingCentredAtZoomOne) {
    const cg::Point centre = view->targetToView({0, 0});
    // The drawing's origin lies in the middle of the 1024 by 768 view.
    EXPECT_FLOAT_EQ(centre.x, 512);
    EXPECT_FLOAT_EQ(centre.y, 384);
    const cg::Point up = view->targetToView({0, 100});
    // A point 100 units up in the drawing shows at 384 - 100 = 284.
    EXPECT_FLOAT_EQ(up.y, 284) << "the drawing's y points up on the screen";
}

TEST_F(SketchEditingViewTest, CopyFlash) {
    auto& clipboard = *appData().clipboardData();
    // Sets a new artwork each time, so that two copies in a row differ in more than their time.
    auto copy = [&](int source) {
        clipboard.setCopiedArtworkSource(std::make_shared<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer), source);
    };
    copy(ClipboardData::kSourceCopied);
    ASSERT_TRUE(view->copyFlashView());
    EXPECT_TRUE(view->copyAnimationInProgress());
    // Holds the flash after the view has let go of it, so that its removal from the superview can
    // still be checked.
    const ui::ViewPtr flash = view->copyFlashView();
    EXPECT_EQ(flash->superview().get(), view.get());
    EXPECT_EQ(flash->frame(), ui::Screen::mainScreen()->applicationFrame());
    host.step(0.3);
    copy(ClipboardData::kSourceCopied);
    EXPECT_EQ(view->copyFlashView(), flash) << "a copy during the flash starts none";
    // Comes to 0.65 seconds since the first copy but only 0.35 since the second, so the flash
    // ending here shows that the second copy did not prolong it.
    host.step(0.35);
    EXPECT_FALSE(view->copyAnimationInProgress());
    EXPECT_FALSE(view->copyFlashView());
    EXPECT_FALSE(flash->superview());
    EXPECT_TRUE(view->subviews().empty());

    copy(ClipboardData::kSourceFetched);
    EXPECT_FALSE(view->copyFlashView()) << "a fetched copy does not flash";
    copy(ClipboardData::kSourceCopied);
    EXPECT_TRUE(view->copyFlashView());
    // Lets the last flash run out before the fixture tears down.
    host.step(0.65);
}

// Gives the first column from the left whose first colour channel is below 60, or -1 if the row
// has none. The row must lie inside the image.
int darkColumn(const cg::Image& image, int row) {
    for (int x = 0; x < int(image.width()); ++x)
        if (image.pixel(std::size_t(x), std::size_t(row))[0] < 60) return x;
    return -1;
}

TEST_F(SketchEditingViewTest, OneFingerDragInPanModeMovesTheStroke) {
    layer_testing::addRectangle(layer(2), -200, -20, 200, 20);
    layer_testing::addRectangle(layer(1), -20, -200, 20, 200);
    selectTool("pan");
    host.runUntilIdle();
    const cg::ImagePtr before = host.snapshot(window);
    ASSERT_TRUE(before);
    // The pictures are written only when the environment variable names a directory; the checks do
    // not depend on them.
    if (const char* out = std::getenv("DORVO_SNAPSHOT_DIR")) ns::writeFileAtomically(std::string(out) + "/editing_view_before.png", *before->pngData());
    // The horizontal bar starts at -200, which is 512 - 200 = 312 on the screen. The upright bar
    // on the other layer starts further right and does not affect this row.
    EXPECT_EQ(darkColumn(*before, 384), 312);
    host.drag(window, {700, 500}, {800, 550}, 10, 0.3);
    host.runUntilIdle();
    const cg::ImagePtr after = host.snapshot(window);
    if (const char* out = std::getenv("DORVO_SNAPSHOT_DIR")) ns::writeFileAtomically(std::string(out) + "/editing_view_after.png", *after->pngData());
    // The drag went 100 right and 50 down, so the bar's left end is looked for in row 384 + 50 =
    // 434 and found at 312 + 100 = 412.
    EXPECT_EQ(darkColumn(*after, 434), 412);
    // Down on the screen is negative y in the world, hence -50.
    EXPECT_EQ(state().viewTransform(), cg::AffineTransform::makeTranslation(100, -50)) << "stored in world terms";
}

}  // namespace
