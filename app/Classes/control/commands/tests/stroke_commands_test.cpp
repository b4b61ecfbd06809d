/*
 * Drives the begin, continue, end and cancel stroke commands as touch input would and checks the
 * layer's figures, the undo count, the edit state and the alerts. A begun stroke opens an edit on
 * the active layer, samples extend it, and an end commits it as one undo step or a cancel takes it
 * out. An asynchronous end can leave the commit waiting for the next display refresh, so many
 * tests look at the state both before and after settle(). The stroke session and the delayed
 * blocks are shared by the process, and SetUp clears what an earlier test left in them.
 */
#include "app/Classes/control/commands/stroke_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/delayed_perform.h"
#include "app/Classes/control/commands/sketching_operations.h"
#include "app/Classes/control/commands/stroke_session.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "app/Classes/control/commands/tests/command_fixture.h"
#include "app/Classes/control/commands/undo_redo_commands.h"
#include "framework/Classes/model/kpx_command_error.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"

namespace {

using page_testing::addFigure;

// Adds stroke drawing and display stepping to the command fixture, whose page, layers, app data
// and alerts the tests read directly.
class StrokeCommandsTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // A commit left waiting by an earlier test must not reach this one.
        settle();
        // The session outlives a test, so samples cached by an unfinished stroke would otherwise
        // be there when the next one begins.
        StrokeSession::shared().strokeCache.reset();
    }

    // Lets the display refresh and whatever it released run.
    void settle() {
        // Both calls are needed: the frame makes the display link fire, and running until idle
        // then carries out what that released.
        host.step(host::HeadlessHost::kFrame);
        host.runUntilIdle();
    }
    void setExtendsToFinalPoint(bool value) {
        // With this on, an asynchronous end waits for the refresh; with it off, the same end
        // commits at once.
        appData().settings()->setBoolForKey(value, "prefStrokeExtendsToFinalPoint");
    }
    // A brush stroke along y = 100 from x = from to x = from + 150 on the active layer.
    void drawStroke(float from = 100, bool async = false, const std::string& tool = kBrush1) {
        BeginStrokeCommand::performWithPointPressureToolAndInputScale({from, 100}, 0.5f, tool, 1);
        // The five moves land 30 apart, so from 100 they go to 130, 160, 190, 220 and 250. The end
        // then repeats the last point.
        for (int i = 1; i <= 5; ++i) ContinueStrokeCommand::performWithPointPressure({from + 30.0 * i, 100}, 0.5f);
        EndStrokeCommand::performWithPointInputScaleAsync({from + 150, 100}, 1, async);
    }
    int children(artwork::Layer& l) { return static_cast<int>(l.numChildren()); }
    artwork::Layer& active() { return *state().activeLayer(); }
    // Gives null both for an empty layer and for a last child that is no figure. The layer owns
    // the result, so don't keep it past a change to the layer.
    const graphics::FigureGraphic* lastFigure(artwork::Layer& l) {
        if (l.numChildren() == 0) return nullptr;
        return dynamic_cast<const graphics::FigureGraphic*>(l.getLastChild());
    }
};

TEST_F(StrokeCommandsTest, ABrushStrokeBecomesOneUndoStep) {
    // The rest of the test looks at layer 2 by number, so it first makes sure that is where
    // strokes go.
    ASSERT_EQ(&active(), &layer(2));
    drawStroke();
    EXPECT_EQ(children(layer(2)), 1);
    EXPECT_EQ(state().undoCount(), 1);
    EXPECT_FALSE(state().editInProgress());
    EXPECT_FALSE(state().isStroking());
    const auto* figure = lastFigure(layer(2));
    ASSERT_NE(figure, nullptr);
    EXPECT_FALSE(figure->figure().paint().eraser);
    const auto box = figure->invalidationBounds();
    // The path runs from x = 100 to 250, so bounds past 101 and 249 show that both ends were
    // drawn.
    EXPECT_LT(box.x0, 101);
    EXPECT_GT(box.x1, 249);
    EXPECT_EQ(appData().brushStrokeCounter(), 1);
    EXPECT_TRUE(alerts->errors.empty());
}

// Each case sets up a state in which a stroke may not begin. Begin and the continue after it must
// then do nothing and raise no error.
TEST_F(StrokeCommandsTest, BeginRefusals) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
    } cases[] = {
        {"no page", [&] { closePage(); }},
        {"hidden active layer", [&] { active().setVisible(false); }},
        {"photo layer active", [&] { state().makeLayerActive(state().imageLayer()); }},
        {"a pending merge", [&] { state().setEditMode(PageEditState::kEditModeMergePending); }},
    };
    for (const auto& c : cases) {
        openPage();
        // Gives one layer a figure, so the comparison also covers content that was there before
        // the refused stroke.
        addFigure(layer(1));
        c.arrange();
        // The values are read after arrange(), which may itself change the state or close the
        // page. The checks compare with them and not with fixed numbers.
        std::vector<int> before;
        int undo = 0;
        bool stroking = false;
        if (page) {
            stroking = state().isStroking();
            for (int i = 0; i < 3; ++i) before.push_back(children(layer(i)));
            undo = state().undoCount();
        }
        // The counter belongs to the app data, so it can be compared even in the case with no
        // page.
        const int counter = appData().brushStrokeCounter();
        BeginStrokeCommand::performWithPointPressureToolAndInputScale({10, 10}, 1, kBrush1, 1);
        ContinueStrokeCommand::performWithPointPressure({40, 10}, 1);
        if (page) {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(children(layer(i)), before[i]) << c.name << " layer " << i;
            EXPECT_EQ(state().undoCount(), undo) << c.name;
            EXPECT_EQ(state().isStroking(), stroking) << c.name;
        }
        EXPECT_EQ(appData().brushStrokeCounter(), counter) << c.name;
        EXPECT_TRUE(alerts->errors.empty()) << c.name;
        settle();
        if (page) {
            // The waiting stroke still commits as itself, once.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(children(layer(i)), before[i]) << c.name << " layer " << i;
        }
        closePage();
    }
}

TEST_F(StrokeCommandsTest, ATouchToolFailsWithTheBeginMessage) {
    // The pan tool neither draws nor erases, so begin fails with an error here instead of refusing
    // silently.
    BeginStrokeCommand::performWithPointPressureToolAndInputScale({10, 10}, 1, kPan, 1);
    ASSERT_EQ(alerts->errors.size(), 1u);
    const auto& error = alerts->errors[0];
    EXPECT_EQ(error->domain(), "Command");
    EXPECT_EQ(error->code(), 1);
    // Finding the text at position 0 makes this a prefix test. The localized text starts with the
    // words after the equals sign, while message() below keeps the key in front of them.
    EXPECT_EQ(error->localizedDescription().rfind("Could not draw", 0), 0u) << error->localizedDescription();
    auto commandError = std::dynamic_pointer_cast<const KPXCommandError>(error);
    ASSERT_NE(commandError, nullptr);
    EXPECT_EQ(commandError->message(), "$$$/BeginStrokeHandler/Failed=Could not draw");
    // The command's error wraps the cause, so the alert speaks for the command while the reason
    // stays available underneath.
    ASSERT_NE(error->underlyingError(), nullptr);
    EXPECT_EQ(error->underlyingError()->domain(), "SketchError");
    EXPECT_EQ(error->underlyingError()->code(), -1);
    EXPECT_EQ(error->underlyingError()->localizedDescription(), "brush or eraser must be selected");
    EXPECT_FALSE(state().editInProgress());
    EXPECT_FALSE(state().isStroking());
    EXPECT_EQ(children(active()), 0);
    // The page stays drawable.
    drawStroke();
    EXPECT_EQ(state().undoCount(), 1);
}

// End and cancel both have to close the journal's group. With the group already gone they fail,
// but must still leave the page with no open edit.
TEST_F(StrokeCommandsTest, AJournalFailureIsShownWithTheCommandsTextAndEndsTheStroke) {
    struct Case {
        std::string name;
        std::function<void()> finish;
        std::string message;
    } cases[] = {
        {"end", [] { EndStrokeCommand::performWithPointAndInputScale({100, 100}, 1); },
         "$$$/EndStrokeHandler/Failed=Could not draw"},
        {"cancel", [] { CancelStrokeCommand::perform(); }, "$$$/CancelStrokeHandler/Failed=Could not draw"},
    };
    for (const auto& c : cases) {
        alerts->errors.clear();
        BeginStrokeCommand::performWithPointPressureToolAndInputScale({10, 100}, 1, kBrush1, 1);
        ContinueStrokeCommand::performWithPointPressure({100, 100}, 1);
        // The layer's journal loses the stroke's group underneath the edit state.
        page_testing::journalOf(active()).abortGroup();
        c.finish();
        ASSERT_EQ(alerts->errors.size(), 1u) << c.name;
        const auto& error = alerts->errors[0];
        EXPECT_EQ(error->domain(), "Command") << c.name;
        EXPECT_EQ(error->code(), 1) << c.name;
        auto commandError = std::dynamic_pointer_cast<const KPXCommandError>(error);
        ASSERT_NE(commandError, nullptr) << c.name;
        EXPECT_EQ(commandError->message(), c.message);
        ASSERT_NE(error->underlyingError(), nullptr) << c.name;
        EXPECT_EQ(error->underlyingError()->domain(), "SketchError") << c.name;
        // If the edit stayed open after the failure, the stroke drawn next could not start
        // cleanly.
        EXPECT_FALSE(state().editInProgress()) << c.name;
        EXPECT_FALSE(state().isStroking()) << c.name;
        EXPECT_EQ(state().undoCount(), 0) << c.name;
        // The next stroke draws.
        drawStroke();
        EXPECT_EQ(state().undoCount(), 1) << c.name;
        // Brings the undo count back to 0, which the next case expects after its own failure.
        UndoDrawingCommand::perform();
    }
}

TEST_F(StrokeCommandsTest, Mappings) {
    auto& settings = *appData().activeBrushSettings();
    // 10 acts as a percentage of the brush size: size 8 at pressure 0 gives 0.8.
    appData().setMinVelocityWidth(10);
    // The results fit the largest of size times pressure, a tenth of the size, and 0.5. Size 60 at
    // 0.5 gives 30, while size 1 at 0 would give 0.1 and is raised to 0.5.
    struct WidthCase {
        float size, pressure, width;
    } widths[] = {{8, 0, 0.8f}, {1, 0, 0.5f}, {8, 1, 8}, {60, 0.5f, 30}, {0.5f, 0.1f, 0.5f}};
    for (const auto& c : widths) {
        // mapPressureToWidth takes only the pressure and reads the size from the active settings,
        // so the size has to be set first.
        settings.setBrushSize(c.size);
        EXPECT_FLOAT_EQ(BeginStrokeCommand::mapPressureToWidth(c.pressure), c.width) << c.size << " " << c.pressure;
    }
    // The scale is raised where needed to keep the nib at least 0.5 thick: 0.5 / 0.4 = 1.25 and
    // 0.5 / 10 = 0.05. At width 10, a scale of 0.1 gives 1 and stays.
    struct YCase {
        float y, width, result;
    } ys[] = {{1, 0.4f, 1.25f}, {1, 1, 1}, {0.1f, 10, 0.1f}, {0.01f, 10, 0.05f}};
    for (const auto& c : ys) EXPECT_FLOAT_EQ(BeginStrokeCommand::mapYScale(c.y, c.width), c.result) << c.y;
    // 0.5 and 0.99 both give 4, so the mapping goes in steps and not along a line; of these rows
    // only a full 1 reaches 0.5.
    struct FidelityCase {
        float fidelity, result;
    } fidelities[] = {{0, 8}, {1, 0.5f}, {0.5f, 4}, {0.99f, 4}};
    for (const auto& c : fidelities) {
        settings.setFidelity(c.fidelity);
        EXPECT_EQ(BeginStrokeCommand::mapBrushFidelity(), c.result) << c.fidelity;
    }
    // The taper isn't proportional to the length. Size 60 at full length gives ten times the size,
    // but size 8 at half length gives 73.21, not 40.
    struct TaperCase {
        float size, length, taper;
    } tapers[] = {{8, 0, 0}, {60, 1, 600}, {8, 0.5f, 73.21f}};
    for (const auto& c : tapers) {
        settings.setBrushSize(c.size);
        settings.setTaperLength(c.length);
        // The expected 73.21 is rounded to two decimals, hence the tolerance.
        EXPECT_NEAR(BeginStrokeCommand::mapTaper(), c.taper, 0.01) << c.size << " " << c.length;
    }
    EXPECT_EQ(BeginStrokeCommand::mapBrushSmoothness(), 1e-6f);
}

TEST_F(StrokeCommandsTest, TheBuilderGetsTheEraserWidthAndTheViewedAngle) {
    auto& builder = StrokeSession::shared().builder();
    // Sizes below 0.1, zero and negative ones included, are raised to 0.1; larger ones pass
    // unchanged.
    struct EraserCase {
        float size, width;
    } erasers[] = {{0, 0.1f}, {0.1f, 0.1f}, {-5, 0.1f}, {50, 50}};
    for (const auto& c : erasers) {
        appData().setEraserSize(c.size);
        EXPECT_FLOAT_EQ(eraserSampleWidth(), c.width) << c.size;
    }
    appData().setEraserSize(0);
    BeginStrokeCommand::performWithPointPressureToolAndInputScale({10, 10}, 1, kEraser, 1);
    EXPECT_EQ(builder.type(), 2);
    // The builder raises the 0.1 it was given to its own least width.
    EXPECT_FLOAT_EQ(builder.paint().width, operators::StrokeBuilder::kMinWidth);
    // An erasing stroke doesn't count as stroking, though its builder is running; the brush stroke
    // below does.
    EXPECT_FALSE(state().isStroking());
    // Ends the eraser's edit, so the brush stroke that follows starts from a clean state.
    CancelStrokeCommand::perform();

    appData().activeBrushSettings()->setBrushAngle(30);
    appData().activeBrushSettings()->setBrushYScale(0.4f);
    // Size 8 at pressure 1 gives width 8, whose least scale is 0.5 / 8 = 0.0625, so the 0.4 set
    // above reaches the nib unchanged.
    appData().activeBrushSettings()->setBrushSize(8);
    // This matrix turns the view by 90 degrees, which with the brush angle of 30 makes the 120
    // expected below.
    state().setViewTransform(cg::AffineTransform{0, 1, -1, 0, 0, 0});
    BeginStrokeCommand::performWithPointPressureToolAndInputScale({10, 10}, 1, kBrush1, 1);
    EXPECT_EQ(builder.type(), 1);
    EXPECT_TRUE(state().isStroking());
    // The nib is squeezed to 0.4 and turned by the brush angle plus the view's quarter turn.
    EXPECT_EQ(builder.paint().brush->shape(), shapes::Paint::Brush({1, 0.4f}, 120).shape());
    // Makes sure the two angles give different shapes; otherwise the check above would pass even
    // if the view's turn were ignored.
    EXPECT_FALSE(builder.paint().brush->shape() == shapes::Paint::Brush({1, 0.4f}, 30).shape());
    CancelStrokeCommand::perform();
    EXPECT_FALSE(state().isStroking());
    EXPECT_EQ(children(active()), 0);
    EXPECT_EQ(state().undoCount(), 0);
    EXPECT_TRUE(alerts->errors.empty());
}

// The commit is put off only when the end is asynchronous and the stroke extends to its final
// point. Either one alone commits at once, and after the refresh all three cases look the same.
TEST_F(StrokeCommandsTest, StrokeLife) {
    struct Case {
        std::string name;
        bool async;
        bool extends;
        bool deferred;
    } cases[] = {
        {"async, extends", true, true, true},
        {"async, ends at last sample", true, false, false},
        {"not async, extends", false, true, false},
    };
    for (const auto& c : cases) {
        openPage();
        setExtendsToFinalPoint(c.extends);
        drawStroke(100, c.async);
        // Read before settle(), the only moment at which a deferred commit can be told from an
        // immediate one.
        EXPECT_EQ(state().editInProgress(), c.deferred) << c.name;
        EXPECT_EQ(state().undoCount(), c.deferred ? 0 : 1) << c.name;
        EXPECT_EQ(state().isStroking(), c.deferred) << c.name;
        settle();
        EXPECT_FALSE(state().editInProgress()) << c.name;
        EXPECT_FALSE(state().isStroking()) << c.name;
        EXPECT_EQ(state().undoCount(), 1) << c.name;
        EXPECT_EQ(children(active()), 1) << c.name;
        closePage();
    }
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(StrokeCommandsTest, ACancelBeforeTheDeferredCommitRemovesTheStroke) {
    addFigure(active());
    drawStroke(100, true);
    // The waiting stroke is already a child of the layer, beside the figure added first, though it
    // has no undo step yet.
    EXPECT_EQ(children(active()), 2);
    CancelStrokeCommand::perform();
    EXPECT_EQ(children(active()), 1);
    EXPECT_FALSE(state().editInProgress());
    EXPECT_FALSE(state().isStroking());
    // The block scheduled by the end still runs at this refresh and must find nothing left to
    // commit.
    settle();
    EXPECT_EQ(children(active()), 1);
    EXPECT_EQ(state().undoCount(), 0);
    EXPECT_TRUE(alerts->errors.empty());
}

// The block from the first end is still scheduled when the second stroke begins, so it has to
// recognise that its own stroke is gone rather than commit whatever edit is open.
TEST_F(StrokeCommandsTest, ADeferredCommitLeavesALaterStrokeAlone) {
    drawStroke(100, true);
    CancelStrokeCommand::perform();
    // A new stroke begins before the refresh: the old commit must not end it.
    BeginStrokeCommand::performWithPointPressureToolAndInputScale({10, 300}, 0.5f, kBrush1, 1);
    ContinueStrokeCommand::performWithPointPressure({60, 300}, 0.5f);
    settle();
    EXPECT_TRUE(state().editInProgress());
    EXPECT_TRUE(state().isStroking());
    EXPECT_EQ(state().undoCount(), 0);
    ContinueStrokeCommand::performWithPointPressure({120, 300}, 0.5f);
    EndStrokeCommand::performWithPointAndInputScale({120, 300}, 1);
    EXPECT_EQ(state().undoCount(), 1);
    EXPECT_EQ(children(active()), 1);
    // The second stroke runs to x = 120, so the samples that came after the refresh are in the
    // figure too.
    EXPECT_GT(lastFigure(active())->invalidationBounds().x1, 119);
}

TEST_F(StrokeCommandsTest, AStrokeBegunBeforeTheLastOnesCommitIsKeptAfterIt) {
    // The dot gets no continue call, so the second round checks that a stroke of a begin and an
    // end alone also waits its turn.
    for (const bool dot : {false, true}) {
        SCOPED_TRACE(dot ? "a dot" : "a stroke");
        openPage();
        drawStroke(100, true);
        ASSERT_TRUE(state().editInProgress()) << "the first waits for the refresh";
        if (dot) {
            BeginStrokeCommand::performWithPointPressureToolAndInputScale({50, 300}, 0.5f, kBrush1, 1);
            EndStrokeCommand::performWithPointInputScaleAsync({50, 300}, 1, true);
        } else {
            drawStroke(50, true);
        }
        // The first was committed for the second to begin; the second now waits in its turn.
        EXPECT_EQ(state().undoCount(), 1);
        EXPECT_TRUE(state().isStroking());
        settle();
        EXPECT_FALSE(state().editInProgress());
        EXPECT_FALSE(state().isStroking());
        EXPECT_EQ(state().undoCount(), 2);
        ASSERT_EQ(children(active()), 2);
        const auto* first = dynamic_cast<const graphics::FigureGraphic*>(active().getFirstChild());
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(first->invalidationBounds().y0, 100, 10);
        // The first stroke starts at x = 100 and the second at 50, so the left edges tell them
        // apart even in the round where both lie on y = 100.
        EXPECT_GT(first->invalidationBounds().x0, 90) << "the first stroke stays first";
        EXPECT_NEAR(lastFigure(active())->invalidationBounds().y0, dot ? 300 : 100, 10);
        EXPECT_LT(lastFigure(active())->invalidationBounds().x0, 60);
        closePage();
    }
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(StrokeCommandsTest, ADeferredCommitAfterThePageClosedDoesNothing) {
    drawStroke(100, true);
    // Holds on to the page, so its undo count can still be read after the fixture lets go of it.
    auto closed = page;
    closePage();
    settle();
    EXPECT_TRUE(alerts->errors.empty());
    // The page left behind still has its edit open; nothing was committed into it behind its back.
    EXPECT_EQ(closed->editState()->undoCount(), 0);
}

// The end must close the edit even when there is nothing to record; an empty step would make an
// undo that changes nothing.
TEST_F(StrokeCommandsTest, ACommitThatProducesNothingAddsNoUndoStep) {
    // An eraser stroke over an empty layer changes no figure.
    BeginStrokeCommand::performWithPointPressureToolAndInputScale({10, 10}, 1, kEraser, 1);
    ContinueStrokeCommand::performWithPointPressure({80, 10}, 1);
    EndStrokeCommand::performWithPointAndInputScale({80, 10}, 1);
    EXPECT_FALSE(state().editInProgress());
    EXPECT_EQ(state().undoCount(), 0);
    EXPECT_EQ(children(active()), 0);
    EXPECT_TRUE(alerts->errors.empty());
}

// With no movement between begin and end there is no line to draw, yet the tap must leave a figure
// that covers its point.
TEST_F(StrokeCommandsTest, ATapCommitsADot) {
    BeginStrokeCommand::performWithPointPressureToolAndInputScale({200, 200}, 1, kBrush1, 1);
    EndStrokeCommand::performWithPointAndInputScale({200, 200}, 1);
    EXPECT_EQ(state().undoCount(), 1);
    ASSERT_EQ(children(active()), 1);
    const auto box = lastFigure(active())->invalidationBounds();
    EXPECT_LE(box.x0, 200);
    EXPECT_GE(box.x1, 200);
}

TEST_F(StrokeCommandsTest, AnEraserStrokeContinuedWithABrushIsReplayedAsABrushStroke) {
    addFigure(active());
    BeginStrokeCommand::performWithPointPressureToolAndInputScale({100, 100}, 0.5f, kEraser, 2.5f);
    ContinueStrokeCommand::performWithPointPressureTool({150, 100}, 0.5f, kEraser);
    // The change from eraser to brush comes in the middle of the stroke. The samples taken so far
    // are drawn again with the brush, so the whole path becomes one figure.
    ContinueStrokeCommand::performWithPointPressureTool({200, 100}, 0.5f, kBrush2);
    ContinueStrokeCommand::performWithPointPressureTool({250, 100}, 0.5f, kBrush2);
    EXPECT_EQ(StrokeSession::shared().builder().type(), 1);
    // The scale given at the beginning survives the replay, as the continue calls carry none of
    // their own.
    EXPECT_EQ(StrokeSession::shared().beginningScale, 2.5f);
    EXPECT_TRUE(state().isStroking());
    EndStrokeCommand::performWithPointAndInputScale({250, 100}, 2.5f);
    // The cached samples are dropped with the end, so they can't be replayed into a later stroke.
    EXPECT_FALSE(StrokeSession::shared().strokeCache.has_value());
    ASSERT_EQ(children(active()), 2);
    EXPECT_EQ(state().undoCount(), 1);
    const auto* stroke = lastFigure(active());
    EXPECT_FALSE(stroke->figure().paint().eraser);
    const auto box = stroke->invalidationBounds();
    // The left edge comes from the point at x = 100, which was sent with the eraser, so the early
    // samples were kept.
    EXPECT_LT(box.x0, 101);
    EXPECT_GT(box.x1, 249);
    // The earlier figure was not erased.
    const auto* first = dynamic_cast<const graphics::FigureGraphic*>(active().getFirstChild());
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->invalidationBounds().x1, 10);
}

TEST_F(StrokeCommandsTest, CancelLeavesOtherEditsAndOtherPagesAlone) {
    addFigure(active());
    // A fill's edit is open, not a stroke's: its figure stays and its edit stays open.
    ASSERT_EQ(state().beginEditingCanUndo(&active(), true), nullptr);
    addFigure(active());
    // Cancel has to check whose edit is open: ending any open edit would throw away the fill's
    // figure.
    CancelStrokeCommand::perform();
    EXPECT_EQ(children(active()), 2);
    EXPECT_TRUE(state().editInProgress());
    ASSERT_EQ(state().endEditing(), nullptr);

    BeginStrokeCommand::performWithPointPressureToolAndInputScale({10, 10}, 1, kBrush1, 1);
    // This page is built from the same resources but is another object, so the stroke must be
    // matched to the page itself, not to its contents.
    SketchingOperations::cancelStrokeForPage(PageInstance::initWithResources(page->resources()));
    EXPECT_TRUE(state().editInProgress());
    // Two figures from before and the stroke just begun, which the cancel for the right page then
    // removes.
    EXPECT_EQ(children(active()), 3);
    SketchingOperations::cancelStrokeForPage(page);
    EXPECT_FALSE(state().editInProgress());
    EXPECT_FALSE(state().isStroking());
    EXPECT_EQ(children(active()), 2);
    // The one step is the edit closed above; the cancelled stroke adds none.
    EXPECT_EQ(state().undoCount(), 1);
}

TEST_F(StrokeCommandsTest, DelayedPerformRunsBlocksAfterTheNextRefreshOnly) {
    settle();
    auto delayed = DelayedPerform::instance();
    // The display link runs only while blocks are waiting, so it is paused before the first is
    // scheduled and again after the last has run.
    EXPECT_TRUE(delayed->displayLink()->isPaused());
    std::vector<int> ran;
    delayed->scheduleBlock([&] { ran.push_back(1); });
    delayed->scheduleBlock([&] { ran.push_back(2); });
    EXPECT_FALSE(delayed->displayLink()->isPaused());
    // Idle work without a new frame must not release the blocks; only the frame inside settle()
    // does.
    host.runUntilIdle();
    EXPECT_TRUE(ran.empty());
    settle();
    // Only the number of blocks run is checked, so the test makes no promise about their order.
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_TRUE(delayed->displayLink()->isPaused());
    EXPECT_EQ(delayed->pendingCount(), 0u);
}

}  // namespace
