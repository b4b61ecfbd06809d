/*
 * Drives a BrushShapeView with simulated touches in a window and checks what reaches the model. A
 * drag's points are given in view coordinates and shifted into the window; the commands it causes
 * change the active brush, and key path observers append each change to one log that the tests
 * read back. The same observers also log values a test sets on the brush directly, so a test
 * clears the log after its own setup and before the drag it measures. The remaining tests check
 * layout, readout text, the coach mark and the drawn axis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "app/Classes/view/nav/brushstyle/brush_shape_view.h"
#include "app/Classes/view/nav/tests/tool_settings_fixture.h"
#include "platform/foundation/key_value_observing.h"

namespace {

// One observed change: `key` is the short label handed to record(), such as "yScale", not the
// model's property name, and `value` is what the property read when the observer ran.
struct Write {
    std::string key;
    float value;
};

// The shape view at (100, 300) in the window, over a model whose active brush is 8 points, round, at 0°;
// every value the controls' commands write into the model is recorded in order.
class BrushShape : public ToolSettingsFixture {
protected:
    // The starting values are set before the observers exist, so they never enter the log. The
    // view is made 500 high, yet the layout test expects 132: the height passed in does not decide
    // the result.
    void SetUp() override {
        ToolSettingsFixture::SetUp();
        brush()->setBrushSize(8);
        brush()->setBrushYScale(1);
        brush()->setBrushAngle(0);
        record("size", "brushSize", [this] { return brush()->brushSize(); });
        record("yScale", "brushYScale", [this] { return brush()->brushYScale(); });
        record("angle", "brushAngle", [this] { return brush()->brushAngle(); });
        view = BrushShapeView::make({kOrigin.x, kOrigin.y, 238, 500});
        window->addSubview(view);
    }
    // Options of 0 ask for no initial callback, so the log starts with the first real change. The
    // callback ignores the change object and reads the property again through `read`.
    void record(const char* what, const std::string& key, std::function<float()> read) {
        recorders.push_back(ns::observeKeyPath(Model::classObject(), "instance.appData.activeBrushSettings." + key, 0,
                                               [this, what, read](const ns::KeyValueChange&) {
                                                   writes.push_back({what, read()});
                                               }));
    }
    std::vector<float> written(const std::string& key) const {
        std::vector<float> values;
        for (const auto& w : writes) {
            if (w.key == key) values.push_back(w.value);
        }
        return values;
    }
    // A point given in the shape view's coordinates, in the window's.
    cg::Point at(cg::Point p) const { return {kOrigin.x + p.x, kOrigin.y + p.y}; }
    cg::Point at(cg::Float x, cg::Float y) const { return at(cg::Point{x, y}); }
    // A drag in view coordinates through the given points, lifted (or cancelled) at the last.
    void drag(const std::vector<cg::Point>& points, bool cancel = false) {
        // `points` must not be empty, since front() is taken unchecked. The lift or cancel happens
        // where the last move left the finger.
        auto touch = host.touchDown(window, at(points.front()));
        for (std::size_t i = 1; i < points.size(); ++i) host.touchMove(touch, at(points[i]));
        if (cancel) host.touchCancel(touch);
        else host.touchUp(touch);
    }
    // A handle drag: down on `from`, a first step out of the pan's hysteresis towards `to`, then `to`.
    void dragTo(cg::Point from, cg::Point to) {
        const cg::Point mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
        drag({from, mid, to});
    }
    // Degrees run counter-clockwise from the right, and the sine is subtracted because y grows
    // downward: from (119, 65), 90° at radius 45 gives (119, 20).
    static cg::Point polar(cg::Point c, double degrees, double r) {
        const double a = degrees * std::numbers::pi / 180;
        return {c.x + r * std::cos(a), c.y - r * std::sin(a)};
    }
    const BrushShapeControls& controls() const { return *view->brushShapeControls(); }

    const cg::Point kOrigin{100, 300};
    std::vector<ns::ObserverToken> recorders;
    std::vector<Write> writes;
    std::shared_ptr<BrushShapeView> view;
};

TEST_F(BrushShape, BuildsItsPiecesAtTheirPlacesInOrder) {
    EXPECT_EQ(view->frame(), cg::Rect(100, 300, 238, 132));
    const auto& subviews = view->subviews();
    // Must be an assertion that stops the test, because the lines below index the list.
    ASSERT_EQ(subviews.size(), 5u);
    EXPECT_EQ(subviews[0], view->sizeIndicator());
    EXPECT_EQ(subviews[1], view->brushShapeControls());
    EXPECT_EQ(subviews[2], view->readoutLabel());
    EXPECT_EQ(subviews[3], view->guidanceButton());
    EXPECT_EQ(subviews[4], view->brushShapeGuidance());
    // Shares its centre with the axes: 84 + 35 = 69 + 50 = 119 across and 30 + 35 = 15 + 50 = 65
    // down.
    EXPECT_EQ(view->sizeIndicator()->frame(), cg::Rect(84, 30, 70, 70));
    EXPECT_TRUE(view->sizeIndicator()->displayGrayShape());
    EXPECT_TRUE(view->sizeIndicator()->showActualBrush());
    EXPECT_EQ(view->sizeIndicator()->scaleAdjust(), 1.0f);
    EXPECT_EQ(controls().frame(), cg::Rect(0, 0, 238, 130));
    EXPECT_EQ(controls().axesRect(), cg::Rect(69, 15, 100, 100));
    EXPECT_EQ(controls().posAngleRightIcon(), (cg::Point{168, 65}));
    // The 40-point hit box is centred on the handle: 168 - 20 = 148 and 65 - 20 = 45.
    EXPECT_EQ(controls().hitBBoxAngleRight(), cg::Rect(148, 45, 40, 40));
    EXPECT_EQ(controls().hitBBoxAngleLeft(), cg::Rect(50, 45, 40, 40));
    EXPECT_EQ(view->brushShapeGuidance()->frame(), cg::Rect(0, 0, 238, 130));
    EXPECT_TRUE(view->brushShapeGuidance()->isHidden());
}

TEST_F(BrushShape, ReadoutTexts) {
    const struct {
        float size;
        int angle;
        const char* text;
    } cases[] = {{8, 45, "8.0 | 45°"}, {8, -5, "8.0 |  -5°"}, {0.5f, 0, "0.5 | 0°"}, {60, 9, "60.0 | 9°"},
                 {12.5f, 10, "12.5 | 10°"}, {1, 99, "1.0 | 99°"}, {1, 100, "1.0 | 100°"}, {1, -45, "1.0 | -45°"},
                 {1, -180, "1.0 | -180°"}};
    for (const auto& c : cases) EXPECT_EQ(BrushShapeView::getReadoutText(c.size, c.angle), c.text);
    // The model's angle is truncated toward zero.
    brush()->setBrushAngle(-5.7f);
    // -5.7 gives -5, where rounding to nearest or down would give -6.
    EXPECT_EQ(view->readoutLabel()->text(), "8.0 |  -5°");
}

TEST_F(BrushShape, ReadoutAndInfoButtonSitAwayFromTheToolbarAsReadAtTheLastRefresh) {
    EXPECT_EQ(view->readoutLabel()->frame().minX(), 10);
    EXPECT_EQ(view->readoutLabel()->frame().minY(), 10);
    EXPECT_EQ(view->guidanceButton()->frame(), cg::Rect(10, 107, 15, 15));
    appData()->setToolbarPosition(1);
    EXPECT_EQ(view->guidanceButton()->frame().minX(), 10) << "no refresh yet";
    // Any observed brush change refreshes the layout; here the angle change is what makes the view
    // read the new toolbar position. The button's right edge then lies 10 from the view's: 238 -
    // 10 - 15 = 213.
    brush()->setBrushAngle(45);
    EXPECT_EQ(view->readoutLabel()->text(), "8.0 | 45°");
    EXPECT_EQ(view->readoutLabel()->frame().maxX(), 238 - 10);
    EXPECT_EQ(view->guidanceButton()->frame(), cg::Rect(213, 107, 15, 15));
    appData()->setToolbarPosition(0);
    brush()->setBrushSize(9);
    EXPECT_EQ(view->readoutLabel()->frame().minX(), 10);
    EXPECT_EQ(view->guidanceButton()->frame(), cg::Rect(10, 107, 15, 15));
}

// The left handle stores the finger's angle less 180, so 200 becomes 20 and 90 becomes -90. A
// finger at 0 would give -180, which is stored as 180, the same value the right handle gives for
// straight left.
TEST_F(BrushShape, HandleDragsStoreSnappedAngles) {
    const cg::Point c = controls().axesCenter();
    const cg::Point right = controls().posAngleRightIcon();
    const cg::Point left{controls().axesRect().minX() + 1, c.y};
    const struct {
        const char* name;
        cg::Point from;
        double fingerDegrees;
        float stored;
    } cases[] = {
        // Finger angles a hair inside the 3-degree bound, so rounding in the touch path cannot push them out.
        {"42 catches 45", right, 42.001, 45},   {"43 catches 45", right, 43, 45},
        {"41 stays", right, 41, 41},            {"48 catches 45", right, 47.999, 45},
        {"a whole degree", right, 37.4, 37},    {"below the axis", right, -30, -30},
        {"right to straight left", right, 180, 180}, {"left to straight right", left, 0, 180},
        {"left handle turned down", left, 200, 20},  {"left to straight up", left, 90, -90},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Puts the handles back on the horizontal axis, where `from` expects them, and comes
        // before the clear so that the reset is not logged as a drag's result.
        brush()->setBrushAngle(0);
        writes.clear();
        dragTo(k.from, polar(c, k.fingerDegrees, 45));
        const auto angles = written("angle");
        ASSERT_FALSE(angles.empty());
        EXPECT_EQ(angles.back(), k.stored);
        EXPECT_EQ(brush()->brushAngle(), k.stored);
        EXPECT_TRUE(written("size").empty());
        EXPECT_TRUE(written("yScale").empty());
        EXPECT_FALSE(controls().isDraggingAngle());
    }
}

TEST_F(BrushShape, HandlesFollowTheTurnedAxis) {
    const cg::Point c = controls().axesCenter();
    brush()->setBrushAngle(90);
    // Turned a quarter counter-clockwise, the right end of the axis shows straight above the centre.
    writes.clear();
    // 49 is the handle's distance from the centre, 168 - 119.
    dragTo({c.x, c.y - 49}, polar(c, 120, 45));
    ASSERT_FALSE(written("angle").empty());
    EXPECT_EQ(written("angle").back(), 120);
    EXPECT_TRUE(written("size").empty());
    // The unturned end is no handle now: a drag there upward is a size drag.
    writes.clear();
    // The drag above left the angle at 120, so the quarter turn is set again.
    brush()->setBrushAngle(90);
    writes.clear();
    drag({controls().posAngleRightIcon(), {168, 50}, {168, 40}});
    EXPECT_TRUE(written("angle").empty());
    EXPECT_FALSE(written("size").empty());
}

TEST_F(BrushShape, SizeDragsCoverTheRangeInHalfPointsFromTheStartValues) {
    // Up by 200 points covers the whole range, from any start.
    for (float start : {0.5f, 8.0f, 60.0f}) {
        brush()->setBrushSize(0.5f);
        brush()->setBrushSize(start);
        writes.clear();
        // The finger rises from 125 to -75, exactly 200 points. From size 8 that asks for more
        // than the range holds, and the result stops at 60.
        drag({{119, 125}, {119, 110}, {119, 25}, {119, -75}});
        const auto sizes = written("size");
        ASSERT_GE(sizes.size(), 2u);
        EXPECT_EQ(sizes.front(), start) << "the first call reissues the current value";
        EXPECT_EQ(sizes.back(), 60);
    }
    // Random wanderings never leave the range nor the half-point grid; each value depends only on the
    // start and the finger's height.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> dy(-400, 300), dx(-3, 3);
    for (int run = 0; run < 20; ++run) {
        brush()->setBrushSize(8);
        writes.clear();
        // The first move is straight up, so the drag is already a size drag before the sideways
        // wandering begins.
        std::vector<cg::Point> points{{119, 125}, {119, 105}};
        for (int i = 0; i < 8; ++i) points.push_back({119 + dx(random), 125 + dy(random)});
        drag(points);
        const auto sizes = written("size");
        ASSERT_FALSE(sizes.empty());
        for (float s : sizes) {
            EXPECT_GE(s, 0.5f);
            EXPECT_LE(s, 60.0f);
            // Half points are exact in a float, so the remainder can be compared with zero
            // directly.
            EXPECT_EQ(std::fmod(s * 2, 1.0f), 0.0f) << s;
        }
        // The start's share of the 59.5-point range plus the rise over 200, measured from the
        // touch-down. With the finger at 105: 7.5 / 59.5 + 0.1 = 0.226, which maps to 13.95 and
        // rounds to 14.
        const double t = 7.5 / 59.5 + (points.back().y - 125) / -200.0;
        const double expected = t > 0 ? std::round(2 * (std::min(t, 1.0) * 59.5 + 0.5)) / 2 : 0.5;
        EXPECT_NEAR(sizes.back(), expected, 1e-4);
    }
}

TEST_F(BrushShape, ShapeDragsFlattenThroughTheYScaleRange) {
    writes.clear();
    // At y = 100 the touch lies below the handles' hit boxes, which end at 85, so it cannot start
    // an angle drag.
    drag({{20, 100}, {35, 100}, {120, 100}, {220, 100}});
    auto scales = written("yScale");
    ASSERT_GE(scales.size(), 2u);
    EXPECT_EQ(scales.front(), 1.0f);
    EXPECT_NEAR(scales.back(), 1.0 / 120, 1e-6);
    for (float s : scales) {
        EXPECT_GE(s, 0.008333334f);
        EXPECT_LE(s, 1.0f);
    }
    EXPECT_TRUE(written("size").empty());
    // Leftward rounds it again, never past round.
    writes.clear();
    // Continues from the flattest shape left by the first drag, and travels 320 points against
    // that drag's 200, so the upper limit is tested too.
    drag({{220, 100}, {200, 100}, {100, 100}, {-100, 100}});
    scales = written("yScale");
    ASSERT_FALSE(scales.empty());
    EXPECT_NEAR(scales.back(), 1.0, 1e-6);
    for (float s : scales) EXPECT_LE(s, 1.0f);
}

TEST_F(BrushShape, APerfectDiagonalStartIsASizeDrag) {
    writes.clear();
    // The first move is 8 across and 8 up; the tie goes to size, and the choice holds for the rest
    // of the drag.
    drag({{119, 125}, {127, 117}, {127, 100}});
    EXPECT_TRUE(written("yScale").empty());
    EXPECT_FALSE(written("size").empty());
}

TEST_F(BrushShape, ACancelledPanIssuesNoLastCommand) {
    writes.clear();
    auto touch = host.touchDown(window, at(119, 125));
    host.touchMove(touch, at(119, 110));
    host.touchMove(touch, at(119, 90));
    EXPECT_TRUE(controls().isDraggingSize());
    // Counted while the finger is still down, so a write caused by the cancel itself would show as
    // a difference.
    const std::size_t before = writes.size();
    host.touchCancel(touch);
    EXPECT_EQ(writes.size(), before);
    EXPECT_FALSE(controls().isDraggingSize());
}

TEST_F(BrushShape, TheShownCoachMarkTakesTheDragsAndALiftHidesIt) {
    host.tap(window, at(view->guidanceButton()->center()));
    EXPECT_FALSE(view->brushShapeGuidance()->isHidden());
    // Lets the overlay's fade-in finish before the drag begins.
    host.step(1);
    writes.clear();
    drag({{119, 125}, {119, 110}, {119, 40}});
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(view->brushShapeGuidance()->isHidden());
    // The panel's closing hides it without animation.
    view->guidanceButtonAction();
    // No time is stepped before the checks, so the finger image must be reset at once rather than
    // when an animation ends.
    view->hideGuidance();
    EXPECT_TRUE(view->brushShapeGuidance()->isHidden());
    EXPECT_EQ(view->brushShapeGuidance()->swipeView()->alpha(), 0);
}

TEST_F(BrushShape, TheDrawnAxisTurnsWithTheAngle) {
    // Moves the view to the window's origin, so the pixel positions below can be read as view
    // coordinates.
    view->setFrame({0, 0, 238, 132});
    brush()->setBrushAngle(90);
    host.step(0.05);
    auto image = snapshot();
    // The turned axis runs up and down now; sideways only the faint fixed axis remains.
    const int up = image->pixel(119, 22)[0];
    const int side = image->pixel(162, 65)[0];
    EXPECT_LT(up, side);
    brush()->setBrushAngle(0);
    host.step(0.05);
    image = snapshot();
    EXPECT_GT(image->pixel(119, 22)[0], image->pixel(162, 65)[0]);
}

}  // namespace
