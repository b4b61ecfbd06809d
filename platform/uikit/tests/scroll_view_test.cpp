/*
 * Exercises the scroll view through touches, wheel events and direct calls, with time moved on by
 * hand through the headless host. The fixture puts a 200 x 200 view with 200 x 1000 content in a
 * window, so offsets run from 0 to 800 vertically and there is no sideways range. Touches go in at
 * the window and are either held back, handed to the content or turned into a scroll; the
 * recording delegate shows in which order the phases followed. Animations, flings and fading need
 * host.step calls before their end state can be checked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/headless_host.h"
#include "platform/uikit/button.h"
#include "platform/uikit/scroll_view.h"

namespace {

using namespace ui;

// Scroll steps are just counted, since their number varies with the animation, while the phase
// callbacks are kept in order for exact comparison. The decelerate flag becomes part of the
// recorded text.
struct RecordingDelegate : ScrollViewDelegate {
    std::vector<std::string> calls;
    int scrolls = 0;
    void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool d) override {
        calls.push_back(d ? "didEndDragging+decelerate" : "didEndDragging");
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("didEndScrollingAnimation"); }
};

// Counts layout passes: the content must be able to follow every scroll step.
struct LayoutCountingScrollView : ScrollView {
    using ScrollView::ScrollView;
    int layouts = 0;
    // The base version is not called, so its own layout work does not run in these tests.
    void layoutSubviews() override { ++layouts; }
};

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow({0, 0, 400, 400});
        scroll = std::make_shared<LayoutCountingScrollView>(cg::Rect{0, 0, 200, 200});
        scroll->setContentSize({200, 1000});
        window->addSubview(scroll);
        delegate = std::make_shared<RecordingDelegate>();
        // Set last, so nothing done while setting up reaches the recorder.
        scroll->setDelegate(delegate);
    }
    // Declared first and therefore destroyed last, after the window and views made with it.
    host::HeadlessHost host;
    std::shared_ptr<Window> window;
    std::shared_ptr<LayoutCountingScrollView> scroll;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(ScrollViewTest, OffsetIsTheBoundsOriginAndMovesTheContent) {
    auto content = View::make({0, 300, 50, 50});
    scroll->addSubview(content);
    scroll->setContentOffset({0, 280});
    EXPECT_EQ(scroll->bounds().origin, (cg::Point{0, 280}));
    // A null target means window coordinates. The scroll view sits at the window's origin, so the
    // content shows at 300 - 280 = 20.
    EXPECT_EQ(content->convertPointToView({0, 0}, nullptr), (cg::Point{0, 20}));
    EXPECT_EQ(delegate->scrolls, 1);
    scroll->setContentOffset({0, 280});  // unchanged: nothing to tell
    EXPECT_EQ(delegate->scrolls, 1);
}

TEST_F(ScrollViewTest, ScrollableRangeFollowsContentSizeAndInsets) {
    struct Case {
        cg::Size content;
        EdgeInsets insets;
        cg::Point min, max;
    };
    // The minimum is the negated top and left inset; the maximum is content minus view plus the
    // bottom or right inset, but not less than the minimum. In the third case that gives 500 - 200
    // + 40 = 340 across and 1000 - 200 + 30 = 830 down. In the last, 100 - 200 = -100 is raised to
    // -50.
    const std::vector<Case> cases = {
        {{200, 1000}, {}, {0, 0}, {0, 800}},
        {{200, 100}, {}, {0, 0}, {0, 0}},                 // content smaller than the view
        {{500, 1000}, {10, 20, 30, 40}, {-20, -10}, {340, 830}},
        {{100, 100}, {50, 0, 0, 0}, {0, -50}, {0, -50}},  // nothing to scroll, the inset still shifts it
    };
    for (const auto& c : cases) {
        scroll->setContentSize(c.content);
        scroll->setContentInset(c.insets);
        EXPECT_EQ(scroll->minimumContentOffset(), c.min);
        EXPECT_EQ(scroll->maximumContentOffset(), c.max);
    }
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesAsLittleAsNeeded) {
    struct Case {
        cg::Point start;
        cg::Rect rect;
        cg::Point expected;
    };
    // Worked through for the 200 high view: in the second case the rect ends at 350, and 350 - 200
    // = 150. In the last it ends at 1090, which asks for 890 and is cut to 800.
    const std::vector<Case> cases = {
        {{0, 0}, {0, 50, 10, 10}, {0, 0}},        // already visible
        {{0, 0}, {0, 300, 10, 50}, {0, 150}},     // below: its bottom edge comes to the view's bottom
        {{0, 500}, {0, 100, 10, 50}, {0, 100}},   // above: its top edge comes to the view's top
        {{0, 0}, {0, 400, 10, 400}, {0, 400}},    // taller than the view: its top shows
        {{0, 0}, {0, 990, 10, 100}, {0, 800}},    // past the end: clamped to the range
    };
    for (const auto& c : cases) {
        scroll->setContentOffset(c.start);
        scroll->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(scroll->contentOffset(), c.expected) << c.rect.origin.y;
    }
}

TEST_F(ScrollViewTest, ScrollRectToVisibleKeepsClearOfTheInsets) {
    scroll->setContentInset({40, 0, 60, 0});
    scroll->scrollRectToVisible({0, 300, 10, 20}, false);
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 180}));  // 320 - 200 + 60
    // At offset 180 the part clear of the insets runs from 180 + 40 = 220 to 180 + 200 - 60 = 320,
    // so this rect lies above it and is lined up by its top edge.
    scroll->scrollRectToVisible({0, 100, 10, 20}, false);
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 60}));  // 100 - 40
}

TEST_F(ScrollViewTest, AnimatedScrollStepsOnTheClockWithALayoutPerStep) {
    // Gets any pending layout done first, so that the difference counted below belongs to the
    // animation.
    scroll->layoutIfNeeded();
    int layoutsBefore = scroll->layouts;
    scroll->setContentOffset({0, 600}, true);
    // An animated change does not jump: the offset stays put until the clock moves.
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 0}));
    host.step(ScrollView::kScrollAnimationDuration / 2);
    double midway = scroll->contentOffset().y;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 600);
    // With the half step before, this makes one and a half durations, enough to pass the end.
    host.step(ScrollView::kScrollAnimationDuration);
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 600}));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"didEndScrollingAnimation"});
    EXPECT_GE(delegate->scrolls, 10);
    EXPECT_GE(scroll->layouts - layoutsBefore, 10);
}

// Counts how touches reach the content, telling a touch that was taken away (cancelled) from one
// that finished normally (ended).
struct Tracker : View {
    using View::View;
    int began = 0, cancelled = 0, ended = 0;
    void touchesBegan(const TouchSet&, Event*) override { ++began; }
    void touchesCancelled(const TouchSet&, Event*) override { ++cancelled; }
    void touchesEnded(const TouchSet&, Event*) override { ++ended; }
};

TEST_F(ScrollViewTest, DragScrollsAndCancelsTheContentsTouches) {
    struct Case {
        bool delays;
        int began, cancelled;
    };
    // A delayed touch that becomes a scroll never reaches the content.
    for (const auto& c : std::vector<Case>{{true, 0, 0}, {false, 1, 1}}) {
        auto content = std::make_shared<Tracker>(cg::Rect{0, 0, 200, 1000});
        scroll->addSubview(content);
        scroll->setContentOffset({0, 0});
        scroll->setDelaysContentTouches(c.delays);
        delegate->calls.clear();
        auto t = host.touchDown(window, {100, 150});
        // Ten moves of 10 points take the finger from 150 to 50, which is the offset of 100
        // expected below.
        for (int y = 140; y >= 50; y -= 10) host.touchMove(t, {100, static_cast<double>(y)});
        EXPECT_TRUE(scroll->isDragging());
        EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 100}));  // follows the finger, vertical only
        host.step(0.5);  // the finger rests: no fling
        host.touchUp(t);
        EXPECT_FALSE(scroll->isDragging());
        EXPECT_EQ(content->began, c.began);
        EXPECT_EQ(content->cancelled, c.cancelled);
        EXPECT_EQ(content->ended, 0);
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willBeginDragging", "didEndDragging"}));
        // The fixture's scroll view is reused for the next case, so this tracker must not stay in
        // it and catch touches.
        content->removeFromSuperview();
    }
}

TEST_F(ScrollViewTest, ContentTouchesWaitForAMomentUnlessTheyMayNotBeDelayed) {
    auto content = std::make_shared<Tracker>(cg::Rect{0, 0, 200, 1000});
    scroll->addSubview(content);
    auto t = host.touchDown(window, {100, 150});
    EXPECT_EQ(content->began, 0);
    // Goes just past the delay with the finger still, so the held touch is handed to the content.
    host.step(ScrollView::kContentTouchDelay + 0.05);
    EXPECT_EQ(content->began, 1);
    host.touchUp(t);
    EXPECT_EQ(content->ended, 1);

    host.tap(window, {100, 150});  // a quick tap arrives whole when it ends
    EXPECT_EQ(content->began, 2);
    EXPECT_EQ(content->ended, 2);

    scroll->setDelaysContentTouches(false);
    // No clock step is needed now: the touch arrives within touchDown itself.
    t = host.touchDown(window, {100, 150});
    EXPECT_EQ(content->began, 3);
    host.touchUp(t);
}

TEST_F(ScrollViewTest, DragOnAControlDoesNotScroll) {
    auto button = std::make_shared<Button>(cg::Rect{0, 0, 200, 200});
    scroll->addSubview(button);
    int ups = 0;
    // Both ways of lifting the finger are counted, so one release gives one action wherever the
    // drag ends.
    button->addAction([&](Control&) { ++ups; }, ControlEventTouchUpInside | ControlEventTouchUpOutside);
    // The same 90 point path does scroll over a plain view, as the next test shows, so it is the
    // control that holds the drag.
    host.drag(window, {100, 150}, {100, 60});
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 0}));
    EXPECT_EQ(ups, 1);
}

TEST_F(ScrollViewTest, WithoutCancellingContentTouchesTheContentKeepsItsDrag) {
    auto content = View::make({0, 0, 200, 1000});
    scroll->addSubview(content);
    // The two drags are identical and this flag is the one thing changed between them.
    scroll->setCanCancelContentTouches(false);
    host.drag(window, {100, 150}, {100, 60});
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 0}));
    scroll->setCanCancelContentTouches(true);
    host.drag(window, {100, 150}, {100, 60});
    EXPECT_NE(scroll->contentOffset(), (cg::Point{0, 0}));
}

TEST_F(ScrollViewTest, OverdragBouncesBackOrStopsAtTheEdge) {
    host.drag(window, {100, 50}, {100, 150}, 10, 2.0);  // slow: pull down past the top
    host.step(0.05);
    EXPECT_LT(scroll->contentOffset().y, 0);  // rubber band while held... and springing back
    // Enough time for the spring to finish; the return to the edge is reported as a deceleration.
    host.step(2);
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 0}));
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating");

    scroll->setBounces(false);
    auto t = host.touchDown(window, {100, 50});
    host.touchMove(t, {100, 100});
    host.touchMove(t, {100, 150});
    // Checked with the finger still down: without bouncing the offset is held at the edge during
    // the drag and not brought back afterwards.
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 0}));
    host.touchUp(t);
}

TEST_F(ScrollViewTest, FlingDeceleratesWithinTheRange) {
    host.drag(window, {100, 190}, {100, 10}, 4, 0.05);  // fast upward flick
    EXPECT_TRUE(scroll->isDecelerating());
    // The offset at release is kept to prove that the view went on moving by itself; 800 is the
    // end of the range, 1000 - 200.
    double released = scroll->contentOffset().y;
    host.step(5);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_GT(scroll->contentOffset().y, released);
    EXPECT_LE(scroll->contentOffset().y, 800);
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"willBeginDragging", "didEndDragging+decelerate", "willBeginDecelerating",
                                        "didEndDecelerating"}));
}

TEST_F(ScrollViewTest, PagingEndsOnAPage) {
    scroll->setPagingEnabled(true);
    // A page is the view's height, 200, so the halfway mark is 100 and a drag of 130 goes on to
    // the next page. The second drag reaches about 250, nearer to 200 than to 400, and falls back.
    host.drag(window, {100, 150}, {100, 20}, 10, 2.0);  // 130 points: past half a page
    host.step(1);
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 200}));
    host.drag(window, {100, 150}, {100, 100}, 10, 2.0);  // 50 points: back to the page
    host.step(1);
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 200}));
}

TEST_F(ScrollViewTest, DisabledScrollingIgnoresDragsAndTheWheel) {
    scroll->setScrollEnabled(false);
    host.drag(window, {100, 150}, {100, 20});
    // False means that no scroll view took the wheel event.
    EXPECT_FALSE(sendScrollWheel(*window, {100, 100}, {0, 40}));
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 0}));
}

TEST_F(ScrollViewTest, WheelScrollsWithinTheRangeAndPassesOnAtTheEnd) {
    auto outer = std::make_shared<ScrollView>(cg::Rect{0, 0, 400, 400});
    // The outer view can move by 400, and the inner one sits in its corner, so the point used
    // below lies in both.
    outer->setContentSize({400, 800});
    scroll->removeFromSuperview();
    window->addSubview(outer);
    outer->addSubview(scroll);
    auto content = View::make({0, 0, 200, 1000});
    scroll->addSubview(content);

    EXPECT_TRUE(sendScrollWheel(*window, {100, 100}, {0, 120}));
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 120}));
    // Of these 2000 points the inner view can use 680. The rest is dropped and not handed to the
    // outer view, which stays at 0.
    EXPECT_TRUE(sendScrollWheel(*window, {100, 100}, {0, 2000}));
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 800}));  // clamped, no bounce from a wheel
    EXPECT_EQ(outer->contentOffset(), (cg::Point{0, 0}));
    EXPECT_TRUE(sendScrollWheel(*window, {100, 100}, {0, 50}));  // inner at its end: the outer one moves
    EXPECT_EQ(outer->contentOffset(), (cg::Point{0, 50}));
    // The inner view can move back from its end, so it takes the event again and the outer one
    // keeps its 50.
    EXPECT_TRUE(sendScrollWheel(*window, {100, 100}, {0, -30}));
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 770}));
    EXPECT_FALSE(sendScrollWheel(*window, {100, 100}, {40, 0}));  // nothing scrolls sideways
}

TEST_F(ScrollViewTest, IndicatorsShowWhileScrollingThenFade) {
    EXPECT_FALSE(scroll->isShowingVerticalScrollIndicator());
    scroll->setContentOffset({0, 100});
    EXPECT_TRUE(scroll->isShowingVerticalScrollIndicator());
    EXPECT_FALSE(scroll->isShowingHorizontalScrollIndicator());  // content is not wider
    // Long enough for the indicator to fade out after the scroll.
    host.step(1);
    EXPECT_FALSE(scroll->isShowingVerticalScrollIndicator());
    // Flashing shows the indicator without any change of offset.
    scroll->flashScrollIndicators();
    EXPECT_TRUE(scroll->isShowingVerticalScrollIndicator());
    host.step(1);
    // Turned off after the flash has faded, so the check below concerns the new scroll alone.
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setContentOffset({0, 200});
    EXPECT_FALSE(scroll->isShowingVerticalScrollIndicator());
    EXPECT_EQ(scroll->subviews().size(), 0u);  // indicators never appear among the content's subviews
}

}  // namespace
