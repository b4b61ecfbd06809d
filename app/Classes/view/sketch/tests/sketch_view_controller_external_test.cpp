/*
 * Checks the copy of the page that the drawing screen shows on a second display. The controller
 * makes this mirror when a screen is connected, before or after the page appears, and hands it to
 * the external monitor manager, which owns the window on that display. From then on the mirror
 * follows the editing state's transform, active layer and stroking, and turns with the editing
 * view. Disconnecting the display or leaving the page ends it.
 */
#include <cmath>

#include "app/Classes/view/sketch/tests/sketch_screen_fixture.h"

namespace {

// Compares two transforms with some room for rounding, since the mirror's scale is held as a
// float. The offsets get the wider limit because they are usually much larger numbers than the
// scale and rotation terms.
bool near(const cg::AffineTransform& a, const cg::AffineTransform& b) {
    return std::abs(a.a - b.a) < 1e-4 && std::abs(a.b - b.b) < 1e-4 && std::abs(a.c - b.c) < 1e-4 && std::abs(a.d - b.d) < 1e-4 &&
           std::abs(a.tx - b.tx) < 1e-3 && std::abs(a.ty - b.ty) < 1e-3;
}

}  // namespace

using SketchExternalScreenTest = SketchScreenTest;

TEST_F(SketchExternalScreenTest, WithoutASecondScreenNoMirrorIsMade) {
    showScreen();
    EXPECT_FALSE(controller->drawingViewExternal());
    EXPECT_FALSE(controller->getViewForExternalMonitor());

    // Nor with one the system mirrors.
    auto mirroring = ui::Screen::make({1024, 768}, 1);
    // The screen is marked as mirrored before it is connected, so that it is already in that state
    // when the connection is handled.
    mirroring->setMirroredScreen(ui::Screen::mainScreen());
    ui::Screen::connectScreen(mirroring);
    EXPECT_FALSE(controller->drawingViewExternal());
    EXPECT_FALSE(ExternalMonitorManager::instance()->externalMonitorWindow());
}

TEST_F(SketchExternalScreenTest, ConnectingWhileThePageIsOpenShowsItFittedAndInStep) {
    // The page gets a scale, an offset and another active layer before it is shown. The mirror
    // must pick up this existing state when it is made, not just later changes.
    state().setViewTransform(cg::concat(cg::AffineTransform::makeScale(2, 2), cg::AffineTransform::makeTranslation(25, 5)));
    state().makeLayerActive(&layer(1));
    showScreen();
    // A 16:9 screen.
    connectExternalScreen({1920, 1080});
    auto mirror = controller->drawingViewExternal();
    ASSERT_TRUE(mirror);
    auto manager = ExternalMonitorManager::instance();
    const auto& w = manager->externalMonitorWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(manager->currentView(), mirror);
    EXPECT_EQ(w->backgroundColor(), cg::Color::gray(0.1, 1.0));
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"ConnectVGA"});

    // The whole screen area, scaled uniformly and centred, with bands on two sides.
    const auto b = controller->view()->bounds();
    // The smaller ratio makes the whole area fit. For a 1024 by 768 area on 1920 by 1080 the
    // ratios are 1.875 and 1.40625, so the mirror is 1440 by 1080 with a band of 240 on the left
    // and right.
    const double s = std::min(w->bounds().size.width / b.size.width, w->bounds().size.height / b.size.height);
    const auto f = mirror->frame();
    EXPECT_NEAR(f.size.width, b.size.width * s, 1e-6);
    EXPECT_NEAR(f.size.height, b.size.height * s, 1e-6);
    EXPECT_NEAR(f.origin.x + f.size.width / 2, w->bounds().size.width / 2, 1e-6);
    EXPECT_NEAR(f.origin.y + f.size.height / 2, w->bounds().size.height / 2, 1e-6);
    EXPECT_TRUE(f.origin.x > 0 || f.origin.y > 0);

    // The page at its transform and active layer.
    const float k = controller->externalViewScaleModifier();
    EXPECT_NEAR(k, std::min(f.size.width / editingView().frame().size.width, f.size.height / editingView().frame().size.height), 1e-5);
    EXPECT_EQ(mirror->target(), &drawing().layers());
    EXPECT_EQ(mirror->frameRect(), page->contents()->drawingBounds());
    EXPECT_EQ(mirror->activeChild(), &layer(1));
    // The mirror's transform should be the editing view's followed by the scale k. The views are
    // read anew on each call, so the same check serves before and after a change.
    auto inStep = [&] {
        return near(mirror->targetToViewTransform(),
                    cg::concat(editingView().targetToViewTransform(), cg::AffineTransform::makeScale(k, k)));
    };
    EXPECT_TRUE(inStep());

    state().setViewTransform(cg::AffineTransform::makeScale(0.5, 0.5));
    EXPECT_TRUE(inStep());
    state().makeLayerActive(&layer(2));
    EXPECT_EQ(mirror->activeChild(), &layer(2));

    // Frozen during a gesture.
    controller->sketchViewWillBeginInteractiveTransform(editingView());
    // While the flag is off, the mirror does not take on new transforms. Finishing the gesture
    // turns it on again.
    EXPECT_FALSE(mirror->applyTransforms());
    controller->sketchViewDidFinishInteractiveTransform(editingView());
    EXPECT_TRUE(mirror->applyTransforms());

    // Disconnecting lets the mirror go.
    ui::Screen::disconnectScreen(external);
    EXPECT_FALSE(controller->drawingViewExternal());
    EXPECT_FALSE(manager->externalMonitorWindow());
}

TEST_F(SketchExternalScreenTest, AScreenAttachedBeforeAppearanceGetsTheMirrorAndItHearsOfStrokes) {
    // With fast stroking off, the state's stroking flag reaches the mirror but not the editing
    // view, which the checks below tell apart.
    appData().setFastStroking(false);
    connectExternalScreen({1024, 768});
    showScreen();
    auto mirror = controller->drawingViewExternal();
    ASSERT_TRUE(mirror);
    EXPECT_EQ(ExternalMonitorManager::instance()->currentView(), mirror);
    state().setIsStroking(true);
    EXPECT_TRUE(mirror->isStroking());
    EXPECT_FALSE(editingView().isStroking());
    state().setIsStroking(false);
    EXPECT_FALSE(mirror->isStroking());
}

TEST_F(SketchExternalScreenTest, PadRotationTurnsTheMirrorLikeTheEditingView) {
    connectExternalScreen({1024, 768});
    // A portrait screen whose interface turns sideways: the device itself turned.
    host.resizeWindow(window, {768, 1024});
    showScreen();
    // The status bar is set to landscape left, which is the 4 passed to the callback below, so
    // both agree on the new orientation.
    ui::setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    controller->willAnimateRotationToInterfaceOrientation(4, 0.3);
    EXPECT_TRUE(near(controller->drawingViewExternal()->transform(), editingView().transform()));
    // The editing view is turned by the negative of the orientation's angle, against the
    // interface's rotation, and the mirror gets the same turn.
    EXPECT_TRUE(near(editingView().transform(), cg::AffineTransform::makeRotation(-angleForOrientation(4))));
}

TEST_F(SketchExternalScreenTest, LeavingTheScreenBringsTheDefaultPictureBack) {
    connectExternalScreen({1024, 768});
    showScreen();
    auto manager = ExternalMonitorManager::instance();
    nav->popViewControllerAnimated(false);
    host.step(0.5);
    // The fixture's own reference is dropped as well, so it no longer keeps the controller alive
    // when the manager is examined.
    controller.reset();
    // The display is still connected, so its window stays. It now shows an image view and has no
    // client, in place of the mirror.
    ASSERT_TRUE(manager->externalMonitorWindow());
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(manager->currentView());
    EXPECT_TRUE(picture);
    EXPECT_FALSE(manager->currentClient());
}
