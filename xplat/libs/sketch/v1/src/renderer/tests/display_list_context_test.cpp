/*
 * Checks that recorded drawing calls replay in order with their data, and that a clipping filter
 * drops draws whose boxes miss its clip. Calls go into a DisplayListContext, and play() sends them
 * on to a RecordingContext, either directly or through a ClippingBoxFilterContext. The expected
 * strings therefore depend on that helper's text format. Boxes are written x0, x1, y0, y1, while
 * square() takes x0, y0, x1, y1.
 */
#include "xplat/libs/sketch/v1/src/renderer/display_list_context.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/graphics/context.h"
#include "xplat/libs/sketch/v1/src/renderer/filter_context.h"
#include "xplat/libs/sketch/v1/src/renderer/tests/recording_context.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"

namespace renderer {
namespace {

using testing::RecordingContext;
using testing::square;
using Strings = std::vector<std::string>;

// A provider with a size and no pixels, enough for recording and filtering.
class SizedProvider : public shapes::ImageProvider {
public:
    SizedProvider(float w, float h) : w_(w), h_(h) {}
    void visit(Visitor&) override {}
    float width() const override { return w_; }
    float height() const override { return h_; }
    std::string path() const override { return "sized"; }

private:
    float w_, h_;
};

TEST(DisplayListContextTest, EmptyListReplaysNothing) {
    DisplayListContext list;
    RecordingContext target;
    list.play(target);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(target.calls.empty());
}

TEST(DisplayListContextTest, ReplaysCallsInOrderWithTheirData) {
    DisplayListContext list;
    list.pushMatrix(geom::Affinity<float>::translation(5, 6));
    list.draw(square(0, 0, 10, 10));
    list.beginLayer(0.5f);
    list.draw(shapes::Image(new SizedProvider(4, 3)), geom::Affinity<float>::scaling(2, 2), 0.25f);
    list.endLayer();
    list.popMatrix();
    // In call order the codes are push 0, figure 4, begin 2, image 5, end 3 and pop 1, so
    // renumbering them breaks this check even if replay still works.
    EXPECT_EQ(list.recording().codes, (std::vector<std::int32_t>{0, 4, 2, 5, 3, 1}));

    RecordingContext target;
    list.play(target);
    const Strings expected{"push [1 0 0 1 5 6]", "figure 0 10 0 10", "begin 0.5", "image set [2 0 0 2 0 0] 0.25",
                           "end", "pop"};
    EXPECT_EQ(target.calls, expected);

    // A second replay issues the same calls again.
    list.play(target);
    // The target keeps its first six lines, so the second replay fills entries 6 to 11. ASSERT
    // leaves the test on a wrong count, before the iterators below could run past the end.
    ASSERT_EQ(target.calls.size(), 12u);
    EXPECT_EQ(Strings(target.calls.begin() + 6, target.calls.end()), expected);
}

TEST(DisplayListContextTest, RectanglesAreRecordedAsFigures) {
    DisplayListContext list;
    list.fillRect(1, 2, 3, 4, {0.0, 1.0, 0.0, 1.0});
    list.strokeRect(0, 0, 10, 10, 2, {0.0, 0.0, 1.0, 1.0});
    EXPECT_EQ(list.recording().codes, (std::vector<std::int32_t>{4, 4}));
    const shapes::Figure& fill = list.recording().figures[0];
    EXPECT_TRUE(fill.paint().fill);
    EXPECT_EQ(fill.paint().color, (geom::Vector<4, float>{0.0, 1.0, 0.0, 1.0}));
    ASSERT_EQ(fill.path().size(), 1u);
    EXPECT_EQ(fill.path()[0].points.size(), 5u);
    // The arguments are a corner and a size: x runs from 1 to 1 + 3, y from 2 to 2 + 4.
    EXPECT_EQ(fill.tightBounds(), geom::Box<float>(1, 4, 2, 6));
    const shapes::Figure& stroke = list.recording().figures[1];
    EXPECT_FALSE(stroke.paint().fill);
    EXPECT_EQ(stroke.paint().width, 2.0f);
    // Half the stroke width lies outside the outline, so a width of 2 grows 0..10 to -1..11 on
    // both axes.
    EXPECT_EQ(stroke.tightBounds(), geom::Box<float>(-1, 11, -1, 11));
}

TEST(DisplayListContextTest, CopiesShareTheRecordingAndFiguresShareTheirRecords) {
    DisplayListContext list;
    DisplayListContext copy = list;
    shapes::Figure figure = square(0, 0, 1, 1);
    list.draw(figure);
    // The copy was made while the list was empty, so it can show this draw only by sharing the
    // recording.
    EXPECT_EQ(copy.recording().codes.size(), 1u);
    EXPECT_TRUE(list.recording().figures[0].sharesRecordWith(figure));
}

// Tile threads replay one recording at once while the main thread keeps the figures it drew.
TEST(DisplayListContextTest, ReplaysFromSeveralThreadsAtOnce) {
    DisplayListContext list;
    std::vector<shapes::Figure> kept;
    for (int i = 0; i < 200; ++i) {
        kept.push_back(square(float(i), 0, float(i) + 1, 1));
        list.draw(kept.back());
    }
    // Sized before the threads start. Each thread writes only its own element and the main thread
    // reads them after join(), so no lock is needed.
    std::vector<int> drawn(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            RecordingContext target;
            // Clip t covers x from 50t to 50t + 9. For t = 1 that is 50..59, met by squares 49 to
            // 59, which makes 11; for t = 0 only squares 0 to 9 exist, which makes 10.
            ClippingBoxFilterContext filter(target, geom::Box<float>(float(t * 50), float(t * 50 + 9), 0, 1));
            list.play(filter);
            drawn[t] = int(target.calls.size());
        });
    }
    for (auto& th : threads) th.join();
    // Squares inside the clip and those touching its edges; the first clip has no left neighbour.
    for (int t = 0; t < 4; ++t) EXPECT_EQ(drawn[t], t == 0 ? 10 : 11) << t;
}

struct ClipCase {
    const char* name;
    geom::Box<float> figure;
    bool forwarded;
};

TEST(ClippingBoxFilterContextTest, FiguresAreTestedAgainstTheClipBox) {
    // A shared edge or corner is enough to forward a figure, and a gap of 0.001 is enough to drop
    // it: the test has no margin.
    const ClipCase cases[] = {
        {"inside", {2, 3, 2, 3}, true},
        {"overlapping", {-5, 1, -5, 1}, true},
        {"touching the right edge", {10, 20, 0, 10}, true},
        {"touching a corner", {10, 20, 10, 20}, true},
        {"0.001 to the right", {10.001f, 20, 0, 10}, false},
        {"0.001 above", {0, 10, 10.001f, 20}, false},
        {"far below", {0, 10, -100, -50}, false},
    };
    for (const ClipCase& c : cases) {
        RecordingContext target;
        ClippingBoxFilterContext filter(target, geom::Box<float>(0, 10, 0, 10));
        filter.draw(square(c.figure.x0, c.figure.y0, c.figure.x1, c.figure.y1));
        EXPECT_EQ(target.calls.size(), c.forwarded ? 1u : 0u) << c.name;
    }
}

TEST(ClippingBoxFilterContextTest, PushedMatricesMoveTheTestedBox) {
    RecordingContext target;
    ClippingBoxFilterContext filter(target, geom::Box<float>(100, 105, 0, 1));
    filter.draw(square(0, 0, 10, 10));  // dropped: (0, 10) in x
    filter.pushMatrix(geom::Affinity<float>::translation(100, 0));
    filter.draw(square(0, 0, 10, 10));  // tested as (100, 110) x (0, 10)
    // Pushed matrices accumulate: 0..10 moves by 100 - 50 to 50..60, which misses the clip's
    // 100..105.
    filter.pushMatrix(geom::Affinity<float>::translation(-50, 0));
    filter.draw(square(0, 0, 10, 10));  // (50, 60): dropped
    filter.popMatrix();
    filter.draw(square(0, 0, 10, 10));  // back to (100, 110)
    filter.popMatrix();
    filter.draw(square(0, 0, 10, 10));
    // Figures keep their own bounds here because the target receives the matrices as well. The
    // inner push and pop are forwarded although the figure between them was dropped, so the
    // target's matrix stack stays balanced.
    const Strings expected{"push [1 0 0 1 100 0]", "figure 0 10 0 10", "push [1 0 0 1 -50 0]", "pop",
                           "figure 0 10 0 10", "pop"};
    EXPECT_EQ(target.calls, expected);
}

TEST(ClippingBoxFilterContextTest, ImagesAreTestedWithTheirMatrixAndForwardedWithTheCallersOne) {
    RecordingContext target;
    ClippingBoxFilterContext filter(target, geom::Box<float>(20, 30, 0, 10));
    shapes::Image image(new SizedProvider(10, 10));
    filter.draw(image, geom::Affinity<float>::identity(), 1);                // (0, 10): dropped
    filter.draw(image, geom::Affinity<float>::translation(15, 0), 0.5f);     // (15, 25): forwarded
    filter.pushMatrix(geom::Affinity<float>::scaling(2, 1));
    // The image's own matrix applies first: 0..10 becomes 5..15, and the pushed scale doubles that
    // to 10..30. What is forwarded is still the plain translation by 5.
    filter.draw(image, geom::Affinity<float>::translation(5, 0), 1);         // (10, 30): forwarded
    filter.popMatrix();
    // The offset alone would put it on the clip's left edge, so its position is not what drops it.
    filter.draw(shapes::Image(), geom::Affinity<float>::translation(20, 0), 1);  // no provider: never
    const Strings expected{"image set [1 0 0 1 15 0] 0.5", "push [2 0 0 1 0 0]", "image set [1 0 0 1 5 0] 1",
                           "pop"};
    EXPECT_EQ(target.calls, expected);
}

TEST(ClippingBoxFilterContextTest, LayersAndRectanglesPassUntested) {
    RecordingContext target;
    ClippingBoxFilterContext filter(target, geom::Box<float>(0, 1, 0, 1));
    filter.beginLayer(0.25f);
    filter.fillRect(100, 100, 5, 5, {1.0, 1.0, 1.0, 1.0});      // far outside, forwarded anyway
    filter.strokeRect(-100, -100, 5, 5, 1, {1.0, 1.0, 1.0, 1.0});
    filter.endLayer();
    // The stroke of width 1 adds 0.5 on each side, so -100..-95 is reported as -100.5..-94.5.
    const Strings expected{"begin 0.25", "figure 100 105 100 105", "figure -100.5 -94.5 -100.5 -94.5", "end"};
    EXPECT_EQ(target.calls, expected);
}

}  // namespace
}  // namespace renderer
