/*
 * Drives the static functions of KPXImagePicker from a view controller in a headless window and
 * checks which presenter they choose and how it lives. On a pad, library and album open in a
 * popover; the camera, and any source on a phone, goes through modal presentation. The current
 * presenter is shared through KPXImagePicker::instance, so each test starts from none and the
 * teardown dismisses what is left. Presenting and dismissing take time, and the host is stepped by
 * a second before the outcome is read.
 */
#include <gtest/gtest.h>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/kpx_activity_view_controller.h"
#include "framework/Classes/uikit/kpx_image_picker.h"
#include "platform/host/headless_host.h"

namespace {

class PickerDelegate : public ui::ImagePickerControllerDelegate {
public:
    // Counts the call and passes it on, so the base class's own handling of a cancel still runs.
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override {
        ++cancels;
        ui::ImagePickerControllerDelegate::imagePickerControllerDidCancel(picker);
    }
    int cancels = 0;
};

// The numbers have to agree with the picker's source type values, since one test compares them
// with sourceType().
constexpr int kLibrary = 0;
constexpr int kCamera = 1;
constexpr int kAlbum = 2;

}  // namespace

class KPXImagePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow();
        controller = std::make_shared<ui::ViewController>();
        ui::setRootViewController(window, controller);
        window->makeKeyAndVisible();
    }
    // The presenter and the interface idiom are global and would outlive the fixture. Tests that
    // do not set an idiom rely on the pad value put back here to get a popover.
    void TearDown() override {
        KPXImagePicker::dismissPickerFor(controller);
        host.step(1);
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
    }
    void present(int source, cg::Rect anchor = cg::Rect(100, 100, 40, 40)) {
        KPXImagePicker::presentPickerForFromRectSourceDelegatePermittedArrowDirection(controller, anchor, source, delegate,
                                                                                     ui::PopoverArrowDirectionAny);
        host.step(1);
    }
    // Null means either that there is no presenter or that the current one is the modal kind.
    std::shared_ptr<KPXPopoverImagePickerImpl> popoverPresenter() {
        return std::dynamic_pointer_cast<KPXPopoverImagePickerImpl>(KPXImagePicker::instance());
    }

    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> controller;
    std::shared_ptr<PickerDelegate> delegate = std::make_shared<PickerDelegate>();
};

TEST_F(KPXImagePickerTest, PadUsesAPopoverForLibraryAndAlbumAndTheModalPathForTheCamera) {
    struct Case {
        int idiom;
        int source;
        bool popover;
    };
    const Case cases[] = {
        {kpx::kUserInterfaceIdiomPad, kLibrary, true},    {kpx::kUserInterfaceIdiomPad, kAlbum, true},
        {kpx::kUserInterfaceIdiomPad, kCamera, false},    {kpx::kUserInterfaceIdiomPhone, kLibrary, false},
        {kpx::kUserInterfaceIdiomPhone, kAlbum, false},   {kpx::kUserInterfaceIdiomPhone, kCamera, false},
    };
    for (const auto& c : cases) {
        kpx::UIDeviceSetUserInterfaceIdiom(c.idiom);
        present(c.source);
        auto popover = popoverPresenter();
        EXPECT_EQ(bool(popover), c.popover) << c.idiom << " " << c.source;
        if (popover) {
            ASSERT_TRUE(popover->currentPopover());
            EXPECT_TRUE(popover->currentPopover()->isPopoverVisible());
            EXPECT_EQ(popover->currentPopover()->contentViewController(), popover->currentPicker());
            EXPECT_EQ(int(popover->currentPicker()->sourceType()), c.source);
            // The popover holds the picker itself, so the controller presents nothing.
            EXPECT_FALSE(controller->presentedViewController());
        } else {
            auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(controller->presentedViewController());
            ASSERT_TRUE(picker) << c.idiom << " " << c.source;
            // The picker refers to its delegate weakly; the fixture's member keeps it alive.
            EXPECT_EQ(picker->pickerDelegate().lock(), delegate);
        }
        // Each case has to end without a presenter, or the next one would start from the previous
        // case's state.
        KPXImagePicker::dismissPickerFor(controller);
        host.step(1);
        EXPECT_FALSE(KPXImagePicker::instance());
        EXPECT_FALSE(controller->presentedViewController());
    }
}

TEST_F(KPXImagePickerTest, RotationKeepsThePickerAndReanchorsIt) {
    present(kAlbum);
    auto presenter = popoverPresenter();
    ASSERT_TRUE(presenter);
    auto picker = presenter->currentPicker();
    // Holding the old popover keeps its address in use, so the inequality further down really
    // means a new object, and its old panel frame can still be read.
    auto first = presenter->currentPopover();
    // Before the rotation only the popover goes; the picker is kept, and with it the place the
    // user had reached. Afterwards a new popover is built around it at the new anchor.
    KPXImagePicker::willRotatePickerFor(controller);
    EXPECT_FALSE(presenter->currentPopover());
    EXPECT_FALSE(first->isPopoverVisible());
    EXPECT_EQ(presenter->currentPicker(), picker);
    KPXImagePicker::didRotatePickerForFromRectPermittedArrowDirection(controller, cg::Rect(600, 400, 40, 40),
                                                                      ui::PopoverArrowDirectionAny);
    host.step(1);
    ASSERT_TRUE(presenter->currentPopover());
    EXPECT_NE(presenter->currentPopover(), first);
    EXPECT_EQ(presenter->currentPopover()->contentViewController(), picker);
    EXPECT_TRUE(presenter->currentPopover()->isPopoverVisible());
    // The panel hangs beside the new anchor.
    const auto panel = presenter->currentPopover()->panelFrame();
    const auto before = first->panelFrame();
    EXPECT_NE(panel.origin, before.origin);
}

TEST_F(KPXImagePickerTest, RotationWithNoPickerOrAfterTheUserDismissedItBringsNothingBack) {
    KPXImagePicker::willRotatePickerFor(controller);
    KPXImagePicker::didRotatePickerForFromRectPermittedArrowDirection(controller, cg::Rect(600, 400, 40, 40), 0xF);
    EXPECT_FALSE(KPXImagePicker::instance());

    present(kLibrary);
    auto presenter = popoverPresenter();
    ASSERT_TRUE(presenter);
    // Calls the popover's delegate method directly, as a dismissal by the user would. The
    // presenter lets go of its picker here, so the rotation calls that follow have nothing to show
    // again.
    presenter->popoverControllerDidDismissPopover(*presenter->currentPopover());
    EXPECT_FALSE(presenter->currentPicker());
    KPXImagePicker::willRotatePickerFor(controller);
    KPXImagePicker::didRotatePickerForFromRectPermittedArrowDirection(controller, cg::Rect(600, 400, 40, 40), 0xF);
    EXPECT_FALSE(presenter->currentPopover());
    EXPECT_FALSE(presenter->currentPicker());
}

TEST_F(KPXImagePickerTest, ThePopoverClosedByTheUserIsTheDelegatesCancel) {
    present(kLibrary);
    auto presenter = popoverPresenter();
    ASSERT_TRUE(presenter);
    presenter->popoverControllerDidDismissPopover(*presenter->currentPopover());
    EXPECT_EQ(delegate->cancels, 1);
    // Taken down by its presenter, nothing is cancelled.
    present(kLibrary);
    // The count stays at 1 from the user's dismissal: only that path reports a cancel to the
    // delegate, not a dismissal from code.
    KPXImagePicker::dismissPickerFor(controller);
    host.step(1);
    EXPECT_EQ(delegate->cancels, 1);
}

TEST_F(KPXImagePickerTest, ASecondPresentOnTheSamePresenterDoesNothing) {
    present(kLibrary);
    auto presenter = popoverPresenter();
    ASSERT_TRUE(presenter);
    auto picker = presenter->currentPicker();
    auto popover = presenter->currentPopover();
    // Goes to the presenter directly with another anchor and source. The first picker and popover
    // are held above, so a replacement would show up as a different pointer.
    presenter->presentPickerForFromRectSourceDelegatePermittedArrowDirection(controller, cg::Rect(10, 10, 4, 4), kAlbum,
                                                                             delegate, 0xF);
    EXPECT_EQ(presenter->currentPicker(), picker);
    EXPECT_EQ(presenter->currentPopover(), popover);
}

// The answer comes from the sheet itself, so it needs no host, no window and no presentation.
TEST(KPXActivityViewControllerTest, KeepsTheStatusBarHidden) {
    KPXActivityViewController sheet({}, {});
    EXPECT_TRUE(sheet.prefersStatusBarHidden());
}
