/*
 * Drives the pen-tip menu through the whole drawing screen: the fixture installs the menu, and the
 * tests find it among the controller's subviews and check its visibility after stylus clicks and
 * an edit-mode change.
 */
#include <gtest/gtest.h>

#include "app/Classes/view/nav/pentip/pen_tip_menu.h"
#include "app/Classes/view/nav/pentip/pen_tip_menu_slot.h"
#include "app/Classes/view/sketch/tests/sketch_screen_fixture.h"

namespace {

// The drawing screen with the real pen-tip menu in its slot.
class PenTipOnTheDrawingScreen : public SketchScreenTest {
protected:
    std::shared_ptr<PenTipMenu> penTipMenu() const {
        // Searches by type, so the result is null until a menu has been installed, which the test
        // asserts against.
        for (const auto& v : controller->view()->subviews()) {
            if (auto menu = std::dynamic_pointer_cast<PenTipMenu>(v)) return menu;
        }
        return nullptr;
    }
};

TEST_F(PenTipOnTheDrawingScreen, StylusButtonOneTogglesTheMenuAndAnEditClosesIt) {
    installPenTipMenu();
    showScreen();
    auto menu = penTipMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->frame(), controller->view()->frame());
    EXPECT_TRUE(menu->isHidden());
    controller->stylusHardwareButtonClick(1);
    host.step(0.2);
    EXPECT_FALSE(menu->isHidden());
    controller->stylusHardwareButtonClick(1);
    host.step(0.2);
    EXPECT_TRUE(menu->isHidden());
    // The whole list is compared, so opening the menu must have recorded nothing and closing it
    // exactly one entry.
    EXPECT_EQ(analytics->ids(), std::vector<std::string>{"PenTipAbort"});

    controller->stylusHardwareButtonClick(1);
    host.step(0.2);
    state().setEditMode(PageEditState::kEditModeEditing);
    host.step(0.2);
    EXPECT_TRUE(menu->isHidden());
    state().setEditMode(PageEditState::kEditModeNone);
}

}  // namespace
