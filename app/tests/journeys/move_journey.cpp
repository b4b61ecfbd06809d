// The move tool: a stroke, then the layer dragged along with the move tool chosen from the toolbar's
// hand button. The stroke follows the drag; undo takes back first the move and then the stroke, each
// in one step, and nothing is left to take back after them.

#include <gtest/gtest.h>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"

namespace journeys {
namespace {

using namespace screens;

// The hand button near the toolbar's foot, and the move button that pops out beside it when the hand
// is tapped while its tool is chosen.
constexpr cg::Point kPan{35, 640};
constexpr cg::Point kPoppedOutMove{97, 640};

constexpr double kStrokeY = 200, kMovedBy = 150;
const cg::Rect kStroke{300, kStrokeY - 8, 350, 16};
const cg::Rect kMovedStroke{300, kStrokeY + kMovedBy - 8, 350, 16};

RegisteredScript moveAndUndo("move-and-undo", [](JourneyDriver& d) {
    openTheFirstPage(d);
    d.penStroke(penLine({300, kStrokeY}, {650, kStrokeY}, 0.5), 0, "a stroke");
    waitForThePenToConnect(d);
    d.check(inkIn(d.screen(), kStroke) > 500, "the stroke shows");

    d.click(kPan, "choose the hand");
    d.click(kPan, "tap the hand again");
    d.click(kPoppedOutMove, "choose the move tool");
    d.mouseDrag(line({600, 450}, {600, 450 + kMovedBy}, 40), "drag the layer down");
    auto shown = d.screen();
    d.check(inkIn(shown, kMovedStroke) > 500, "the stroke follows the drag");
    d.check(inkIn(shown, kStroke) == 0, "and left its place");

    d.click(kUndo, "undo");
    shown = d.screen();
    d.check(inkIn(shown, kStroke) > 500 && inkIn(shown, kMovedStroke) == 0, "the first undo takes back the move");
    const auto undoable = d.screen();
    d.click(kUndo, "undo");
    const auto cleared = d.screen();
    d.check(inkIn(cleared, kPaper) == 0, "the second undo takes back the stroke");
    // Nothing is left to take back: the undo button greys out (an empty step would keep it lit).
    const cg::Rect undoButton{10, 272, 50, 46};
    d.check(differingPixels(undoable, cleared, undoButton) > 100, "the undo button greys out after the two steps");
});

class MoveJourney : public JourneyTest {};

TEST_F(MoveJourney, AStrokeAndOneMoveAreTwoUndoSteps) { EXPECT_EQ(runApp("move-and-undo", home()).exitCode, 0); }

}  // namespace
}  // namespace journeys
