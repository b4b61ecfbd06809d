/*
 * Pixel and hit-test checks of how windows stack on a 320 by 240 screen. Each test lays out
 * windows in plain colours, confirms their order from bottom to top, then reads chosen points of a
 * snapshot to see which window shows there. The first also puts up an alert and follows touches
 * through the stack; the second sets a snapshot of the whole screen against snapshots of single
 * windows.
 */
#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "platform/uikit/alert_view.h"

namespace {

TEST(HeadlessHostScreen, TheScreenShowsItsWindowsByLevel) {
    host::HeadlessHost host;
    ui::Screen::mainScreen()->setSize({320, 240});
    auto page = host.makeWindow();
    page->setBackgroundColor(cg::Color::rgb(0.5, 1, 0));
    auto status = ui::Window::make({0, 0, 320, 20});
    status->setWindowLevel(ui::WindowLevelStatusBar);
    status->setBackgroundColor(cg::Color::rgb(0, 0, 1));
    status->setHidden(false);
    // Made after the status bar but at a lower level: it stays beneath.
    auto second = ui::Window::make({0, 0, 100, 100});
    second->setBackgroundColor(cg::Color::rgb(1, 0, 0));
    second->setHidden(false);
    // The list runs from bottom to top, and the page counts as visible without a setHidden call
    // here.
    EXPECT_EQ(ui::Window::visibleWindowsOnScreen(ui::Screen::mainScreen()),
              (std::vector<ui::WindowPtr>{page, second, status}));

    auto screen = host.snapshotScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->pixel(50, 10), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));   // status bar on top
    EXPECT_EQ(screen->pixel(50, 50), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));   // then the small window
    // 0.5 * 255 is 127.5, so rounding either way passes.
    EXPECT_NEAR(screen->pixel(200, 200)[0], 128, 1);  // the page beneath
    EXPECT_EQ(screen->pixel(200, 200)[1], 255);

    auto alert = ui::AlertView::make("Title", "Message", {}, "OK");
    alert->show();
    auto dimmed = host.snapshotScreen();
    // One point each on the page, the second window and the status bar, so the dimming has to
    // reach above the status bar's level too. Each colour channel keeps 60 percent: 255 falls to
    // 153, give or take 2.
    for (cg::Point p : {cg::Point{5, 230}, cg::Point{50, 50}, cg::Point{50, 10}}) {
        auto before = screen->pixel(std::size_t(p.x), std::size_t(p.y));
        auto after = dimmed->pixel(std::size_t(p.x), std::size_t(p.y));
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[c], before[c] * 0.6, 2) << p.x << "," << p.y;
    }
    EXPECT_EQ(ui::Window::windowAtScreenPoint(ui::Screen::mainScreen(), {5, 230}), alert->alertWindow());
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(ui::Window::windowAtScreenPoint(ui::Screen::mainScreen(), {5, 230}), page);
    EXPECT_EQ(ui::Window::windowAtScreenPoint(ui::Screen::mainScreen(), {50, 10}), status);
    // Nothing else covers (5, 230), as the second window ends at y 100 and the status bar at 20,
    // so no window is left to take the touch.
    page->setUserInteractionEnabled(false);
    EXPECT_EQ(ui::Window::windowAtScreenPoint(ui::Screen::mainScreen(), {5, 230}), nullptr);
}

TEST(HeadlessHostScreen, AnOverlaysWindowOfTheNormalLevelLetsThePageShowAroundItsBox) {
    host::HeadlessHost host;
    ui::Screen::mainScreen()->setSize({320, 240});
    auto page = host.makeWindow();
    page->setBackgroundColor(cg::Color::rgb(0.5, 1, 0));
    // A screen-sized window of the same level, shown later, painting only a small box.
    auto overlay = ui::Window::make({0, 0, 320, 240});
    auto box = ui::View::make({100, 100, 40, 40});
    box->setBackgroundColor(cg::Color::rgb(0, 0, 1));
    overlay->addSubview(box);
    overlay->setHidden(false);
    ASSERT_EQ(ui::Window::visibleWindowsOnScreen(ui::Screen::mainScreen()), (std::vector<ui::WindowPtr>{page, overlay}));

    auto screen = host.snapshotScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->pixel(120, 120), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));  // the box
    // The last point lies 10 points above the box's top edge, inside the overlay's frame but
    // outside what it paints.
    for (cg::Point p : {cg::Point{5, 5}, cg::Point{300, 200}, cg::Point{120, 90}}) {
        const auto around = screen->pixel(std::size_t(p.x), std::size_t(p.y));
        EXPECT_NEAR(around[0], 128, 1) << p.x << "," << p.y << ": the page beneath, not black";
        EXPECT_EQ(around[1], 255) << p.x << "," << p.y;
    }
    // The page alone still stands on black where it leaves anything unpainted.
    page->setBackgroundColor(cg::Color::clear());
    overlay->setHidden(true);
    auto alone = host.snapshot(page);
    EXPECT_EQ(alone->pixel(5, 5), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    overlay->setHidden(false);
    // The overlay drawn alone leaves the rest of itself clear.
    EXPECT_EQ(host.snapshot(overlay)->pixel(5, 5)[3], 0);
}

}  // namespace
