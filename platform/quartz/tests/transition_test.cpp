// Transitions read back from the compositor's frame: a card of four coloured quarters changes all its colours
// under a transition, and the pixels at a moment must show the old and new pictures where the transition's
// type and side put them.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/compositor.h"
#include "platform/quartz/transition.h"

namespace {

using ca::Layer;
using Rgb = std::array<double, 3>;

constexpr double kSide = 40;       // the card is kSide × kSide points
// In a root of 100 × 80 this centres the card, with white visible on every side where a picture
// could spill out.
constexpr double kCardX = 30, kCardY = 20;
constexpr double kWhiteOutside = 255;

// The quarters' colours, top-left, top-right, bottom-left, bottom-right.
const std::array<Rgb, 4> kOld{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}}};
// All eight colours differ, so a wrong quarter or the wrong picture cannot pass for the right one.
const std::array<Rgb, 4> kNew{{{255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {128, 128, 128}}};

cg::Color color(const Rgb& c) { return cg::Color::rgb(c[0] / 255, c[1] / 255, c[2] / 255); }

// Holds a white root with a card of four quarter layers and a compositor that renders them. Tests
// change the quarters, render at a chosen time and read pixels from the compositor's image.
class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        clock = ns::RunLoop::main().useManualClock(0);
        root = Layer::make();
        root->setFrame({0, 0, 100, 80});
        root->setBackgroundColor(cg::Color::rgb(1, 1, 1));
        card = Layer::make();
        card->setFrame({kCardX, kCardY, kSide, kSide});
        const double h = kSide / 2;
        // The order must match the colour arrays, since paintCard pairs sublayers and colours by
        // index.
        for (cg::Rect r : {cg::Rect(0, 0, h, h), cg::Rect(h, 0, h, h), cg::Rect(0, h, h, h), cg::Rect(h, h, h, h)}) {
            auto quarter = Layer::make();
            quarter->setFrame(r);
            card->addSublayer(quarter);
        }
        root->addSublayer(card);
        comp.setRootLayer(root);
        // One pixel per point, so card and pixel coordinates differ only by the card's origin.
        comp.setSize({100, 80}, 1);
    }

    void paintCard(const std::array<Rgb, 4>& colors) {
        for (int i = 0; i < 4; ++i) card->sublayers()[i]->setBackgroundColor(color(colors[i]));
    }

    static Rgb pixel(const cg::Image& image, int x, int y) {
        auto p = image.pixel(x, y);
        return {double(p[0]), double(p[1]), double(p[2])};
    }
    Rgb pixel(int x, int y) const { return pixel(*comp.image(), x, y); }

    // The old picture on screen, then a transition added and the card changed to the new picture.
    ca::TransitionPtr startTransition(const std::string& type, const std::string& subtype, const std::string& key = "") {
        paintCard(kOld);
        // The old colours have to reach a frame before the transition is added, for they are the
        // picture it starts from.
        comp.render(ca::mediaTime());
        auto t = ca::Transition::make();
        t->type = type;
        t->subtype = subtype;
        // One second on a linear curve makes the seconds since the start equal to the progress.
        t->duration = 1;
        t->timingFunction = ca::MediaTimingFunction::linear();
        card->addAnimation(t, key);
        // The change is made to the card's sublayers, not to the card, so the transition has to
        // cover the whole subtree.
        paintCard(kNew);
        return t;
    }

    std::shared_ptr<ns::ManualClock> clock;
    ca::LayerPtr root;
    ca::LayerPtr card;
    ca::Compositor comp;
};

// --- The oracle: which picture covers a point of the card, and what colour it has there -----------------

struct Motion {
    double dx, dy;  // the way content travels, one card's side per unit
};

// The subtype names the side content comes from, so the motion points away from it; y grows
// downwards, which makes "from top" +1. Any other string, the empty one included, counts as from
// the left.
Motion motionFor(const std::string& subtype) {
    if (subtype == ca::kTransitionFromRight) return {-1, 0};
    if (subtype == ca::kTransitionFromTop) return {0, 1};
    if (subtype == ca::kTransitionFromBottom) return {0, -1};
    return {1, 0};
}

// A picture whose top-left corner lies at (ox, oy) in the card.
struct Placed {
    const std::array<Rgb, 4>* colors;
    double ox, oy;
    bool covers(double x, double y) const {
        // Half-open on both axes, so two pictures lying side by side in a push never both claim
        // the point on their shared edge.
        return x >= ox && x < ox + kSide && y >= oy && y < oy + kSide;
    }
    Rgb at(double x, double y) const {
        // Does not check that the point lies inside: one beyond the picture gets the colour of the
        // nearest quarter. Callers ask covers() first, or use a picture that fills the card.
        const int col = x - ox < kSide / 2 ? 0 : 1;
        const int row = y - oy < kSide / 2 ? 0 : 1;
        return (*colors)[row * 2 + col];
    }
    // Distance from (x, y) to the nearest edge between colours of this picture.
    double edgeDistance(double x, double y) const {
        double d = 1e9;
        // Measures to the full lines through the outer edges and the middle, not just to the
        // stretch within the picture, so it may call a point near an edge that is not.
        for (double e : {0.0, kSide / 2, kSide}) {
            d = std::min(d, std::fabs(x - ox - e));
            d = std::min(d, std::fabs(y - oy - e));
        }
        return d;
    }
};

struct Expectation {
    Rgb color;
    double edgeDistance;  // how near a colour edge of either picture the point lies
};

// Works out the picture without the compositor, for progress p and a point in card coordinates.
// Push moves both pictures, move-in slides the new one over a still old one, and reveal slides the
// old one off a still new one.
Expectation expected(const std::string& type, const std::string& subtype, double p, double x, double y) {
    const Motion m = motionFor(subtype);
    const Placed still{nullptr, 0, 0};
    Placed oldPicture = still, newPicture = still;
    oldPicture.colors = &kOld;
    newPicture.colors = &kNew;
    bool newOnTop = false;
    auto travelled = [&](Placed& picture, double amount) {
        picture.ox = m.dx * kSide * amount;
        picture.oy = m.dy * kSide * amount;
    };
    if (type == ca::kTransitionPush) {
        // From the left at p = 0.25 the old picture lies at x = 10 and the new one at −30, so they
        // meet at x = 10.
        travelled(oldPicture, p);
        travelled(newPicture, p - 1);
    } else if (type == ca::kTransitionMoveIn) {
        travelled(newPicture, p - 1);
        newOnTop = true;
    } else if (type == ca::kTransitionReveal) {
        travelled(oldPicture, p);
    }
    // Both pictures count, because an edge of either may show at the point.
    const double near = std::min(oldPicture.edgeDistance(x, y), newPicture.edgeDistance(x, y));
    if (type == ca::kTransitionFade) {
        Rgb o = oldPicture.at(x, y), n = newPicture.at(x, y), mix;
        for (int c = 0; c < 3; ++c) mix[c] = o[c] * (1 - p) + n[c] * p;
        return {mix, near};
    }
    const Placed& top = newOnTop ? newPicture : oldPicture;
    const Placed& below = newOnTop ? oldPicture : newPicture;
    if (top.covers(x, y)) return {top.at(x, y), near};
    if (below.covers(x, y)) return {below.at(x, y), near};
    return {{kWhiteOutside, kWhiteOutside, kWhiteOutside}, near};
}

TEST_F(TransitionTest, PicturesLieWhereTypeAndSidePutThemAtAnyMoment) {
    const std::vector<std::string> types{ca::kTransitionFade, ca::kTransitionPush, ca::kTransitionMoveIn,
                                         ca::kTransitionReveal};
    const std::vector<std::string> sides{ca::kTransitionFromLeft, ca::kTransitionFromRight, ca::kTransitionFromTop,
                                         ca::kTransitionFromBottom};
    // A fixed seed gives the same moments on every run, so a failure can be repeated.
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> progress(0.03, 0.97);
    for (const auto& type : types) {
        for (const auto& side : sides) {
            auto t = startTransition(type, side);
            std::vector<double> moments{0.5};
            for (int i = 0; i < 5; ++i) moments.push_back(progress(random));
            for (double p : moments) {
                SCOPED_TRACE(type + " " + side + " at " + std::to_string(p));
                // Renders at an explicit time; the clock stays put, so the transition does not end
                // between moments.
                comp.render(t->startTime() + p);
                const auto frame = comp.image();
                int checked = 0;
                // Starts 4 pixels outside the card, so that a picture sliding past the card's edge
                // is caught as well. That gives 16 × 16 = 256 samples, 169 of them inside.
                for (int py = int(kCardY) - 4; py < int(kCardY + kSide) + 4; py += 3) {
                    for (int px = int(kCardX) - 4; px < int(kCardX + kSide) + 4; px += 3) {
                        // Pixels are compared at their centres, relative to the card's corner.
                        const double x = px + 0.5 - kCardX, y = py + 0.5 - kCardY;
                        const bool inside = x >= 0 && x < kSide && y >= 0 && y < kSide;
                        Expectation e = inside ? expected(type, side, p, x, y)
                                               : Expectation{{kWhiteOutside, kWhiteOutside, kWhiteOutside}, 1e9};
                        // Near an edge a pixel may blend two colours, which the model does not
                        // predict. Points outside carry 1e9 and are never skipped.
                        if (e.edgeDistance < 1.5) continue;
                        const Rgb got = pixel(*frame, px, py);
                        for (int c = 0; c < 3; ++c) ASSERT_NEAR(got[c], e.color[c], 3) << px << "," << py;
                        ++checked;
                    }
                }
                // Guards against a run that passes because nearly every sample was skipped.
                EXPECT_GT(checked, 150);
            }
            // startTransition was given no key, so the transition sits under the default one. It
            // must be gone before the next round renders the old picture.
            card->removeAnimationForKey(ca::Transition::kKey);
            ns::RunLoop::main().runUntilIdle();
        }
    }
}

TEST_F(TransitionTest, RunsUnderItsKeyUntilItsEndThenOnlyTheNewPictureShows) {
    bool finished = false;
    auto t = startTransition(ca::kTransitionReveal, ca::kTransitionFromRight, "reveal");
    // Set after the transition was added; this works because the layer holds this same object, as
    // the next line checks.
    t->stopCallback = [&](bool f) { finished = f; };
    EXPECT_EQ(card->animationForKey("reveal"), t);
    EXPECT_EQ(t->duration, 1);
    ns::RunLoop::main().advance(0.5);
    comp.render();
    EXPECT_EQ(card->animationForKey("reveal"), t);
    EXPECT_TRUE(comp.isAnimating());
    // The moment it is over the new picture shows, even before the run loop has taken it away.
    comp.render(t->startTime() + 1);
    EXPECT_EQ(pixel(int(kCardX) + 2, int(kCardY) + 2), kNew[0]);
    EXPECT_EQ(pixel(int(kCardX + kSide) - 2, int(kCardY + kSide) - 2), kNew[3]);
    // Brings the clock to 1 second, where the run loop removes the transition and reports it
    // finished.
    ns::RunLoop::main().advance(0.5);
    EXPECT_FALSE(card->animationForKey("reveal"));
    EXPECT_FALSE(card->hasAnimations());
    EXPECT_TRUE(finished);
    comp.render();
    EXPECT_EQ(pixel(int(kCardX) + 2, int(kCardY) + 2), kNew[0]);
    EXPECT_EQ(pixel(int(kCardX) - 2, int(kCardY) + 2), (Rgb{255, 255, 255}));
}

TEST_F(TransitionTest, DefaultsAreAFadeOfTheDefaultDurationUnderTheTransitionKey) {
    auto t = ca::Transition::make();
    EXPECT_EQ(t->type, ca::kTransitionFade);
    EXPECT_EQ(t->duration, ca::Animation("opacity").duration);
    card->addAnimation(t, "");
    EXPECT_EQ(card->animationForKey("transition"), t);
    // Progress is held to 0 before the start and to 1 after the end.
    EXPECT_EQ(t->progressAt(t->startTime() - 1), 0);
    EXPECT_EQ(t->progressAt(t->startTime() + t->duration + 1), 1);
}

TEST_F(TransitionTest, ANewTransitionStartsFromWhatTheLastOneShowed) {
    auto first = startTransition(ca::kTransitionFade, "");
    comp.render(first->startTime() + 0.5);
    const Rgb halfway = pixel(int(kCardX) + 2, int(kCardY) + 2);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(halfway[c], (kOld[0][c] + kNew[0][c]) / 2, 3);
    auto second = ca::Transition::make();
    second->duration = 1;
    second->timingFunction = ca::MediaTimingFunction::linear();
    card->addAnimation(second, "");
    const Rgb last{0, 0, 0};
    // Halfway between red and yellow is about (255, 128, 0), and halfway from there to black about
    // (128, 64, 0). Starting from plain yellow would give a green of 128, so the green channel
    // tells the two apart.
    card->sublayers()[0]->setBackgroundColor(color(last));
    comp.render(second->startTime() + 0.5);
    const Rgb got = pixel(int(kCardX) + 2, int(kCardY) + 2);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], (halfway[c] + last[c]) / 2, 3);
}

TEST_F(TransitionTest, ALayerClippedAwayByItsParentRunsItsTransitionUnseen) {
    root->setMasksToBounds(true);
    // Puts the card wholly outside the root's bounds. Nothing of it is drawn, yet its transition
    // must still end on time.
    card->setPosition({-100, -100});
    auto t = startTransition(ca::kTransitionPush, ca::kTransitionFromBottom);
    comp.render(t->startTime() + 0.5);
    EXPECT_EQ(pixel(5, 5), (Rgb{255, 255, 255}));
    ns::RunLoop::main().advance(1);
    EXPECT_FALSE(card->hasAnimations());
}

TEST_F(TransitionTest, EaseInHoldsTheOldPictureLongerThanLinear) {
    auto t = startTransition(ca::kTransitionFade, "");
    t->timingFunction = ca::MediaTimingFunction::easeIn();
    const double eased = t->progressAt(t->startTime() + 0.5);
    EXPECT_LT(eased, 0.45);
    comp.render(t->startTime() + 0.5);
    const Rgb got = pixel(int(kCardX) + 2, int(kCardY) + 2);
    // Mixing by the eased progress checks that the compositor follows the same curve as
    // progressAt.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], kOld[0][c] * (1 - eased) + kNew[0][c] * eased, 3);
}

}  // namespace
