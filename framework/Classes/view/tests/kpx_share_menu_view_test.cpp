/*
 * Checks the share menu's fixed layout, the share type each row reports to the delegate, and how
 * the rows follow a change of width. The layout cases only make a menu and read its frames, while
 * the reporting case adds it to a headless window and taps its rows. The host strings are
 * registered before a menu is made because the rows take their titles from them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/view/kpx_share_menu_view.h"
#include "platform/host/headless_host.h"

namespace {

struct ShareMenuDelegate : KPXShareMenuDelegate {
    std::vector<int> types;
    void sharePanelButtonClicked(int type) override { types.push_back(type); }
};

class ShareMenuView : public ::testing::Test {
protected:
    void SetUp() override {
        kpx::RegisterHostStrings(std::make_shared<kpx::testing::TestHostStrings>());
        window = host.makeWindow();
        delegate = std::make_shared<ShareMenuDelegate>();
    }
    // The idiom is global to the process, so a case that leaves the phone set would change the
    // tests after it.
    void TearDown() override { kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad); }
    void press(const std::shared_ptr<ui::Button>& b) {
        // Converting to a null view gives window coordinates, which the tap expects. The menu must
        // already be in the window and shown.
        const cg::Rect r = b->convertRectToView(b->bounds(), nullptr);
        host.tap(window, {r.midX(), r.midY()});
    }

    host::HeadlessHost host;
    ui::WindowPtr window;
    std::shared_ptr<ShareMenuDelegate> delegate;
};

TEST_F(ShareMenuView, ContentAndRows) {
    auto menu = KPXShareMenuView::make();
    EXPECT_EQ(menu->dialogContentView(), menu->contentView());
    // The content sits 5 in from the left, and the menu adds 5 on the right and 5 below: 5 + 320 +
    // 5 = 330 and 130 + 5 = 135.
    EXPECT_EQ(menu->contentView()->frame(), cg::Rect(5, 0, 320, 130));
    EXPECT_EQ(menu->contentView()->contentSize(), cg::Size(320, 130));
    EXPECT_EQ(menu->frame().size, cg::Size(330, 135));
    // The rows fill the content evenly: 15 + 290 + 15 = 320 across, and 20 + 40 + 10 + 40 + 20 =
    // 130 down.
    EXPECT_EQ(menu->shareViaEmailBtn()->frame(), cg::Rect(15, 20, 290, 40));
    EXPECT_EQ(menu->shareViaOthers()->frame(), cg::Rect(15, 70, 290, 40));
    EXPECT_EQ(menu->shareViaEmailBtn()->titleForState(ui::ControlStateNormal), "organizerViewShareMenuShareViaEmailBtn");
    EXPECT_EQ(menu->shareViaOthers()->titleForState(ui::ControlStateNormal), "organizerViewShareMenuShareViaOthersBtn");
    EXPECT_EQ(menu->saveToAlbumsBtn(), nullptr);
    EXPECT_TRUE(menu->autoDismiss());
}

TEST_F(ShareMenuView, RowsReportTheirShareTypes) {
    auto menu = KPXShareMenuView::make();
    menu->setDelegate(delegate);
    window->addSubview(menu);
    menu->setTopRightPosition({1000, 44});
    menu->showDialogAnimated(true, false);
    host.step(0.1);
    press(menu->shareViaEmailBtn());
    press(menu->shareViaOthers());
    EXPECT_EQ(delegate->types, (std::vector<int>{1, 2}));
    // Reporting a choice does not hide the menu, which is why the second row could still be tapped
    // after the first.
    EXPECT_FALSE(menu->isHidden()) << "the delegate closes it";
    delegate.reset();
    press(menu->shareViaEmailBtn());  // a gone delegate hears nothing and nothing breaks
}

TEST_F(ShareMenuView, RowsWidenWithTheMenuOnlyOnThePhone) {
    for (int idiom : {kpx::kUserInterfaceIdiomPhone, kpx::kUserInterfaceIdiomPad}) {
        kpx::UIDeviceSetUserInterfaceIdiom(idiom);
        auto menu = KPXShareMenuView::make();
        menu->contentView()->setFrame({5, 0, 420, 130});
        menu->contentView()->layoutIfNeeded();
        // The content grows from 320 to 420. On the phone the rows take the extra 100, 290 + 100 =
        // 390, and on the pad they stay at 290.
        const cg::Float expected = idiom == kpx::kUserInterfaceIdiomPhone ? 390 : 290;
        EXPECT_EQ(menu->shareViaEmailBtn()->frame().width(), expected) << idiom;
        EXPECT_EQ(menu->shareViaOthers()->frame().width(), expected) << idiom;
    }
}

}  // namespace
