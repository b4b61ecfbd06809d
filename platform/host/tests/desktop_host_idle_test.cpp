// The desktop host draws frames only when something asks for one, and sleeps otherwise. Time here is the
// run loop's manual clock; the host's frames are drawn by hand wherever one is due, so nothing waits.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/gui_application.h"
#include "platform/host/desktop_host.h"
#include "platform/host/headless_host.h"
#include "platform/quartz/animation.h"
#include "platform/quartz/display_link.h"
#include "platform/uikit/window.h"

namespace {

// Turns green where a finger comes down.
struct Pad : ui::View {
    using View::View;
    void touchesBegan(const ui::TouchSet&, ui::Event*) override { setBackgroundColor(cg::Color::rgb(0, 1, 0)); }
};

// Records every touch it gets (phase and place in its own coordinates) and shows the last phase in
// its colour: green on a touch's begin, yellow while it moves, red once it ends.
struct Trail : ui::View {
    using View::View;
    struct Step {
        char phase;
        cg::Point at;
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;
    void touchesBegan(const ui::TouchSet& t, ui::Event*) override { note('b', t, cg::Color::rgb(0, 1, 0)); }
    // Moves alternate between yellow and magenta, so that every move shows: a colour set again is no change.
    void touchesMoved(const ui::TouchSet& t, ui::Event*) override {
        note('m', t, steps.size() % 2 ? cg::Color::rgb(1, 1, 0) : cg::Color::rgb(1, 0, 1));
    }
    void touchesEnded(const ui::TouchSet& t, ui::Event*) override { note('e', t, cg::Color::rgb(1, 0, 0)); }
    void touchesCancelled(const ui::TouchSet& t, ui::Event*) override { note('c', t, cg::Color::rgb(0, 0, 0)); }
    void note(char phase, const ui::TouchSet& touches, cg::Color colour) {
        for (const auto& touch : touches) steps.push_back({phase, touch->locationInView(this)});
        setBackgroundColor(colour);
    }
};

class DesktopHostIdleTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "dorvo";
        static char* argv[] = {name, nullptr};
        cg::ensureGuiApplication();
        clock = ns::RunLoop::main().useManualClock(10);
        desktop = std::make_unique<host::DesktopHost>(argc, argv);
        desktop->setFramePaintedHandler([this] { ++paints; });
        ui::Screen::mainScreen()->setSize({300, 200});
        window = ui::Window::make({0, 0, 300, 200});
        window->setBackgroundColor(cg::Color::rgb(1, 1, 1));
        window->makeKeyAndVisible();
        pad = std::make_shared<Pad>(cg::Rect{50, 50, 100, 60});
        pad->setBackgroundColor(cg::Color::rgb(0, 0, 1));
        window->addSubview(pad);
        desktop->startDriving();
        drawDueFrames();
    }
    void TearDown() override {
        desktop->setFramePaintedHandler(nullptr);
        window->setHidden(true);
        desktop->syncWindows();
        desktop.reset();
    }

    // Lets Qt deliver what is queued (wake-ups from the run loop, a frame asked for at once), then draws every
    // frame that is due, a refresh period apart on the manual clock. Returns the frames drawn.
    int drawDueFrames(int limit = 200) {
        int frames = 0;
        for (; frames < limit; ++frames) {
            desktop->processEvents();
            if (!desktop->frameScheduledForTesting()) break;
            clock->advance(1.0 / 60);
            desktop->frame();
        }
        return frames;
    }
    bool idle() const { return !desktop->frameScheduledForTesting() && !desktop->runLoopTimerScheduledForTesting(); }

    // What the Qt window holds now, as the display would show it.
    static QImage shownPixels() {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible()) return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return {};
    }

    host::HeadlessHost headless;  // clean loop, application and screens
    std::shared_ptr<ns::ManualClock> clock;
    std::unique_ptr<host::DesktopHost> desktop;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Pad> pad;
    int paints = 0;
};

TEST_F(DesktopHostIdleTest, NothingRunsWhileNothingChanges) {
    EXPECT_TRUE(idle());
    const int paintsBefore = paints;
    for (int i = 0; i < 5; ++i) desktop->processEvents();
    EXPECT_TRUE(idle());
    EXPECT_EQ(paints, paintsBefore);
}

TEST_F(DesktopHostIdleTest, InputDrawsOneFrameAtOnceAndWhatIsShownMatchesTheWindows) {
    ASSERT_TRUE(idle());
    const int paintsBefore = paints;
    desktop->sendMouseForTesting(window, host::MouseAction::Press, {60, 60});
    EXPECT_TRUE(desktop->frameScheduledForTesting());
    EXPECT_EQ(drawDueFrames(), 0) << "the frame asked for by the input is drawn by Qt's loop, not a later tick";
    EXPECT_TRUE(idle());
    EXPECT_EQ(paints, paintsBefore + 1);
    const QImage shown = shownPixels();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixel(60, 60), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(20, 20), qRgb(255, 255, 255));
    // Only the pad was painted again, yet the whole window shows what a full composition shows.
    const auto reference = desktop->screenImageForTesting();
    ASSERT_TRUE(reference);
    int different = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const auto p = reference->pixel(std::size_t(x), std::size_t(y));
            if (shown.pixel(x, y) != qRgb(p[0], p[1], p[2])) ++different;
        }
    EXPECT_EQ(different, 0);
    desktop->sendMouseForTesting(window, host::MouseAction::Release, {60, 60});
    drawDueFrames();
    EXPECT_TRUE(idle());
}

TEST_F(DesktopHostIdleTest, WorkPostedToTheRunLoopIsDrawnAndThenTheHostSleeps) {
    ns::RunLoop::main().post([this] { pad->setBackgroundColor(cg::Color::rgb(1, 0, 0)); });
    drawDueFrames();
    EXPECT_TRUE(idle());
    EXPECT_EQ(shownPixels().pixel(100, 80), qRgb(255, 0, 0));
}

TEST_F(DesktopHostIdleTest, AnAnimationDrawsFramesUntilItEnds) {
    ns::RunLoop::main().post([this] {
        auto fade = ca::Animation::animationWithKeyPath("opacity");
        fade->fromValue = 1.0;
        fade->toValue = 0.0;
        fade->duration = 0.5;
        pad->layer()->addAnimation(fade, "fade");
    });
    desktop->processEvents();
    desktop->processEvents();
    EXPECT_TRUE(desktop->frameScheduledForTesting());
    const int frames = drawDueFrames();
    // Half a second at sixty frames a second, give or take the frames at either end.
    EXPECT_GE(frames, 28);
    EXPECT_LE(frames, 34);
    EXPECT_FALSE(desktop->frameScheduledForTesting());
}

TEST_F(DesktopHostIdleTest, ARunningDisplayLinkKeepsFramesComingAndAPausedOneStopsThem) {
    int ticks = 0;
    std::shared_ptr<ca::DisplayLink> link;
    ns::RunLoop::main().post([&] {
        link = ca::DisplayLink::make([&](ca::DisplayLink& l) {
            if (++ticks == 5) l.setPaused(true);
        });
    });
    drawDueFrames();
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(idle());
    // Unpaused by input, it runs again.
    desktop->sendMouseForTesting(window, host::MouseAction::Move, {10, 10});
    link->setPaused(false);
    ticks = 0;
    drawDueFrames();
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(idle());
    link->invalidate();
}

TEST_F(DesktopHostIdleTest, TheHostWaitsForARunLoopTimerOnlyWhileOneIsScheduled) {
    auto timer = ns::Timer::scheduledTimer(5, true, [](ns::Timer&) {});
    desktop->processEvents();
    EXPECT_TRUE(desktop->runLoopTimerScheduledForTesting());
    timer->invalidate();
    ns::RunLoop::main().post([] {});
    drawDueFrames();
    EXPECT_TRUE(idle());
}

// The mouse as a real display server delivers it: through Qt's window-system queue to the Qt window
// (button state, positions and the event itself made by Qt), not handed to the host's window directly.
// From idle, every step must reach the touched view and be on screen after the frames it asks for.
TEST_F(DesktopHostIdleTest, MouseInputThroughQtsWindowSystemReachesTheViewFromIdle) {
    auto trail = std::make_shared<Trail>(cg::Rect{160, 40, 120, 120});
    trail->setBackgroundColor(cg::Color::rgb(0, 0, 1));
    window->addSubview(trail);
    drawDueFrames();
    ASSERT_TRUE(idle());
    QWindow* qtWindow = nullptr;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible()) qtWindow = w;
    ASSERT_NE(qtWindow, nullptr);

    struct Case {
        const char* step;
        std::function<void()> deliver;
        Trail::Step expected;
        QRgb shown;
    };
    const Case cases[] = {
        {"press", [&] { QTest::mousePress(qtWindow, Qt::LeftButton, {}, QPoint(170, 50)); }, {'b', {10, 10}},
         qRgb(0, 255, 0)},
        {"move", [&] { QTest::mouseMove(qtWindow, QPoint(200, 90)); }, {'m', {40, 50}}, qRgb(255, 255, 0)},
        {"move again", [&] { QTest::mouseMove(qtWindow, QPoint(230, 120)); }, {'m', {70, 80}}, qRgb(255, 0, 255)},
        {"release", [&] { QTest::mouseRelease(qtWindow, Qt::LeftButton, {}, QPoint(230, 120)); }, {'e', {70, 80}},
         qRgb(255, 0, 0)},
    };
    std::vector<Trail::Step> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const int paintsBefore = paints;
        c.deliver();
        drawDueFrames();
        expected.push_back(c.expected);
        EXPECT_EQ(trail->steps, expected);
        EXPECT_GT(paints, paintsBefore) << "the input was not drawn";
        EXPECT_EQ(shownPixels().pixel(220, 100), c.shown);
        EXPECT_TRUE(idle()) << "the host keeps running after the input was drawn";
    }
}

}  // namespace
