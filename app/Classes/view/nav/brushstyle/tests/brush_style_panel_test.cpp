/*
 * Exercises the brush style panel inside a hosted window, driving it from both ends. Model values
 * are written to see the controls follow, and touches are sent through the window to see the model
 * follow. The fixture sets known brush values, starts recording what the model receives, and only
 * then builds the panel, so each test starts from the same slider positions. Later tests cover
 * sliding in and out, the snapshot behind the revert button, and a few pixels of the rendered
 * result.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/Classes/view/nav/brushstyle/brush_style_panel.h"
#include "app/Classes/view/nav/tests/tool_settings_fixture.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/uikit/image.h"

namespace {

// Compares pixels rather than pointers, because the same picture loaded twice may be two objects.
bool sameImage(const ui::ImagePtr& a, const ui::ImagePtr& b) {
    // A missing image matches nothing, not even another missing one, so an expectation that an
    // icon is lit fails when the icon did not load.
    if (!a || !b) return false;
    const auto &x = *a->cgImage(), &y = *b->cgImage();
    // Equal height and row stride are established before the memcmp, so the byte count taken from
    // the first image also fits the second. Any row padding takes part in the comparison.
    return x.width() == y.width() && x.height() == y.height() && x.bytesPerRow() == y.bytesPerRow() &&
           std::memcmp(x.bytes(), y.bytes(), x.bytesPerRow() * x.height()) == 0;
}

// The panel in the window, anchored at (300, 100), over a model whose active brush is the default pencil;
// the fidelity and velocity type values the model receives are recorded.
class StylePanel : public ToolSettingsFixture {
protected:
    // The brush values come first: the recorders are not yet registered, so these writes stay out
    // of the recorded lists, and the panel is created over values that are already in place.
    // Fidelity 0 and velocity type 1 both put their slider at 0, which the dragging test relies
    // on.
    void SetUp() override {
        ToolSettingsFixture::SetUp();
        brush()->setFidelity(0);
        brush()->setVelocityType(1);
        brush()->setTaperLength(0.2f);
        record("fidelity", [this] { return brush()->fidelity(); }, fidelities);
        record("velocityType", [this] { return float(brush()->velocityType()); }, velocityTypes);
        panel = BrushStylePanel::createBrushStylePanel();
        window->addSubview(panel);
        panel->setStartingPoint({300, 100});
    }
    // The value is read back from the active brush when the notification arrives, not taken from
    // the change record. The target vector is captured by reference, so pass a fixture member and
    // not a local.
    void record(const std::string& key, std::function<float()> read, std::vector<float>& into) {
        recorders.push_back(ns::observeKeyPath(Model::classObject(), "instance.appData.activeBrushSettings." + key, 0,
                                               [read, &into](const ns::KeyValueChange&) { into.push_back(read()); }));
    }
    // Where, in the window, a slider's thumb centre sits at a value.
    cg::Point thumbAt(const ui::Slider& slider, float value) const {
        const cg::Rect track = slider.trackRectForBounds(slider.bounds());
        // The thumb's centre cannot reach the ends of the track; it stops half a thumb short of
        // each. With a track of 200 points and a thumb of 20, value 0.25 lies 10 + 0.25 * 180 = 55
        // points from the track's left end.
        const cg::Float half = slider.currentThumbImage()->size().width / 2;
        const cg::Point local{track.minX() + half + value * (track.width() - 2 * half), slider.bounds().midY()};
        return slider.convertPointToView(local, nullptr);
    }
    void show() { panel->showBrushStylePanel(true, false); }

    std::vector<ns::ObserverToken> recorders;
    std::vector<float> fidelities, velocityTypes;
    std::shared_ptr<BrushStylePanel> panel;
};

// The mappings are static functions, so they are checked as plain arithmetic without touching the
// sliders.
TEST_F(StylePanel, MappingsBothWays) {
    // The thresholds belong to the upper step: 0.2 still gives 0, 0.25 already gives 0.5, 0.74
    // stays at 0.5 and 0.75 gives 1.
    const struct {
        float position, fidelity;
    } fidelity[] = {{0.25f, 0.5f}, {0.75f, 1}, {0.2f, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}, {0.74f, 0.5f}};
    for (const auto& c : fidelity) EXPECT_EQ(BrushStylePanel::brushFidelityMapToModel(c.position), c.fidelity);
    EXPECT_EQ(BrushStylePanel::brushFidelityMapFromModel(0.5f), 0.5f);
    // The slider's order is not the numeric order of the types: type 1 is at the left, type 2 at
    // the right, and other numbers, negative ones included, fall in the middle.
    const struct {
        std::int32_t type;
        float position;
    } velocity[] = {{1, 0}, {2, 1}, {0, 0.5f}, {7, 0.5f}, {-1, 0.5f}};
    for (const auto& c : velocity) EXPECT_EQ(BrushStylePanel::velocityTypeMapFromModel(c.type), c.position);
    // On the way back the middle yields type 0, so an unknown type such as 7 does not survive a
    // round trip: 7 shows at 0.5, and 0.5 maps to 0.
    const struct {
        float position;
        std::int32_t type;
    } back[] = {{0, 1}, {0.5f, 0}, {1, 2}, {0.24f, 1}, {0.25f, 0}, {0.8f, 2}};
    for (const auto& c : back) EXPECT_EQ(BrushStylePanel::velocityTypeMapToModel(c.position), c.type);
    // Taper is mirrored as one minus the value in both directions; the float comparison allows for
    // the rounding of that subtraction.
    EXPECT_FLOAT_EQ(BrushStylePanel::taperLengthMapToModel(0.3f), 0.7f);
    EXPECT_FLOAT_EQ(BrushStylePanel::taperLengthMapFromModel(0.2f), 0.8f);
}

// The sizes depend on each other. The background is one border padding wider than the panel, 243 +
// 5 = 248, and the content is the background less a padding on each side, 248 - 10 = 238 by 344 -
// 10 = 334. A change to one number usually moves several others.
TEST_F(StylePanel, BuildsItsContentsAtTheirPlaces) {
    EXPECT_EQ(BrushStylePanel::bgBorderPadding(), 5);
    EXPECT_EQ(panel->frame().size, (cg::Size{243, 344}));
    EXPECT_EQ(panel->backgroundView()->frame(), cg::Rect(0, 0, 248, 344));
    EXPECT_EQ(panel->contentView()->frame(), cg::Rect(5, 5, 238, 334));
    EXPECT_EQ(panel->brushShapeView()->frame(), cg::Rect(0, 0, 238, 132));
    EXPECT_EQ(panel->brushFidelitySlider()->frame(), cg::Rect(19, 152, 200, 20));
    EXPECT_EQ(panel->taperLengthSlider()->frame(), cg::Rect(19, 192, 200, 20));
    EXPECT_EQ(panel->velocityTypeSlider()->frame(), cg::Rect(19, 232, 200, 20));
    EXPECT_EQ(panel->revertButton()->frame(), cg::Rect(23, 279, 198, 40));
    EXPECT_EQ(panel->revertButton()->titleLabel()->text(), "Revert");
    // Observation is already on before the first showing, which is why the velocity change at the
    // end of this test reaches the slider of a panel that was never opened.
    EXPECT_TRUE(panel->isObserving());
    EXPECT_FALSE(panel->isShowing());
    // The model's values: fidelity 0, taper 0.2 shown reversed, velocity type 1 at the left end.
    EXPECT_EQ(panel->brushFidelitySlider()->value(), 0);
    EXPECT_FLOAT_EQ(panel->taperLengthSlider()->value(), 0.8f);
    EXPECT_EQ(panel->velocityTypeSlider()->value(), 0);
    EXPECT_TRUE(panel->taperLengthSlider()->minimumValueImage());
    // A velocity type other than 1 or 2 shows the thumb in the middle.
    brush()->setVelocityType(0);
    EXPECT_EQ(panel->velocityTypeSlider()->value(), 0.5f);
}

// The panel clips its wider background, so the background's x decides which border is visible.
// With the toolbar at 0 it rests at -5 and its left border is cut off; with the toolbar at 1 it
// rests at 0 and the last 5 of its 248 points are cut off on the right.
TEST_F(StylePanel, PlacementForBothToolbarSides) {
    const struct {
        std::int32_t toolbar;
        // Hidden means moved fully out of the clipped area towards the toolbar: left by the
        // background's own width of 248, or right by the panel's width of 243.
        cg::Float originX, shownX, hiddenX;
    } cases[] = {{0, 300, -5, -248}, {1, 300 - 243, 0, 243}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toolbar);
        // Closed before the toolbar changes sides, so that the following show is a real opening
        // that works out the placement again.
        panel->showBrushStylePanel(false, false);
        appData()->setToolbarPosition(c.toolbar);
        panel->showBrushStylePanel(true, false);
        EXPECT_TRUE(panel->clipsToBounds());
        EXPECT_FALSE(panel->isHidden());
        EXPECT_EQ(panel->frame(), cg::Rect(c.originX, 100, 243, 344));
        EXPECT_EQ(panel->backgroundView()->frame().minX(), c.shownX);
        panel->showBrushStylePanel(false, false);
        EXPECT_TRUE(panel->isHidden()) << "hidden at once without animation";
        EXPECT_EQ(panel->backgroundView()->frame().minX(), c.hiddenX);
    }
}

TEST_F(StylePanel, AnimatedHidingHidesOnlyWhenTheSlideHasEnded) {
    panel->showBrushStylePanel(true, true);
    EXPECT_FALSE(panel->isHidden());
    host.step(0.5);
    panel->showBrushStylePanel(false, true);
    // The showing flag drops as soon as closing is requested, while the view itself stays visible
    // until the slide is over.
    EXPECT_FALSE(panel->isShowing());
    // The two steps bracket the end of the closing slide: still visible after 0.2 seconds, hidden
    // by 0.3.
    host.step(0.2);
    EXPECT_FALSE(panel->isHidden());
    host.step(0.1);
    EXPECT_TRUE(panel->isHidden());
}

// While the finger moves, the thumb jumps to a step when it is close and otherwise follows freely.
// The model receives step values throughout, and the release puts the thumb on the model's step.
// Both three-position sliders go through the same drag.
TEST_F(StylePanel, ThreePositionSlidersSnapNearAStepAndLandOnOneOnRelease) {
    show();
    const struct {
        const char* name;
        ui::SliderPtr slider;
        std::vector<float>* received;
        // The values the model may receive, in the model's own terms; for velocity these are
        // types, not slider positions.
        std::set<float> allowed;
    } sliders[] = {{"fidelity", panel->brushFidelitySlider(), &fidelities, {0, 0.5f, 1}},
                   {"velocity", panel->velocityTypeSlider(), &velocityTypes, {1, 0, 2}}};
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.name);
        s.received->clear();
        const float start = s.slider->value();
        // The touch goes down where the thumb would be at 0, so the drag means nothing unless the
        // slider really starts there.
        ASSERT_EQ(start, 0);
        auto touch = host.touchDown(window, thumbAt(*s.slider, 0));
        host.touchMove(touch, thumbAt(*s.slider, 0.31f));  // 0.19 from the middle: jumps there
        EXPECT_TRUE(panel->isDraggingTriStateSlider());
        EXPECT_EQ(s.slider->value(), 0.5f);
        host.touchMove(touch, thumbAt(*s.slider, 0.29f));  // 0.21 from the middle, farther from 0
        EXPECT_NEAR(s.slider->value(), 0.29f, 1e-4);
        // 0.21 from the middle and 0.29 from the right end, so neither pulls the thumb. With the
        // moves before it, this places the snapping distance between 0.19 and 0.21.
        host.touchMove(touch, thumbAt(*s.slider, 0.71f));
        EXPECT_NEAR(s.slider->value(), 0.71f, 1e-4);
        host.touchMove(touch, thumbAt(*s.slider, 0.83f));  // 0.17 from the end
        EXPECT_EQ(s.slider->value(), 1.0f);
        // Released at 0.7, below the 0.75 threshold, so the model holds the middle step and the
        // thumb goes to 0.5.
        host.touchMove(touch, thumbAt(*s.slider, 0.7f));
        host.touchUp(touch);
        EXPECT_FALSE(panel->isDraggingTriStateSlider());
        EXPECT_EQ(s.slider->value(), 0.5f) << "lands on the model's position";
        ASSERT_FALSE(s.received->empty());
        // The free positions such as 0.29 and 0.71 must not show up here; they exist on the slider
        // only.
        for (float v : *s.received) EXPECT_TRUE(s.allowed.count(v)) << v;
    }
    EXPECT_EQ(brush()->fidelity(), 0.5f);
    EXPECT_EQ(brush()->velocityType(), 0);
}

TEST_F(StylePanel, EndIconsAreHighlightedOnlyExactlyAtTheirEnds) {
    auto left = [] { return ui::Image::imageNamed("ic_smoothness_left_highlighted.png"); };
    auto right = [] { return ui::Image::imageNamed("ic_smoothness_right_highlighted.png"); };
    auto slider = panel->brushFidelitySlider();
    // These two checks give the comparisons below their meaning: the highlighted pictures must
    // load, and the left one must differ from its normal version.
    ASSERT_TRUE(left() && right());
    ASSERT_FALSE(sameImage(left(), ui::Image::imageNamed("ic_smoothness_left_normal.png")));
    // The last case, 0.9999, is as good as at the end to the eye, yet must leave the right icon
    // unlit.
    const struct {
        float fidelity;
        bool leftLit, rightLit;
    } cases[] = {{0, true, false}, {0.5f, false, false}, {1, false, true}, {0.9999f, false, false}};
    for (const auto& c : cases) {
        brush()->setFidelity(c.fidelity);
        EXPECT_EQ(sameImage(slider->minimumValueImage(), left()), c.leftLit) << c.fidelity;
        EXPECT_EQ(sameImage(slider->maximumValueImage(), right()), c.rightLit) << c.fidelity;
    }
    brush()->setVelocityType(2);
    EXPECT_TRUE(sameImage(panel->velocityTypeSlider()->maximumValueImage(),
                          ui::Image::imageNamed("ic_velocity_right_highlighted.png")));
}

// The end value of 0.3 is chosen so that a three-position slider would have moved it to 0.5 on
// release; here it has to stay, with the model at 1 - 0.3 = 0.7.
TEST_F(StylePanel, TheTaperSliderIsReversedAndNotSnapped) {
    show();
    auto slider = panel->taperLengthSlider();
    // The thumb starts at 0.8, the mirrored taper of 0.2, so the touch is aimed at the current
    // value and not at an end.
    auto touch = host.touchDown(window, thumbAt(*slider, slider->value()));
    host.touchMove(touch, thumbAt(*slider, 0.5f));
    host.touchMove(touch, thumbAt(*slider, 0.3f));
    EXPECT_NEAR(slider->value(), 0.3f, 1e-4);
    EXPECT_NEAR(brush()->taperLength(), 0.7f, 1e-4);
    host.touchUp(touch);
    EXPECT_NEAR(slider->value(), 0.3f, 1e-4);
}

TEST_F(StylePanel, RevertRestoresTheSnapshotOfThisOpening) {
    show();
    auto saved = panel->savedSettings();
    EXPECT_EQ(saved->brushSize(), brush()->brushSize());
    // A fresh snapshot equals the brush, so there is nothing to revert yet.
    EXPECT_FALSE(panel->revertButton()->isEnabled());
    const float size = brush()->brushSize();
    // A second show takes no new snapshot.
    brush()->setBrushSize(20);
    panel->showBrushStylePanel(true, false);
    EXPECT_EQ(panel->savedSettings()->brushSize(), size);
    EXPECT_TRUE(panel->revertButton()->isEnabled());
    // Colour and opacity changed elsewhere are put back too.
    const auto colour = brush()->color();
    const float opacity = brush()->opacity();
    brush()->setColor(rgb(0.1f, 0.7f, 0.2f));
    brush()->setOpacity(0.3f);
    // Tapping the button's centre through the window also tests that the button is reachable and
    // wired, which calling the action directly would not.
    const cg::Rect b = panel->revertButton()->bounds();
    host.tap(window, panel->revertButton()->convertPointToView({b.midX(), b.midY()}, nullptr));
    EXPECT_EQ(brush()->brushSize(), size);
    EXPECT_FLOAT_EQ(brush()->opacity(), opacity);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(brush()->color()->component(i), colour->component(i));
    // The revert itself writes observed settings, and those writes must not leave the button
    // enabled.
    EXPECT_FALSE(panel->revertButton()->isEnabled());
    // Any observed change enables it, even one that puts back the snapshot's value.
    brush()->setBrushSize(size);
    EXPECT_TRUE(panel->revertButton()->isEnabled());
}

// The snapshot is taken from one slot and reverted after another has become active. Its values go
// into the slot that is active at that moment, and the first slot keeps its later edit.
TEST_F(StylePanel, RevertWritesIntoTheSlotActiveAtTheTime) {
    show();
    const float size = brush()->brushSize();
    const auto first = brush();
    // Takes whichever of slots 1 and 2 is not active, so the test does not depend on which one the
    // fixture starts with.
    appData()->setActiveBrushSettings(first == appData()->brush2Settings() ? appData()->brush1Settings()
                                                                          : appData()->brush2Settings());
    ASSERT_NE(brush(), first);
    // Different offsets, 11 and 3, tell the two slots apart: only the active one may return to the
    // saved size.
    brush()->setBrushSize(size + 11);
    first->setBrushSize(size + 3);
    panel->revertSettingsAction();
    EXPECT_EQ(brush()->brushSize(), size);
    EXPECT_EQ(first->brushSize(), size + 3);
}

// No time is stepped between the animated close and the check, so the coach mark has to go at once
// and not with the end of the slide.
TEST_F(StylePanel, ClosingHidesTheCoachMark) {
    show();
    panel->brushShapeView()->guidanceButtonAction();
    EXPECT_FALSE(panel->brushShapeView()->brushShapeGuidance()->isHidden());
    panel->showBrushStylePanel(false, true);
    EXPECT_TRUE(panel->brushShapeView()->brushShapeGuidance()->isHidden());
}

// The sample points are the panel's origin (300, 100) plus a place inside it, so they must be
// moved along with the layout numbers checked above.
TEST_F(StylePanel, RendersItsControls) {
    brush()->setBrushAngle(30);
    brush()->setBrushYScale(0.5f);
    brush()->setBrushSize(30);
    show();
    host.step(0.1);
    auto image = snapshot();
    // Written out for a look by eye when asked for.
    if (const char* path = std::getenv("DORVO_PANEL_PNG")) {
        auto png = image->pngData();
        ASSERT_TRUE(png);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    // The content area's light grey below the revert button, the shape area's white above the sliders.
    const auto grey = image->pixel(300 + 100, 100 + 5 + 330);
    // The point is 335 down the panel: below the revert button, which ends at 5 + 279 + 40 = 324,
    // and above the end of the content at 5 + 334 = 339.
    EXPECT_NEAR(grey[0], 229, 2);
    const auto white = image->pixel(300 + 200, 100 + 5 + 20);
    EXPECT_EQ(white[0], 255);
    // The border shows on the far side and not on the toolbar's.
    const auto border = image->pixel(300 + 240, 100 + 100);
    // With the background resting at -5, its right border covers 238 to 243, and the sample at 240
    // falls inside it.
    EXPECT_LT(border[0], 255);
}

}  // namespace
