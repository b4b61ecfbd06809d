/*
 * Exercises views in memory and inside a headless window: hit testing, coordinate conversion,
 * resizing, layout, ordering, drawing and animation. Layout, drawing and animation follow the
 * host's clock, so tests step it by hand and then read counts, pixels or the layer's presentation
 * values. Setting a property in an animation changes the view's own value at once, while the
 * presentation layer shows the way there. Small local subclasses count or record the callbacks.
 */
#include <gtest/gtest.h>

#include "platform/host/headless_host.h"
#include "platform/uikit/view.h"
#include "platform/uikit/window.h"

namespace {

using ui::View;

class ViewTest : public ::testing::Test {
protected:
    host::HeadlessHost host;
};

TEST_F(ViewTest, HitTestingFollowsTransformsAndSkipsHiddenAndInertViews) {
    auto root = View::make({0, 0, 400, 400});
    auto a = View::make({100, 100, 100, 100});
    auto b = View::make({0, 0, 50, 50});
    root->addSubview(a);
    a->addSubview(b);
    // In a's coordinates this is (10, 10), inside b. The next point becomes (80, 80), past b's 50,
    // and so falls to a.
    EXPECT_EQ(root->hitTest({110, 110}, nullptr), b);
    EXPECT_EQ(root->hitTest({180, 180}, nullptr), a);
    EXPECT_EQ(root->hitTest({10, 10}, nullptr), root);

    a->setTransform(cg::AffineTransform::makeScale(2, 2));  // a now covers 50..250
    // Scaling works about a's centre (150, 150), so 60 maps back to (60 - 150) / 2 + 50 = 5,
    // inside b. Likewise 240 maps to 95, which is inside a but outside b.
    EXPECT_EQ(root->hitTest({60, 60}, nullptr), b);
    EXPECT_EQ(root->hitTest({240, 240}, nullptr), a);

    // Hidden, inert and nearly transparent views are each passed over, and the hit goes to a,
    // which lies beneath. Every state is undone before the next is tried, so each one is tested
    // alone.
    b->setHidden(true);
    EXPECT_EQ(root->hitTest({60, 60}, nullptr), a);
    b->setHidden(false);
    b->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({60, 60}, nullptr), a);
    b->setUserInteractionEnabled(true);
    b->setAlpha(0.005);
    EXPECT_EQ(root->hitTest({60, 60}, nullptr), a);

    // A subview outside its parent's bounds is not hit, as on the platform.
    auto outside = View::make({120, 0, 10, 10});
    // b must be hittable again; otherwise the check below would pass merely because b is skipped
    // with its subviews.
    b->setAlpha(1);
    b->addSubview(outside);
    // The point maps to (125, 2.5), which is inside the small view but beyond a's width of 100, so
    // the search never descends to it.
    EXPECT_EQ(root->hitTest({50 + 2 * 125, 55}, nullptr), root);
}

TEST_F(ViewTest, OverriddenPointInsideWidensTheTarget) {
    struct Wide : View {
        using View::View;
        bool pointInside(cg::Point p, ui::Event*) const override {
            // Negative insets widen the area by 20 on each side, so in root's coordinates it
            // reaches from 30 to 80. The tested point (40, 40) is (-10, -10) in the view's own
            // coordinates.
            return bounds().insetBy(-20, -20).contains(p);
        }
    };
    auto root = View::make({0, 0, 200, 200});
    auto w = std::make_shared<Wide>(cg::Rect{50, 50, 10, 10});
    root->addSubview(w);
    EXPECT_EQ(root->hitTest({40, 40}, nullptr), w);
}

TEST_F(ViewTest, ConvertsBetweenViewsAndTheWindow) {
    auto window = host.makeWindow({0, 0, 500, 500});
    auto a = View::make({100, 50, 200, 200});
    // A bounds origin shifts the content: a point in a lies at 100 + x - 10 and 50 + y - 20 in the
    // window.
    a->setBounds({10, 20, 200, 200});
    window->addSubview(a);
    auto b = View::make({30, 40, 20, 20});
    b->setTransform(cg::AffineTransform::makeRotation(M_PI));
    a->addSubview(b);
    // A null view stands for the window.
    cg::Point p = b->convertPointToView({0, 0}, nullptr);
    // b's centre is (40, 50) in a, i.e. (130, 80) in the window; its top-left turned half round is +10, +10.
    EXPECT_NEAR(p.x, 140, 1e-9);
    EXPECT_NEAR(p.y, 90, 1e-9);
    // The same corner seen from a: its centre (40, 50) plus 10 on both axes.
    cg::Point q = a->convertPointFromView({0, 0}, b.get());
    EXPECT_NEAR(q.x, 50, 1e-9);
    EXPECT_NEAR(q.y, 60, 1e-9);
    // Half a turn maps the square onto itself, so its enclosing rectangle equals the original
    // frame.
    cg::Rect r = b->convertRectToView({0, 0, 20, 20}, a.get());
    EXPECT_NEAR(r.origin.x, 30, 1e-9);
    EXPECT_NEAR(r.size.width, 20, 1e-9);
    EXPECT_EQ(b->window(), window);
}

TEST_F(ViewTest, AutoresizingMasks) {
    struct Case {
        unsigned mask;
        cg::Rect expected;
    };
    // The parent grows by 100 in width and 50 in height, and the flexible parts absorb that.
    // Flexible left and top margins move the child to 10 + 100 = 110 and 10 + 50 = 60. Two
    // flexible side margins of 10 share the 100 equally, which gives 60.
    const Case cases[] = {
        {ui::ViewAutoresizingNone, {10, 10, 80, 80}},
        {ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight, {10, 10, 180, 130}},
        {ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin, {110, 60, 80, 80}},
        {ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin, {60, 10, 80, 80}},
        // Shared in proportion to the flexible parts: 80 of width against 10 of margin.
        {ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleRightMargin, {10, 10, 80 + 100.0 * 80 / 90, 80}},
    };
    for (const auto& c : cases) {
        auto parent = View::make({0, 0, 100, 100});
        auto child = View::make({10, 10, 80, 80});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The child is attached before the resize, because its new frame follows from the parent's
        // change of size.
        parent->setFrame({0, 0, 200, 150});
        EXPECT_TRUE(child->frame().equalToRect(c.expected)) << "mask " << c.mask << ": " << child->frame().origin.x
                                                            << "," << child->frame().origin.y << " "
                                                            << child->frame().size.width << "x"
                                                            << child->frame().size.height;
    }
}

TEST_F(ViewTest, LayoutRunsOnceBeforeTheNextFrame) {
    struct Counting : View {
        using View::View;
        void layoutSubviews() override { ++layouts; }
        int layouts = 0;
    };
    auto window = host.makeWindow();
    auto v = std::make_shared<Counting>(cg::Rect{0, 0, 100, 100});
    window->addSubview(v);
    host.step(host.kFrame);
    int after = v->layouts;
    // The first layouts only have to happen; later checks count from this number, so an extra one
    // at the start does no harm.
    EXPECT_GE(after, 1);
    v->setNeedsLayout();
    v->setNeedsLayout();
    // Two requests collapse into a single layout.
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, after + 1);
    v->setFrame({0, 0, 120, 100});  // a new size asks for layout
    host.step(host.kFrame);
    EXPECT_EQ(v->layouts, after + 2);
    // A frame with no pending request must not lay out again.
    host.step(host.kFrame);
    EXPECT_EQ(v->layouts, after + 2);
}

TEST_F(ViewTest, SubviewOrderingAndWindowHooks) {
    struct Hooked : View {
        using View::View;
        // Records true on joining a window and false on leaving it.
        void didMoveToWindow() override { moves.push_back(window() != nullptr); }
        std::vector<bool> moves;
    };
    auto window = host.makeWindow();
    auto parent = View::make({0, 0, 100, 100});
    auto a = std::make_shared<Hooked>();
    ui::ViewPtr b = View::make(), c = View::make();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubviewAtIndex(c, 0);
    EXPECT_EQ(parent->subviews(), (std::vector<ui::ViewPtr>{ui::ViewPtr(c), ui::ViewPtr(a), ui::ViewPtr(b)}));
    parent->bringSubviewToFront(c.get());
    EXPECT_EQ(parent->subviews(), (std::vector<ui::ViewPtr>{ui::ViewPtr(a), ui::ViewPtr(b), ui::ViewPtr(c)}));
    parent->sendSubviewToBack(b.get());
    EXPECT_EQ(parent->subviews(), (std::vector<ui::ViewPtr>{ui::ViewPtr(b), ui::ViewPtr(a), ui::ViewPtr(c)}));
    // b is already a subview, so inserting it moves it and the list keeps three entries. The call
    // below relies on the same rule.
    parent->insertSubviewAboveSubview(b, c.get());
    EXPECT_EQ(parent->subviews(), (std::vector<ui::ViewPtr>{ui::ViewPtr(a), ui::ViewPtr(c), ui::ViewPtr(b)}));
    parent->insertSubviewBelowSubview(b, a.get());
    EXPECT_EQ(parent->subviews(), (std::vector<ui::ViewPtr>{ui::ViewPtr(b), ui::ViewPtr(a), ui::ViewPtr(c)}));
    // Layers follow the views.
    EXPECT_EQ(parent->layer()->sublayers()[0], b->layer());
    EXPECT_EQ(parent->layer()->sublayers()[2], c->layer());
    window->addSubview(parent);
    a->removeFromSuperview();
    // Joining a parent that has no window is not reported. The first entry comes from the parent
    // entering the window, the second from a's removal.
    EXPECT_EQ(a->moves, (std::vector<bool>{true, false}));
    // The search starts with the receiver itself, whose tag is 0 unless set.
    EXPECT_EQ(parent->viewWithTag(0), parent);
}

TEST_F(ViewTest, DrawRectDrawsInViewCoordinatesAndShowsInTheWindow) {
    struct Painted : View {
        using View::View;
        void drawRect(const cg::Rect&) override {
            auto* ctx = currentContext();
            ctx->setFillColor(cg::Color::rgb(1, 0, 0));
            // Drawn from the view's own origin, so in the window it covers 20 to 30 across and 30
            // to 40 down.
            ctx->fillRect({0, 0, 10, 10});
        }
    };
    auto window = host.makeWindow({0, 0, 100, 100});
    window->setBackgroundColor(cg::Color::rgb(1, 1, 1));
    auto v = std::make_shared<Painted>(cg::Rect{20, 30, 40, 40});
    window->addSubview(v);
    auto plain = View::make({70, 70, 10, 10});  // draws nothing, shows its window through
    window->addSubview(plain);
    auto img = host.snapshot(window);
    // Red and white both have a full red channel, so the test reads index 1, green: 0 for red, 255
    // for white.
    EXPECT_EQ(img->pixel(25, 35)[1], 0);    // red: inside the drawn corner
    EXPECT_EQ(img->pixel(25, 45)[1], 255);  // white: below it
    EXPECT_EQ(img->pixel(75, 75)[1], 255);
    // A view that doesn't draw gets no backing image.
    EXPECT_FALSE(plain->layer()->backingImage());
}

TEST_F(ViewTest, AViewMadeWithoutASizeDrawsOnceItHasOne) {
    struct Painted : View {
        using View::View;
        void drawRect(const cg::Rect&) override {
            ++draws;
            currentContext()->fillRect(bounds());
        }
        int draws = 0;
    };
    auto window = host.makeWindow({0, 0, 100, 100});
    auto v = std::make_shared<Painted>();
    window->addSubview(v);
    host.step(host.kFrame);  // a frame passes while it has no size
    EXPECT_EQ(v->draws, 0);
    v->setFrame({0, 0, 10, 10});
    host.step(host.kFrame);
    // The draw skipped for lack of a size is made up once the view has one, and it happens once.
    EXPECT_EQ(v->draws, 1);
    EXPECT_TRUE(v->layer()->backingImage());
}

TEST_F(ViewTest, SupersededAnimationCompletesUnfinished) {
    auto v = View::make({0, 0, 10, 10});
    std::vector<std::pair<int, bool>> done;
    View::animateWithDuration(1.0, [&] { v->setCenter({100, 100}); }, [&](bool f) { done.emplace_back(1, f); });
    EXPECT_EQ(v->center(), (cg::Point{100, 100}));  // the model moves at once
    host.step(0.5);
    cg::Point mid = v->layer()->presentation().position;
    // The view starts with its centre at (5, 5), so halfway through the presentation lies strictly
    // between 5 and 100.
    EXPECT_GT(mid.x, 5);
    EXPECT_LT(mid.x, 100);
    View::animateWithDuration(1.0, 0, ui::ViewAnimationOptionBeginFromCurrentState,
                              [&] { v->setCenter({0, 0}); }, [&](bool f) { done.emplace_back(2, f); });
    // Begins where the first one was.
    EXPECT_NEAR(v->layer()->presentation().position.x, mid.x, 1e-6);
    host.step(0.1);
    ASSERT_EQ(done.size(), 1u);
    // Replacing the animation ends the first one with false. Its completion has arrived after this
    // short step, well before its full second is over.
    EXPECT_EQ(done[0], (std::pair<int, bool>{1, false}));
    // 0.1 + 1.0 seconds exceeds the second animation's duration, so it ends by itself and reports
    // true.
    host.step(1.0);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1], (std::pair<int, bool>{2, true}));
}

TEST_F(ViewTest, ARepeatingAutoreversingAnimationBlinksUntilSuperseded) {
    auto v = View::make({0, 0, 10, 10});
    v->setAlpha(0);
    std::vector<bool> done;
    View::animateWithDuration(0.5, 0,
                              ui::ViewAnimationOptionRepeat | ui::ViewAnimationOptionAutoreverse |
                                  ui::ViewAnimationOptionCurveLinear,
                              [&] { v->setAlpha(1); }, [&](bool f) { done.push_back(f); });
    // The view's own value is the target from the start, whatever the blinking shows.
    EXPECT_EQ(v->alpha(), 1);
    // Up in the first half second, down in the next, again and again.
    const std::pair<double, double> readings[] = {{0.25, 0.5}, {0.25, 1.0}, {0.25, 0.5}, {0.25, 0.0},
                                                  {0.125, 0.25}, {10.0, 0.25}, {0.375, 1.0}};
    // One cycle up and down takes a second. The steps add up: after 1.125 seconds the value is
    // 0.25, ten whole cycles later at 11.125 it is 0.25 again, and at 11.5 it peaks at 1.
    for (auto [dt, alpha] : readings) {
        host.step(dt);
        EXPECT_NEAR(v->layer()->presentation().opacity, alpha, 1e-6) << "at " << host.now();
    }
    EXPECT_TRUE(done.empty());
    // A repeating animation does not finish by itself, so its completion runs only after this
    // removal, and with false.
    v->layer()->removeAllAnimations();
    host.runUntilIdle();
    EXPECT_EQ(done, std::vector<bool>{false});
    // With no animation left, the presentation shows the layer's own value.
    EXPECT_EQ(v->layer()->presentation().opacity, 1);
}

TEST_F(ViewTest, AnimationWithoutChangesCompletesFinished) {
    bool finished = false;
    View::animateWithDuration(0.3, [] {}, [&](bool f) { finished = f; });
    // Even with nothing to animate, the completion is not called from inside the call; it waits
    // for the host to run.
    EXPECT_FALSE(finished);
    host.runUntilIdle();
    EXPECT_TRUE(finished);
}

TEST_F(ViewTest, BeginCommitAnimationsReportTheirEnd) {
    auto v = View::make({0, 0, 10, 10});
    std::string id;
    bool finished = false;
    // Settings made from here to the commit apply to the changes in between, so duration, curve
    // and callback are set before the alpha.
    View::beginAnimations("fade");
    View::setAnimationDuration(0.5);
    View::setAnimationCurve(ui::ViewAnimationCurve::Linear);
    View::setAnimationDidStopCallback([&](const std::string& i, bool f) {
        id = i;
        finished = f;
    });
    v->setAlpha(0);
    View::commitAnimations();
    host.step(0.25);
    // Linear from 1 to 0 over 0.5 seconds, so half the time gives 0.5.
    EXPECT_NEAR(v->layer()->presentation().opacity, 0.5, 0.05);
    EXPECT_TRUE(id.empty());
    // 0.25 + 0.3 passes the 0.5 second duration, so the callback has run with the name given at
    // the beginning.
    host.step(0.3);
    EXPECT_EQ(id, "fade");
    EXPECT_TRUE(finished);
}

}  // namespace
