/*
 * Exercises the settings menu on a headless host: how tall it gets, where its two rows sit, and
 * how taps reach its delegate. The fixture puts the menu in a 244-point parent and gives it a
 * delegate that logs calls and returns a custom block of a height the test picks. Changing that
 * height has no effect until updateSettingsCustomView asks for the block again, so tests set the
 * height first and update afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/view/settings/kpx_settings_menu_view.h"
#include "platform/host/headless_host.h"

namespace {

struct SettingsMenuDelegate : KPXSettingsMenuDelegate {
    cg::Float customHeight = 0;
    std::vector<std::string> calls;
    ui::ViewPtr settingsMenuGetCustomContentView(float width) override {
        calls.push_back("custom " + std::to_string(int(width)));
        // Height 0 stands for "no custom block" and yields null. The 7, 9 origin is off zero on
        // purpose for the layout check: the menu has to move the block to 0, 0 itself.
        return customHeight > 0 ? ui::View::make({7, 9, width, customHeight}) : nullptr;
    }
    void settingsMenuShowMyAccountAction() override { calls.push_back("account"); }
    void settingsMenuShowPreferencesAction() override { calls.push_back("preferences"); }
};

class SettingsMenuView : public ::testing::Test {
protected:
    void SetUp() override {
        kpx::RegisterHostStrings(std::make_shared<kpx::testing::TestHostStrings>());
        window = host.makeWindow();
        parent = ui::View::make({0, 0, 1024, 244});  // 200 points under an anchor at y 44
        window->addSubview(parent);
        delegate = std::make_shared<SettingsMenuDelegate>();
        menu = KPXSettingsMenuView::make();
        menu->setSettingsMenuDelegate(delegate);
        parent->addSubview(menu);
    }
    // Refreshes the custom block, anchors the menu at y 44, then lays it out for the room left
    // below. One call asks the delegate for its block once.
    void open() {
        menu->updateSettingsCustomView();
        menu->setTopRightPosition({1024, 44});
        menu->updateSettingsOrientation();
    }
    // Converts the button's centre to window coordinates (a null target view means the window) and
    // taps there, so the touch has to find the button through the view hierarchy.
    void press(const std::shared_ptr<ui::Button>& b) {
        const cg::Rect r = b->convertRectToView(b->bounds(), nullptr);
        host.tap(window, {r.midX(), r.midY()});
    }

    host::HeadlessHost host;
    ui::WindowPtr window;
    ui::ViewPtr parent;
    std::shared_ptr<SettingsMenuDelegate> delegate;
    std::shared_ptr<KPXSettingsMenuView> menu;
};

TEST_F(SettingsMenuView, RowsWithoutACustomBlock) {
    // 130 = 20 above, a 40 row, a 10 gap, a 40 row and 20 below. The rows are 290 wide because 15
    // is left free on both sides of 320.
    EXPECT_EQ(menu->contentView()->frame().height(), 130);
    EXPECT_EQ(menu->myAccountButton()->frame(), cg::Rect(15, 20, 290, 40));
    EXPECT_EQ(menu->preferencesButton()->frame(), cg::Rect(15, 70, 290, 40));
    EXPECT_EQ(menu->myAccountButton()->titleForState(ui::ControlStateNormal), "organizerViewSettingsMenuMyAccountButton");
    EXPECT_EQ(menu->preferencesButton()->titleForState(ui::ControlStateNormal),
              "organizerViewSettingsMenuPreferencesButton");
}

TEST_F(SettingsMenuView, CustomBlockPushesTheRowsDownAndGoesAgain) {
    // A taller parent keeps the 230-point content clear of the height limit that the anchor test
    // below checks.
    parent->setFrame({0, 0, 1024, 768});
    delegate->customHeight = 100;
    menu->updateSettingsCustomView();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"custom 320"}));
    EXPECT_EQ(menu->customContentView()->frame(), cg::Rect(0, 0, 320, 100));
    EXPECT_EQ(menu->staticContentView()->frame().minY(), 100);
    EXPECT_EQ(menu->contentView()->frame().height(), 230);
    EXPECT_EQ(menu->contentView()->contentSize(), cg::Size(320, 230));
    // The menu is the 320 by 230 content plus 10 in width and 5 in height.
    EXPECT_EQ(menu->frame().size, cg::Size(330, 235)) << "the background follows";
    delegate->customHeight = 0;
    menu->updateSettingsCustomView();
    EXPECT_EQ(menu->customContentView(), nullptr);
    EXPECT_EQ(menu->staticContentView()->frame().minY(), 0);
    EXPECT_EQ(menu->contentView()->frame().height(), 130);
    EXPECT_EQ(menu->contentView()->contentSize(), cg::Size(320, 130));
}

TEST_F(SettingsMenuView, FitsTheRoomUnderItsAnchor) {
    // The rows add 130 to the custom height. In the last case 130 + 130 = 260 in a room of 200, so
    // 60 points hang over; the area keeps 260 and the content becomes 260 + 60 = 320, which lets
    // the last row scroll into view.
    const struct { cg::Float custom, area, contentHeight; bool flashes; } cases[] = {
        {30, 200, 200, false},   // 160 > 150: stretched to the room
        {10, 140, 140, false},   // 140 stays
        {130, 260, 320, true},   // too tall: scrolls by the overhang
    };
    for (const auto& c : cases) {
        delegate->customHeight = c.custom;
        open();
        EXPECT_EQ(menu->contentView()->frame().height(), c.area) << c.custom;
        EXPECT_EQ(menu->contentView()->contentSize(), cg::Size(320, c.contentHeight)) << c.custom;
        EXPECT_EQ(menu->contentView()->isShowingVerticalScrollIndicator(), c.flashes) << c.custom;
        host.step(2);
    }
}

TEST_F(SettingsMenuView, RowsTellTheOwnerWhileItLives) {
    open();
    menu->showDialogAnimated(true, false);
    host.step(0.1);
    press(menu->myAccountButton());
    press(menu->preferencesButton());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"custom 320", "account", "preferences"}));
    auto calls = delegate->calls;
    // The menu must not own its delegate. Once the test's pointer is gone, a tap has to pass
    // quietly and the getter has to return null.
    delegate.reset();
    press(menu->myAccountButton());
    EXPECT_EQ(menu->settingsMenuDelegate(), nullptr);
}

}  // namespace
