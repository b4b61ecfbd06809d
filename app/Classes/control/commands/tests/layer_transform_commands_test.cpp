/*
 * Exercises moving, scaling, turning and flipping a layer, and the commands that change the view
 * of the drawing. A layer transform runs as begin, continue, end: begin opens an edit, continue
 * sets a preview on the layer's transform, and end writes it into the points as one undo step and
 * resets the transform to identity. Tests therefore read the transform before end and the points
 * after it. A flip does its work in one call and takes the rotation of the view into account.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Classes/control/commands/drawing_view_transform_commands.h"
#include "app/Classes/control/commands/layer_transform_commands.h"
#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/control/commands/tests/layer_content.h"
#include "app/Classes/control/commands/undo_redo_commands.h"
#include "framework/Classes/model/kpx_command_error.h"

namespace {

using namespace layer_testing;
using Ids = std::vector<std::string>;

class LayerTransformCommandsTest : public CommandTest {
protected:
    artwork::Layer& active() { return *state().activeLayer(); }

    // Puts the varying arguments first for the tests. The result tells whether the request was
    // limited; it is also false when the command is refused, so a refusal has to be seen from the
    // layer itself. The angle is in radians.
    bool transformBy(cg::Point offset, float scale, bool bounce, float angle = 0, cg::Point center = {0, 0}) {
        return ContinueTransformActiveLayerCommand::performWithCenterOffsetScaleAngleBounce(center, offset, scale,
                                                                                           angle, bounce);
    }
};

TEST_F(LayerTransformCommandsTest, ScaleAndOffsetLimits) {
    // wantScale and wantTx are the values left on the layer's transform, wantLimited the result of
    // the continue command.
    struct Case {
        const char* name;
        geom::Box<float> content;  // x0 x1 y0 y1
        cg::Point offset;
        float scale;
        bool bounce;
        float wantScale, wantTx;
        bool wantLimited;
    };
    // Without bounce, content 1800 wide stops at scale 2, that is 3600 wide. Content already 4000
    // wide cannot grow but may shrink. Offsets stop at 3500 either way for this 200 wide square.
    // Bounce lets a part of the excess through: scale 10 gives about 2.73 instead of 2, and offset
    // 4000 about 3643.5 instead of 3500. A request exactly at the limit is not reported as
    // limited.
    const Case cases[] = {
        {"1800x900 scale 10", {-900, 900, -450, 450}, {0, 0}, 10, false, 2, 0, true},
        {"1800x900 scale 10 bounce", {-900, 900, -450, 450}, {0, 0}, 10, true, 2.7320508f, 0, true},
        {"1800x900 scale 1.5 free", {-900, 900, -450, 450}, {0, 0}, 1.5f, true, 1.5f, 0, false},
        {"4000 wide cannot grow", {-2000, 2000, -10, 10}, {0, 0}, 1.2f, false, 1, 0, true},
        {"4000 wide shrinks freely", {-2000, 2000, -10, 10}, {0, 0}, 0.5f, false, 0.5f, 0, false},
        {"offset 4000", {-100, 100, -100, 100}, {4000, 0}, 1, false, 1, 3500, true},
        {"offset 4000 bounce", {-100, 100, -100, 100}, {4000, 0}, 1, true, 1, 3643.5008f, true},
        {"offset -4000", {-100, 100, -100, 100}, {-4000, 0}, 1, false, 1, -3500, true},
        {"offset at the range end", {-100, 100, -100, 100}, {3500, 0}, 1, true, 1, 3500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, so that content from the last one cannot widen the bounds the
        // limits are worked out from.
        closePage();
        openPage();
        // The box lists x0 x1 y0 y1, while addRectangle takes corner by corner, hence the changed
        // order.
        addRectangle(active(), c.content.x0, c.content.y0, c.content.x1, c.content.y1);
        BeginTransformActiveLayerCommand::perform();
        ASSERT_TRUE(state().editInProgress());
        EXPECT_EQ(transformBy(c.offset, c.scale, c.bounce), c.wantLimited);
        const auto& m = active().transform();
        EXPECT_NEAR(m.m00, c.wantScale, 1e-4);
        EXPECT_NEAR(m.m11, c.wantScale, 1e-4);
        EXPECT_NEAR(m.tx, c.wantTx, 1e-2);
        EXPECT_NEAR(m.ty, 0, 1e-3);
        EndTransformActiveLayerCommand::perform();
        EXPECT_FALSE(state().editInProgress());
        EXPECT_EQ(active().transform(), geom::Affinity<float>::identity());
    }
    EXPECT_TRUE(alerts->errors.empty());
}

// The limits depend on the content's bounds. With nothing on the layer, scale 10 and offset 9000
// go through unchanged, even with bounce on.
TEST_F(LayerTransformCommandsTest, EmptyLayerHasNoLimits) {
    BeginTransformActiveLayerCommand::perform();
    EXPECT_FALSE(transformBy({9000, 0}, 10, true));
    EXPECT_FLOAT_EQ(active().transform().m00, 10);
    EXPECT_FLOAT_EQ(active().transform().tx, 9000);
}

TEST_F(LayerTransformCommandsTest, ContinuesReplaceEachOtherAndEndBakesOneUndoStep) {
    addRectangle(active(), -100, -50, 100, 50);
    const Points before = pointsOf(active());
    const int undoBefore = page_testing::journalOf(active()).numBack(true);

    BeginTransformActiveLayerCommand::perform();
    transformBy({10, 20}, 2, false, float(M_PI / 2));
    const geom::Affinity<float> once = active().transform();
    // Continue takes the total change since begin, not a step. Were the calls to add up, the
    // second would give scale 4 and a half turn.
    transformBy({10, 20}, 2, false, float(M_PI / 2));
    EXPECT_EQ(active().transform(), once);
    // The content stays put while the transform is previewed.
    EXPECT_EQ(pointsOf(active()), before);
    EndTransformActiveLayerCommand::perform();

    // A quarter turn and a doubling about the origin, then the offset.
    const geom::Box<float> b = boundsOf(active());
    // The 200 by 100 rectangle turns to 100 by 200 and doubles to 200 by 400. Around the origin
    // that is x -100 to 100 and y -200 to 200, and the offset of 10 and 20 then moves it.
    EXPECT_NEAR(b.x0, -100 + 10, 1e-3);
    EXPECT_NEAR(b.x1, 100 + 10, 1e-3);
    EXPECT_NEAR(b.y0, -200 + 20, 1e-3);
    EXPECT_NEAR(b.y1, 200 + 20, 1e-3);
    EXPECT_EQ(active().transform(), geom::Affinity<float>::identity());
    EXPECT_EQ(state().undoCount(), undoBefore + 1);

    // The points must come back exactly, without rounding left over from turning and scaling.
    UndoDrawingCommand::perform();
    EXPECT_EQ(pointsOf(active()), before);
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(LayerTransformCommandsTest, RefusedWithoutBeginOnHiddenLayerOrDuringAnotherEdit) {
    addRectangle(active(), -100, -50, 100, 50);
    const Points before = pointsOf(active());

    // Without a begin, continue and end do nothing and raise no alert. The false result looks like
    // "not limited", so the transform and the points are checked too.
    EXPECT_FALSE(transformBy({100, 0}, 2, false));
    EndTransformActiveLayerCommand::perform();
    EXPECT_EQ(active().transform(), geom::Affinity<float>::identity());
    EXPECT_EQ(pointsOf(active()), before);

    active().setVisible(false);
    // Begin opens no edit on a hidden layer, and the continue after it is refused for lack of one.
    BeginTransformActiveLayerCommand::perform();
    EXPECT_FALSE(state().editInProgress());
    EXPECT_FALSE(transformBy({100, 0}, 2, false));
    active().setVisible(true);

    // Another layer's edit is open: begin must not take it over.
    ASSERT_EQ(state().beginEditingCanUndo(&layer(1), true), nullptr);
    BeginTransformActiveLayerCommand::perform();
    // The abort has to succeed on the edit opened above, and no edit may remain after it, so the
    // refused begin left nothing of its own open.
    ASSERT_EQ(state().abortEditing(), nullptr);
    EXPECT_FALSE(state().editInProgress());
    EXPECT_EQ(pointsOf(active()), before);
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(LayerTransformCommandsTest, AFailedCloseIsReportedAndLeavesTheLayerAsItWas) {
    addRectangle(active(), -100, -50, 100, 50);
    const Points before = pointsOf(active());
    BeginTransformActiveLayerCommand::perform();
    transformBy({300, 0}, 2, false);
    // The layer's journal loses the transform's group underneath the edit state.
    page_testing::journalOf(active()).abortGroup();
    // With its group gone from the journal, the edit cannot be closed as usual. End reports that
    // once, puts the layer back and still leaves the edit state, so that later commands are not
    // blocked.
    EndTransformActiveLayerCommand::perform();

    ASSERT_EQ(alerts->errors.size(), 1u);
    auto error = std::dynamic_pointer_cast<const KPXCommandError>(alerts->errors[0]);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), "$$$/EndTransformActiveLayerHandler/Failed=Could not draw");
    EXPECT_FALSE(state().editInProgress());
    EXPECT_EQ(pointsOf(active()), before);
    EXPECT_EQ(active().transform(), geom::Affinity<float>::identity());
    EXPECT_EQ(state().undoCount(), 0);
}

// viewAngle is the rotation of the view in radians. wantHorizontal means that x is mirrored in the
// drawing's own coordinates; otherwise y is.
struct FlipCase {
    const char* name;
    int direction;
    double viewAngle;
    bool wantHorizontal;
};

TEST_F(LayerTransformCommandsTest, FlipPicksTheMirrorSeenOnTheScreen) {
    // Direction 0 mirrors left to right as seen on the screen. After a quarter turn of the view
    // the screen's horizontal runs along the drawing's y, so 0 and 1 swap axes. At exactly 45
    // degrees they act as in the unrotated view. A direction such as 7 mirrors y whatever the
    // rotation, unlike 1, which follows the view.
    const FlipCase cases[] = {
        {"0 unrotated", 0, 0, true},           {"1 unrotated", 1, 0, false},
        {"0 quarter", 0, M_PI / 2, false},      {"1 quarter", 1, M_PI / 2, true},
        {"0 minus quarter", 0, -M_PI / 2, false}, {"0 at 45 degrees", 0, M_PI / 4, true},
        {"1 at 45 degrees", 1, M_PI / 4, false}, {"other direction", 7, 0, false},
        {"other direction quarter", 7, M_PI / 2, false},
    };
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(c.name);
        closePage();
        openPage();
        SetDrawingViewTransformCommand::performWithTransform(cg::AffineTransform::makeRotation(c.viewAngle));
        artwork::Layer& target = layer(1);
        // A triangle with its right angle at one corner of its box, so that the two mirrors give
        // different outlines.
        addFill(target, {{100, 10}, {300, 10}, {300, 110}});
        const geom::Box<float> before = boundsOf(target);
        const int undo = page_testing::journalOf(target).numBack(true);
        analytics->clear();

        FlipLayerCommand::performWithIndexFlipDirection(1, c.direction);

        // The mirror runs through the middle of the content's box, x 100 to 300 and y 10 to 110.
        // Horizontally x becomes 400 - x, so 100 turns into 300; vertically y becomes 120 - y, so
        // 10 turns into 110. The box itself must therefore stay the same.
        const Points want = c.wantHorizontal ? Points{{300, 10}, {100, 10}, {100, 110}}
                                             : Points{{100, 110}, {300, 110}, {300, 10}};
        EXPECT_EQ(pointsOf(target), want);
        EXPECT_EQ(boundsOf(target), before);
        EXPECT_EQ(page_testing::journalOf(target).numBack(true), undo + 1);
        EXPECT_FALSE(state().editInProgress());
        EXPECT_EQ(analytics->ids(), Ids{"FlipLayer"});
    }
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(LayerTransformCommandsTest, FlipRefusalsAndFailures) {
    addFill(layer(1), {{100, 10}, {300, 10}, {300, 110}});
    const Points before = pointsOf(layer(1));

    // A pending merge: nothing changes, and the action still counts.
    state().setEditMode(PageEditState::kEditModeMergePending);
    FlipLayerCommand::performWithIndexFlipDirection(1, 0);
    EXPECT_EQ(pointsOf(layer(1)), before);
    EXPECT_EQ(analytics->ids(), Ids{"FlipLayer"});
    state().setEditMode(PageEditState::kEditModeNone);

    analytics->clear();
    FlipLayerCommand::performWithIndexFlipDirection(9, 0);
    ASSERT_EQ(alerts->errors.size(), 1u);
    const std::string text = alerts->errors[0]->localizedDescription();
    EXPECT_NE(text.find("Could not flip the layer."), std::string::npos) << text;
    EXPECT_NE(text.find("layer index out of range"), std::string::npos) << text;
    // An index out of range is reported and not recorded, the reverse of the refusal above.
    EXPECT_TRUE(analytics->ids().empty());
    EXPECT_FALSE(state().editInProgress());
}

TEST_F(LayerTransformCommandsTest, ViewTransformCommands) {
    BeginDrawingViewTransformCommand::perform();
    EXPECT_TRUE(state().viewBeingTransformed());
    const cg::AffineTransform t{2, 0, 0, 2, 10, -5};
    SetDrawingViewTransformCommand::performWithTransform(t);
    EXPECT_EQ(state().viewTransform(), t);
    EndDrawingViewTransformCommand::perform();
    EXPECT_FALSE(state().viewBeingTransformed());

    // With no page open the three commands have nothing to act on. There is nothing to compare
    // afterwards: the test passes if they return normally.
    closePage();
    BeginDrawingViewTransformCommand::perform();
    SetDrawingViewTransformCommand::performWithTransform(cg::AffineTransform::identity());
    EndDrawingViewTransformCommand::perform();
}

}  // namespace
