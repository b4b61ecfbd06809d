// Quick handwriting with the mouse, through the desktop host and the application's own start-up: a stroke
// or a dot that follows the last stroke before that stroke's commit has had its display refresh is kept,
// after it, with all of its samples.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Classes/tests/desktop_app_fixture.h"

namespace {

class DesktopQuickStrokesTest : public DesktopAppTest {
protected:
    // Whether the box lies along the window row, in drawing coordinates.
    bool isOnRow(const geom::Box<float>& box, double windowY) const {
        const double y = toDrawing({450, windowY}).y;
        return box.y0 - 30 <= y && y <= box.y1 + 30;
    }
};

TEST_F(DesktopQuickStrokesTest, EveryStrokeIsKeptInOrderHoweverQuicklyItFollows) {
    struct Case {
        int turns;  // main-loop turns between the first stroke's release and the second's press
        bool dot;   // the second is a click
    } cases[] = {{0, false}, {1, false}, {2, false}, {0, true}, {1, true}, {2, true}};
    openFirstPage();
    double row = 150;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.turns) + (c.dot ? " turns, then a dot" : " turns, then a stroke"));
        const std::size_t before = figures().size();
        const int undo = state().undoCount();
        mouseStroke({300, row}, {600, row});
        for (int i = 0; i < c.turns; ++i) turn();
        const double next = row + 40;
        if (c.dot) {
            mouse(host::MouseAction::Press, {450, next});
            mouse(host::MouseAction::Release, {450, next});
        } else {
            mouseStroke({300, next}, {600, next});
        }
        settle();
        const auto boxes = figures();
        ASSERT_EQ(boxes.size(), before + 2);
        EXPECT_EQ(state().undoCount(), undo + 2);
        EXPECT_FALSE(state().editInProgress());
        EXPECT_FALSE(state().isStroking());
        EXPECT_TRUE(isOnRow(boxes[before], row)) << "the first stroke stays first";
        EXPECT_TRUE(isOnRow(boxes[before + 1], next));
        // Every sample of the second is in it: it reaches from its press to its release.
        const double width = boxes[before + 1].x1 - boxes[before + 1].x0;
        const double drawn = toDrawing({600, next}).x - toDrawing({300, next}).x;
        if (!c.dot) {
            EXPECT_GT(width, std::abs(drawn) * 0.95);
        }
        row += 90;
    }
}

}  // namespace
