// The import menu's view as laid out on the pad and the phone: its heights and button places, custom
// buttons, the phone sheet on tall and short screens, sliding, and a tap outside the sheet as Cancel.

#include "framework/Classes/view/kpx_file_import_menu_view.h"

#include <gtest/gtest.h>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "platform/host/headless_host.h"

namespace file_import_menu_view_testing {
namespace {

// Counts the actions a button sends it.
class ActionCounter : public ns::Object {
public:
    // The closure is kept by the counter itself, so it captures a raw pointer: a shared one would
    // make the counter own itself and never be freed. The raw pointer stays valid as long as the
    // closure exists.
    static std::shared_ptr<ActionCounter> make() {
        auto counter = std::make_shared<ActionCounter>();
        counter->registerSelector("hit:", [raw = counter.get()] { ++raw->hits; });
        return counter;
    }
    int hits = 0;
};

// The device idiom is shared by the whole process, so TearDown sets it back to the pad after tests
// that switch to the phone.
class FileImportMenuViewTest : public ::testing::Test {
protected:
    void SetUp() override { kpx::RegisterHostStrings(std::make_shared<kpx::testing::TestHostStrings>()); }
    void TearDown() override { kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad); }

    // The idiom has to be chosen before the view is made, because the view picks its pad or phone
    // layout while it is built. All sources are offered except, on request, the first.
    static std::shared_ptr<KPXFileImportMenuView> makeMenu(bool phone, bool skyvault = true) {
        kpx::UIDeviceSetUserInterfaceIdiom(phone ? kpx::kUserInterfaceIdiomPhone : kpx::kUserInterfaceIdiomPad);
        return KPXFileImportMenuView::makeWithSkyvaultPhotoLibraryCameraGoogleFlickr(skyvault, true, true, true, true);
    }
};

// Runs the same checks on both devices; the phone adds a Cancel button and a border panel, and is
// taller by the room Cancel takes.
TEST_F(FileImportMenuViewTest, PadAndPhoneHeightsFromTheTitleAndFiveSources) {
    for (bool phone : {false, true}) {
        auto menu = makeMenu(phone);
        // The title's height comes from measured text, so it is read once and every other position
        // is expressed relative to it.
        const cg::Float t = menu->titleView()->frame().height();
        EXPECT_GT(t, 0);
        EXPECT_LE(t, 40);
        EXPECT_EQ(menu->titleView()->frame(), cg::Rect(20, 20, 280, t));
        EXPECT_EQ(menu->titleView()->text(), "fileImportMenuTitleString");
        // 20 above the title, t, 18 below it, the first button's 40, four more at 40 plus a gap of
        // 10, and 20 at the bottom: 298 + t. The phone's extra 55 is a gap of 15 and a Cancel
        // button of 40.
        const cg::Float padHeight = 20 + t + 18 + 40 + 4 * 50 + 20;
        EXPECT_EQ(menu->frame(), cg::Rect(0, 0, 320, padHeight + (phone ? 55 : 0))) << phone;
        EXPECT_EQ(menu->contentView()->frame(), menu->frame());
        EXPECT_EQ(menu->clippingView()->frame(), menu->frame());
        EXPECT_EQ(menu->isIpadLayout(), !phone);
        EXPECT_EQ(bool(menu->cancelButton()), phone);
        EXPECT_EQ(bool(menu->borderView()), phone);
        EXPECT_EQ(menu->contentView()->accessibilityLabel(), "FileImportMenuScrollView");
        const std::shared_ptr<ui::Button> buttons[] = {menu->skyvaultButton(), menu->photoLibraryButton(),
                                                       menu->cameraButton(), menu->googleButton(), menu->flickrButton()};
        const char* titles[] = {"fileImportMenuSkyvaultButtonString", "fileImportMenuPhotoLibraryButtonString",
                                "fileImportMenuCameraButtonString", "fileImportMenuGoogleButtonString",
                                "fileImportMenuFlickrButtonString"};
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(buttons[i]);
            // The tops are at 38 + t, 88 + t and so on to 238 + t, so the last button ends at 278
            // + t.
            EXPECT_EQ(buttons[i]->frame(), cg::Rect(20, 20 + t + 18 + 50 * i, 280, 40)) << i;
            EXPECT_EQ(buttons[i]->titleForState(ui::ControlStateNormal), titles[i]);
            EXPECT_EQ(buttons[i]->superview(), menu->contentView());
        }
        // This is the bottom edge of the last source button; the phone's Cancel below it does not
        // count.
        EXPECT_EQ(menu->lastButtonY(), menu->flickrButton()->frame().maxY());
        if (phone) {
            EXPECT_EQ(menu->cancelButton()->frame(), cg::Rect(20, menu->flickrButton()->frame().maxY() + 15, 280, 40));
            EXPECT_EQ(menu->cancelButton()->titleForState(ui::ControlStateNormal), "fileImportMenuCancelButtonString");
            // On the phone the content sits in the border panel, which is the part that slides; on
            // the pad it lies directly in the clipping view.
            EXPECT_EQ(menu->contentView()->superview(), menu->borderView());
        } else {
            EXPECT_EQ(menu->contentView()->superview(), menu->clippingView());
        }
    }
}

// Without the first source the gap under the title is 10 points larger than the usual 18.
TEST_F(FileImportMenuViewTest, WithoutCloudStorageTheFirstButtonIs28BelowTheTitle) {
    auto menu = makeMenu(false, false);
    EXPECT_FALSE(menu->skyvaultButton());
    EXPECT_EQ(menu->photoLibraryButton()->frame().minY(), menu->titleView()->frame().maxY() + 28);
}

TEST_F(FileImportMenuViewTest, OnlyTheOfferedSourcesGetButtons) {
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
    auto menu = KPXFileImportMenuView::makeWithSkyvaultPhotoLibraryCameraGoogleFlickr(false, true, false, false, true);
    EXPECT_FALSE(menu->skyvaultButton());
    EXPECT_FALSE(menu->cameraButton());
    EXPECT_FALSE(menu->googleButton());
    // Sources that are not offered leave no hole: the camera and Google places close up, and only
    // the normal gap of 10 remains.
    EXPECT_EQ(menu->flickrButton()->frame().minY(), menu->photoLibraryButton()->frame().maxY() + 10);
    EXPECT_EQ(menu->frame().height(), menu->flickrButton()->frame().maxY() + 20);
}

// Adding a button after construction has to move everything that depends on the last button: its
// stored edge, the view's height, the clipping view and, on the phone, Cancel.
TEST_F(FileImportMenuViewTest, ACustomButtonGoesBelowTheLastAndTheViewGrows) {
    for (bool phone : {false, true}) {
        auto menu = makeMenu(phone);
        const cg::Rect before = menu->frame();
        const float last = menu->lastButtonY();
        // Only the part after the equals sign becomes the title.
        auto custom = menu->addCustomButton("$$$/Test/Custom=From the Web");
        EXPECT_EQ(custom->frame(), cg::Rect(20, last + 10, 280, 40));
        EXPECT_EQ(custom->titleForState(ui::ControlStateNormal), "From the Web");
        // The gap of 10 plus the button's 40.
        EXPECT_EQ(menu->lastButtonY(), last + 50);
        EXPECT_EQ(menu->frame(), cg::Rect(0, 0, 320, before.height() + 50));
        EXPECT_EQ(menu->clippingView()->frame(), menu->frame());
        // Cancel is now 20 below the last button, not 15 as first laid out. It therefore moves by
        // 55 while the view grows by 50, which leaves 15 instead of 20 under it.
        if (phone) { EXPECT_EQ(menu->cancelButton()->frame(), cg::Rect(20, custom->frame().maxY() + 20, 280, 40)); }
    }
}

// A later title changes only the text; the label is not measured again, so the buttons below can
// stay where they are.
TEST_F(FileImportMenuViewTest, SetTitleKeepsTheFirstHeight) {
    auto menu = makeMenu(false);
    const cg::Rect first = menu->titleView()->frame();
    menu->setTitle("A title much longer than the first one, long enough to need more than one line of the label");
    EXPECT_EQ(menu->titleView()->frame(), first);
    EXPECT_EQ(menu->titleView()->text(),
              "A title much longer than the first one, long enough to need more than one line of the label");
}

// The sheet is as tall as its content while that fits in five sixths of the screen; otherwise it
// takes the full height and scrolls.
TEST_F(FileImportMenuViewTest, PhoneSheetOnATallAndAShortScreen) {
    struct Case {
        cg::Float screenHeight;
        bool fullHeight;
    };
    for (const Case& c : {Case{1024, false}, Case{320, true}}) {
        auto menu = makeMenu(true);
        // The space below the last button is a gap of 20, Cancel's 40 and a margin of 20, so five
        // sources need 358 + t.
        const cg::Float needed = menu->lastButtonY() + 20 + 40 + 20;
        // Hidden before it is positioned, so that the panel is placed in its waiting position and
        // not in its shown one.
        menu->setHidden(true);
        menu->positionFileImportMenuView({0, 0, 400, c.screenHeight});
        EXPECT_EQ(menu->frame(), cg::Rect(0, 0, 400, c.screenHeight));
        // On 1024 the limit is about 853 and the content fits, so the sheet is the content plus 5
        // for the top border. On 320 the limit is about 266, too little, so the sheet fills the
        // screen and has no top border.
        const cg::Float sheet = c.fullHeight ? c.screenHeight : needed + 5;
        const cg::Float top = c.fullHeight ? 0 : 5;
        EXPECT_EQ(needed > c.screenHeight * 5 / 6, c.fullHeight);
        // The width of 330 is the content's 320 with a border of 5 on either side, centred: (400 -
        // 330) / 2 = 35.
        EXPECT_EQ(menu->clippingView()->frame(), cg::Rect((400 - 330) / 2, c.screenHeight - sheet, 330, sheet));
        // Hidden, the panel waits below its band.
        EXPECT_EQ(menu->borderView()->frame(), cg::Rect(0, sheet, 330, sheet));
        EXPECT_EQ(menu->contentView()->frame(), cg::Rect(5, top, 320, sheet - top));
        // The content size is the same in both cases; on the short screen it exceeds the frame,
        // which is why the scroll indicator appears only there.
        EXPECT_EQ(menu->contentView()->contentSize(), cg::Size(320, needed));
        EXPECT_EQ(menu->contentView()->isShowingVerticalScrollIndicator(), c.fullHeight);

        menu->showMenuView(true);
        // Only the panel moves. The clipping view stays put and cuts the panel off while it is at
        // the lower position.
        EXPECT_EQ(menu->borderView()->frame(), cg::Rect(0, 0, 330, sheet));
        menu->showMenuView(false);
        EXPECT_EQ(menu->borderView()->frame(), cg::Rect(0, sheet, 330, sheet));
    }
}

TEST_F(FileImportMenuViewTest, OnThePhoneATapAboveTheSheetIsCancelAndATapOnTheSheetIsNot) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 400, 700});
    window->makeKeyAndVisible();
    auto menu = makeMenu(true);
    auto counter = ActionCounter::make();
    // The counter listens to the Cancel button alone, so a hit from a tap elsewhere proves that
    // the view passed that tap on as Cancel.
    menu->cancelButton()->addTarget(counter, "hit:", ui::ControlEventTouchUpInside);
    window->addSubview(menu);
    menu->positionFileImportMenuView(window->bounds());
    menu->showMenuView(true);
    host.step(1);

    const cg::Rect sheet = menu->clippingView()->frame();
    host.tap(window, {200, sheet.minY() + menu->titleView()->frame().midY()});
    EXPECT_EQ(counter->hits, 0);
    host.tap(window, {200, sheet.minY() / 2});
    EXPECT_EQ(counter->hits, 1);
    // The sheet starts at x = 35, so this tap is beside it and not above it; it counts as Cancel
    // too.
    host.tap(window, {10, sheet.maxY() - 5});
    EXPECT_EQ(counter->hits, 2);
}

// The pad layout has no Cancel button to pass a tap to, so the tap must simply end without effect.
TEST_F(FileImportMenuViewTest, OnThePadTouchesOnTheViewDoNothing) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 400, 700});
    window->makeKeyAndVisible();
    auto menu = makeMenu(false);
    window->addSubview(menu);
    host.tap(window, {160, menu->titleView()->frame().midY()});
    EXPECT_FALSE(menu->cancelButton());
}

TEST_F(FileImportMenuViewTest, ButtonsAreStyledAsTheMenusLongButtons) {
    auto menu = makeMenu(true);
    for (const auto& button : {menu->skyvaultButton(), menu->cancelButton()}) {
        EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), cg::Color::gray(1));
        EXPECT_EQ(button->titleColorForState(ui::ControlStateDisabled), cg::Color::gray(1));
        EXPECT_TRUE(button->backgroundImageForState(ui::ControlStateNormal));
        EXPECT_TRUE(button->backgroundImageForState(ui::ControlStateDisabled));
    }
    // Compared by their encoded pixels: Cancel has a different background picture from the source
    // buttons.
    EXPECT_NE(ui::imagePNGRepresentation(menu->cancelButton()->backgroundImageForState(ui::ControlStateNormal)),
              ui::imagePNGRepresentation(menu->skyvaultButton()->backgroundImageForState(ui::ControlStateNormal)));
}

}  // namespace
}  // namespace file_import_menu_view_testing
