/*
 * Exercises a layer on its own, without a compositor: geometry and hit testing, the order of
 * sublayers, animations and transactions, and drawing into the backing image. Animation tests add
 * an animation, move the main run loop's manual clock with advance(), and read the presentation
 * values and the stop callbacks. Drawing tests mark a layer dirty, call displayIfNeeded(), and
 * then look at pixels and at what the delegate recorded. The fixture resets the run loop before
 * each test, so times in the tests count from 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/layer.h"
#include "platform/quartz/transaction.h"

namespace {

using ca::Layer;

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        // With the clock at 0, an animation added before any advance() starts at 0, so
        // presentationAt(0.25) means a quarter of a second into it.
        clock = ns::RunLoop::main().useManualClock(0);
    }
    std::shared_ptr<ns::ManualClock> clock;
};

TEST_F(LayerTest, FrameFollowsPositionAnchorAndTransform) {
    auto l = Layer::make();
    l->setFrame({10, 20, 30, 40});
    // The anchor is still the centre here, so the position is (10 + 30/2, 20 + 40/2).
    EXPECT_EQ(l->position(), (cg::Point{25, 40}));
    EXPECT_EQ(l->bounds(), (cg::Rect{0, 0, 30, 40}));
    // Moving the anchor leaves the position alone and shifts the frame instead: its top-left
    // corner now lies on (25, 40). The scale below works about that same point, so the origin
    // holds while the size doubles.
    l->setAnchorPoint({0, 0});
    EXPECT_EQ(l->frame(), (cg::Rect{25, 40, 30, 40}));
    l->setAffineTransform(cg::AffineTransform::makeScale(2, 2));
    EXPECT_EQ(l->frame(), (cg::Rect{25, 40, 60, 80}));
}

TEST_F(LayerTest, ConvertsPointsThroughTransformsAndBoundsOrigins) {
    auto root = Layer::make();
    root->setFrame({0, 0, 200, 200});
    auto a = Layer::make();
    a->setFrame({50, 50, 100, 100});
    // The size is unchanged, so the layer stays in place while its inner coordinates shift by 10:
    // a point in a lies at that point − 10 + 50 in root.
    a->setBounds({10, 10, 100, 100});  // scrolled content
    root->addSublayer(a);
    auto b = Layer::make();
    b->setBounds({0, 0, 20, 20});
    b->setPosition({60, 60});
    b->setAffineTransform(cg::AffineTransform::makeRotation(M_PI / 2));
    a->addSublayer(b);
    cg::Point p = b->convertPointToLayer({20, 10}, root.get());
    // (20,10) is 10 right of b's centre; turned a quarter, it is 10 below: in a (60,70), in root (100,110).
    EXPECT_NEAR(p.x, 100, 1e-9);
    EXPECT_NEAR(p.y, 110, 1e-9);
    // The way back has to undo the rotation and the scrolled origin, so the round trip ends at the
    // point it began with.
    cg::Point back = b->convertPointFromLayer(p, root.get());
    EXPECT_NEAR(back.x, 20, 1e-9);
    EXPECT_NEAR(back.y, 10, 1e-9);
    EXPECT_EQ(root->hitTest({100, 110}), b.get());
    // A hidden layer takes no hits; the same point then falls through to the parent that also
    // contains it.
    b->setHidden(true);
    EXPECT_EQ(root->hitTest({100, 110}), a.get());
}

TEST_F(LayerTest, SublayerOrdering) {
    auto root = Layer::make();
    auto a = Layer::make(), b = Layer::make(), c = Layer::make();
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayerAtIndex(c, 0);
    EXPECT_EQ(root->sublayers(), (std::vector<ca::LayerPtr>{c, a, b}));
    // c is already a sublayer, so inserting it again moves it and leaves no second entry. Layers
    // further above stand later in the list.
    root->insertSublayerAbove(c, b.get());
    EXPECT_EQ(root->sublayers(), (std::vector<ca::LayerPtr>{a, b, c}));
    root->insertSublayerBelow(c, a.get());
    EXPECT_EQ(root->sublayers(), (std::vector<ca::LayerPtr>{c, a, b}));
    a->removeFromSuperlayer();
    EXPECT_EQ(a->superlayer(), nullptr);
    EXPECT_EQ(root->sublayers(), (std::vector<ca::LayerPtr>{c, b}));
}

TEST_F(LayerTest, NoImplicitAnimations) {
    auto l = Layer::make();
    l->setOpacity(0.2f);
    // Without a delegate to supply an action, setting a property adds no animation, and the
    // presentation value follows at once.
    EXPECT_FALSE(l->hasAnimations());
    EXPECT_FLOAT_EQ(static_cast<float>(l->presentation().opacity), 0.2f);
}

TEST_F(LayerTest, ExplicitAnimationRunsAndReportsFinished) {
    auto l = Layer::make();
    // The layer's own value is set to the end value first, because that is what shows once the
    // animation has been removed. Without it the opacity would jump back at the end.
    l->setOpacity(0);
    auto a = ca::Animation::animationWithKeyPath("opacity");
    a->fromValue = 1.0;
    a->toValue = 0.0;
    a->duration = 1;
    a->timingFunction = ca::MediaTimingFunction::linear();
    std::vector<bool> stops;
    a->stopCallback = [&](bool finished) { stops.push_back(finished); };
    l->addAnimation(a, "fade");
    // A quarter of the way from 1 to 0 on a linear curve: 1 − 0.25 = 0.75.
    EXPECT_NEAR(l->presentationAt(0.25).opacity, 0.75, 1e-6);
    ns::RunLoop::main().advance(1.0);
    EXPECT_EQ(stops, std::vector<bool>{true});
    EXPECT_FALSE(l->hasAnimations());
    EXPECT_EQ(l->presentation().opacity, 0);
}

// Linear opacity from 0 to 1 over one second: an independent reading of where a cycle stands.
double expectedOpacity(double t, double repeats, bool autoreverses) {
    const double cycle = autoreverses ? 2 : 1;
    // A repeat count of 0 still plays one cycle. A count of 2.5 with autoreverse gives 2 × 2.5 = 5
    // seconds.
    const double active = cycle * std::max(1.0, repeats);
    if (t >= active) t = active;
    double within = t - cycle * std::floor(t / cycle);
    // An end that falls exactly on a cycle boundary belongs to the cycle just finished, not to a
    // new one. With 3 repeats at t = 3 the remainder is 0, which would read as the start value;
    // taking the whole cycle gives 1.
    if (t == active && within == 0) within = cycle;
    // Past 1 second the cycle is on its way back: 1.25 reads as 0.75.
    return within <= 1 ? within : 2 - within;
}

TEST_F(LayerTest, RepeatingAndAutoreversingAnimationsFollowTheirCycles) {
    struct Case {
        double repeatCount;
        bool autoreverses;
        double endsAt;
    };
    // endsAt is the number of cycles times 1 second, or times 2 with autoreverse; a fractional
    // count stops partway through a cycle.
    const Case cases[] = {{0, false, 1}, {0, true, 2}, {3, false, 3}, {2, true, 4}, {2.5, true, 5}, {1.5, false, 1.5}};
    for (const auto& c : cases) {
        // Each case needs its clock back at 0, since the loop below passes t as an absolute time.
        ns::RunLoop::main().resetForTesting();
        clock = ns::RunLoop::main().useManualClock(0);
        auto l = Layer::make();
        l->setOpacity(1);
        auto a = ca::Animation::animationWithKeyPath("opacity");
        a->fromValue = 0.0;
        a->toValue = 1.0;
        a->duration = 1;
        a->repeatCount = c.repeatCount;
        a->autoreverses = c.autoreverses;
        a->timingFunction = ca::MediaTimingFunction::linear();
        std::vector<bool> stops;
        a->stopCallback = [&](bool finished) { stops.push_back(finished); };
        l->addAnimation(a, "blink");
        EXPECT_DOUBLE_EQ(a->activeDuration(), c.endsAt);
        // Steps of 0.125 are exact in binary, so the times do not drift and the 1e-9 tolerance
        // holds.
        for (double t = 0; t < c.endsAt; t += 0.125)
            EXPECT_NEAR(l->presentationAt(t).opacity, expectedOpacity(t, c.repeatCount, c.autoreverses), 1e-9)
                << "repeat " << c.repeatCount << " autoreverse " << c.autoreverses << " at " << t;
        // Stopping a hundredth short of the end shows that the callback does not come early; the
        // next hundredth must bring it exactly once.
        ns::RunLoop::main().advance(c.endsAt - 0.01);
        EXPECT_TRUE(stops.empty());
        ns::RunLoop::main().advance(0.01);
        EXPECT_EQ(stops, std::vector<bool>{true}) << "repeat " << c.repeatCount;
    }
}

TEST_F(LayerTest, AnAnimationRepeatingForeverRunsUntilRemoved) {
    auto l = Layer::make();
    auto a = ca::Animation::animationWithKeyPath("opacity");
    a->fromValue = 0.0;
    a->toValue = 1.0;
    a->duration = 0.5;
    a->repeatCount = ca::Animation::kRepeatForever;
    a->autoreverses = true;
    a->timingFunction = ca::MediaTimingFunction::linear();
    std::vector<bool> stops;
    a->stopCallback = [&](bool finished) { stops.push_back(finished); };
    l->addAnimation(a, "blink");
    // Half a second each way makes a cycle of 1 second, so 100.25 is 0.25 into a cycle and halfway
    // up. The later steps reach 0.75 (halfway down) and 0.875, where 0.375 of the 0.5 second
    // return has passed: 1 − 0.75 = 0.25.
    ns::RunLoop::main().advance(100.25);
    EXPECT_TRUE(stops.empty());
    EXPECT_NEAR(l->presentation().opacity, 0.5, 1e-9);  // forward half of a cycle
    ns::RunLoop::main().advance(0.5);
    EXPECT_NEAR(l->presentation().opacity, 0.5, 1e-9);  // on the way back
    ns::RunLoop::main().advance(0.125);
    EXPECT_NEAR(l->presentation().opacity, 0.25, 1e-9);
    l->removeAnimationForKey("blink");
    // The callback is told from the run loop and not from within the removal, so the loop has to
    // run before the check. Removal counts as unfinished.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(stops, std::vector<bool>{false});
}

TEST_F(LayerTest, ReplacedAnimationStopsUnfinished) {
    auto l = Layer::make();
    std::vector<bool> stops;
    auto first = ca::Animation::animationWithKeyPath("position");
    first->toValue = cg::Point{100, 0};
    first->duration = 1;
    first->stopCallback = [&](bool f) { stops.push_back(f); };
    l->addAnimation(first, "move");
    ns::RunLoop::main().advance(0.5);
    auto second = ca::Animation::animationWithKeyPath("position");
    second->toValue = cg::Point{0, 100};
    second->duration = 1;
    second->stopCallback = [&](bool f) { stops.push_back(f); };
    // The same key replaces the running animation.
    l->addAnimation(second, "move");
    EXPECT_TRUE(stops.empty());  // told on a later pass
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(stops, std::vector<bool>{false});
    // This passes the moment when the first animation would have ended by itself, as well as the
    // end of the second. The list must gain one entry only: a replaced animation reports once.
    ns::RunLoop::main().advance(1.0);
    EXPECT_EQ(stops, (std::vector<bool>{false, true}));
}

// Offers an action for "transform" while animate is set, and otherwise returns null, which leaves
// the change unanimated. The action carries no fromValue, so the layer has to start it from the
// value it had before the change.
class TransformAction : public ca::LayerDelegate {
public:
    ca::AnimationPtr actionForLayer(Layer&, const std::string& key) override {
        if (!animate || key != "transform") return nullptr;
        auto a = ca::Animation::animationWithKeyPath(key);
        a->duration = 0.1;
        return a;
    }
    bool animate = false;
};

TEST_F(LayerTest, DelegateActionsAnimateFromTheOldValue) {
    auto l = Layer::make();
    // The layer does not keep its delegate alive, so the test holds the pointer itself.
    auto d = std::make_shared<TransformAction>();
    l->setDelegate(d);
    l->setAffineTransform(cg::AffineTransform::makeScale(2, 2));
    EXPECT_FALSE(l->hasAnimations());
    d->animate = true;
    l->setAffineTransform(cg::AffineTransform::makeScale(4, 4));
    ASSERT_TRUE(l->animationForKey("transform"));
    EXPECT_NEAR(l->presentationAt(0).transform.a, 2, 1e-9);
    ca::Transaction::begin();
    // The delegate would still offer an action here, so the transaction's switch alone must keep a
    // new animation from replacing the running one.
    ca::Transaction::setDisableActions(true);
    l->setAffineTransform(cg::AffineTransform());
    ca::Transaction::commit();
    EXPECT_EQ(l->animationForKey("transform")->toValue.index(), 4u);  // the earlier one still runs
}

TEST_F(LayerTest, TransactionCompletionWaitsForItsAnimations) {
    auto l = Layer::make();
    bool done = false;
    ca::Transaction::begin();
    ca::Transaction::setCompletionBlock([&] { done = true; });
    auto a = ca::Animation::animationWithKeyPath("opacity");
    a->duration = 0.5;
    // Added between begin() and commit(), so the transaction's completion waits for this
    // animation: commit() alone must not call the block, and the end at 0.5 seconds must.
    l->addAnimation(a, "o");
    ca::Transaction::commit();
    EXPECT_FALSE(done);
    ns::RunLoop::main().advance(0.5);
    EXPECT_TRUE(done);
}

// Overrides nothing, so asking it to draw leaves the base class's behaviour.
class DrawNothingTest : public ca::LayerDelegate {};

TEST_F(LayerTest, DrawingGoesThroughTheDelegateInLayerCoordinates) {
    struct D : ca::LayerDelegate {
        void drawLayerInContext(Layer&, cg::Context& ctx) override {
            ctx.setFillColor(cg::Color::rgb(1, 0, 0));
            ctx.fillRect({0, 0, 2, 1});  // top-left in layer coordinates
            clip = ctx.clipBoundingBox();
        }
        cg::Rect clip;
    };
    auto d = std::make_shared<D>();
    auto l = Layer::make();
    l->setBounds({0, 0, 4, 4});
    l->setContentsScale(2);
    l->setDelegate(d);
    l->setNeedsDisplay();
    l->displayIfNeeded();
    auto img = l->backingImage();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), 8u);
    // At scale 2 the 2 × 1 point fill covers pixels 0 to 3 across and 0 to 1 down. (3, 1) is its
    // last red pixel, and (3, 2) lies just below it.
    EXPECT_EQ(img->pixel(3, 1)[0], 255);
    EXPECT_EQ(img->pixel(3, 2)[0], 0);
    // The delegate fills the top-left again, but the clip is elsewhere, so red found there
    // afterwards can only be the kept pixels.
    l->setNeedsDisplayInRect({2, 2, 1, 1});
    l->displayIfNeeded();
    EXPECT_EQ(d->clip, (cg::Rect{2, 2, 1, 1}));
    EXPECT_EQ(l->backingImage()->pixel(3, 1)[0], 255);  // outside the dirty area the pixels stay

    auto silent = Layer::make();
    silent->setBounds({0, 0, 4, 4});
    silent->setDelegate(std::make_shared<DrawNothingTest>());  // expires at once; draws nothing either way
    silent->setNeedsDisplay();
    silent->displayIfNeeded();
    // With nothing drawn, no empty image is made.
    EXPECT_FALSE(silent->backingImage());
}

// Paints its clip with a half-transparent red, counting its calls and keeping the last clip.
struct HalfRed : ca::LayerDelegate {
    void drawLayerInContext(Layer&, cg::Context& ctx) override {
        ++calls;
        clip = ctx.clipBoundingBox();
        // The half transparency makes extra coats visible: one leaves alpha 0.5, a second on top
        // of it 0.75.
        ctx.setFillColor(cg::Color::rgb(1, 0, 0, 0.5));
        ctx.fillRect(clip);
    }
    int calls = 0;
    cg::Rect clip;
};

// An overdraw that fills the whole layer with a colour, counting its calls and keeping its clip.
struct Cover {
    int calls = 0;
    cg::Rect clip;
    ca::Layer::Overdraw with(cg::Color colour) {
        // The closure points back at this Cover, so the Cover must stay alive and in place until
        // the layer has run or dropped the overdraw.
        return [this, colour](cg::Context& ctx) {
            ++calls;
            clip = ctx.clipBoundingBox();
            ctx.setFillColor(colour);
            // Fills past the rect that was asked for, so only the clip set by the layer can
            // confine it.
            ctx.fillRect({0, 0, 4, 4});
        };
    }
};

TEST_F(LayerTest, OverdrawsPaintOnTheKeptPixelsWithinTheirRect) {
    auto d = std::make_shared<HalfRed>();
    auto l = Layer::make();
    l->setBounds({0, 0, 4, 4});
    l->setDelegate(d);
    l->setNeedsDisplay();
    l->displayIfNeeded();
    ASSERT_EQ(d->calls, 1);
    const int halfRed = l->backingImage()->pixel(0, 0)[0];
    EXPECT_NEAR(halfRed, 128, 1);

    // Half-transparent blue twice over the top-left quarter: each over what the other left.
    Cover cover;
    l->setNeedsDisplayOverInRect({0, 0, 2, 2}, cover.with(cg::Color::rgb(0, 0, 1, 0.5)));
    l->setNeedsDisplayOverInRect({0, 0, 2, 2}, cover.with(cg::Color::rgb(0, 0, 1, 0.5)));
    EXPECT_TRUE(l->needsDisplay());
    // Read after both requests, so the increase checked below has to come from the display itself.
    const std::uint64_t version = l->contentVersion();
    l->displayIfNeeded();
    EXPECT_FALSE(l->needsDisplay());
    EXPECT_GT(l->contentVersion(), version);
    EXPECT_EQ(d->calls, 1);  // the layer's own content is not painted again
    EXPECT_EQ(cover.calls, 2);
    EXPECT_EQ(cover.clip, (cg::Rect{0, 0, 2, 2}));
    auto img = l->backingImage();
    const auto inside = img->pixel(1, 1);
    // Red 0.5 under blue 0.5 twice: red 0.125, blue 0.75, alpha 0.875, premultiplied.
    EXPECT_NEAR(inside[0], 32, 2);
    EXPECT_NEAR(inside[2], 191, 2);
    EXPECT_NEAR(inside[3], 223, 2);
    EXPECT_EQ(img->pixel(2, 1)[0], halfRed);  // outside the rect the pixels stay
    EXPECT_EQ(img->pixel(2, 1)[2], 0);
}

// An overdraw needs finished pixels beneath it. Where there are none, or they are about to be
// repainted or resized, its area joins an ordinary repaint through the delegate and the overdraw
// itself is not called.
TEST_F(LayerTest, AnOverdrawBecomesARepaintWhereOneIsDueOrNothingIsKept) {
    struct Case {
        const char* name;
        bool displayFirst;      // pixels are kept before the overdraw
        bool dirtyBefore;       // a repaint of (0, 0, 1, 1) is asked for before the overdraw
        bool dirtyAfter;        // ... after it
        bool resizeAfter;       // the bounds grow after it
        cg::Rect repainted;     // the clip of the repaint that follows
    };
    const Case cases[] = {
        {"nothing kept yet", false, false, false, false, {0, 0, 4, 4}},
        {"repaint due", true, true, false, false, {0, 0, 4, 4}},
        {"repaint asked after", true, false, true, false, {0, 0, 4, 4}},
        {"bounds changed", true, false, false, true, {0, 0, 6, 6}},
    };
    for (const Case& c : cases) {
        auto d = std::make_shared<HalfRed>();
        auto l = Layer::make();
        l->setBounds({0, 0, 4, 4});
        l->setDelegate(d);
        if (c.displayFirst) {
            l->setNeedsDisplay();
            l->displayIfNeeded();
        }
        // Forgets the preparatory display, so that only the repaint under test is counted.
        d->calls = 0;
        if (c.dirtyBefore) l->setNeedsDisplayInRect({0, 0, 1, 1});
        Cover cover;
        l->setNeedsDisplayOverInRect({2, 2, 2, 2}, cover.with(cg::Color::rgb(0, 0, 1, 1)));
        if (c.dirtyAfter) l->setNeedsDisplayInRect({0, 0, 1, 1});
        if (c.resizeAfter) l->setBounds({0, 0, 6, 6});
        EXPECT_TRUE(l->needsDisplay()) << c.name;
        l->displayIfNeeded();
        EXPECT_EQ(cover.calls, 0) << c.name;
        EXPECT_EQ(d->calls, 1) << c.name;
        // The repaint covers what both asked for (here their union is the whole layer).
        EXPECT_EQ(d->clip, c.repainted) << c.name;
    }
}

}  // namespace
