// A stroke drawn on a layer is one undo step: the preview's many changes and the commit roll back
// together, and roll forward to the committed stroke.

#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/artwork/layers.h"
#include "xplat/libs/sketch/v1/src/artwork/partition.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/operators/stroke_builder.h"

namespace operators {
namespace {

using Vec2 = geom::Vector<2, float>;

struct StrokeUndoTest : ::testing::Test {
    // Declared first, since the layer is created on it and journal is a reference into it.
    artwork::Partition partition;
    std::shared_ptr<artwork::Layer> layer = artwork::Layer::create(&partition);
    artwork::Journal& journal = partition.journal();
    StrokeBuilder builder;

    StrokeUndoTest() {
        partition.setRoot(*layer);
        builder.setInterpolator(PointSampleInterpolator::Cubic);
        builder.setFittingParameters(4, 0.5f, 1e-6f, 4, true, 10, true, true);
    }
    // Draws from x = 0 to 100 in steps of 5, with y wobbling by 0 to 2 units so that the cubic
    // pieces really bend. The samples are finished but the stroke is left for the caller to commit
    // or cancel.
    void stroke(float y) {
        builder.beginBrush(*layer, Vec2(0, y), geom::Vector<4, float>(0.0, 0.0, 1.0, 1.0), 4, Vec2(1, 1), 0);
        for (int i = 1; i <= 20; ++i) builder.addSample(*layer, Vec2(5.0f * i, y + (i % 3)), 4);
        builder.finishSamples(*layer, true);
    }
};

TEST_F(StrokeUndoTest, ACommittedStrokeIsOneStep) {
    auto existing = graphics::testing::figureGraphic(graphics::testing::rectangle(0, 0, 5, 5));
    layer->addChild(*existing);

    // Everything up to endGroup falls into one step. The existing figure was added before the
    // mark, so rolling back must not remove it.
    journal.beginGroup();
    journal.mark();
    stroke(10);
    ASSERT_EQ(builder.endStroke(*layer, 1), 1);
    journal.endGroup();
    journal.trimBack();
    ASSERT_EQ(layer->numChildren(), 2u);
    // Copied, so that it can still be compared after the rollback has taken the graphic off the
    // layer.
    const shapes::Figure committed = static_cast<graphics::FigureGraphic*>(layer->getLastChild())->figure();
    ASSERT_EQ(committed.path().size(), 1u);

    journal.rollBack();
    ASSERT_EQ(layer->numChildren(), 1u);
    EXPECT_EQ(layer->getLastChild(), existing.get());

    journal.rollForward();
    ASSERT_EQ(layer->numChildren(), 2u);
    // Compares the contents of the paths, not the identity of the graphics.
    EXPECT_EQ(static_cast<graphics::FigureGraphic*>(layer->getLastChild())->figure().path(), committed.path());
}

TEST_F(StrokeUndoTest, AnEraserCutIsOneStep) {
    auto target = graphics::testing::figureGraphic(graphics::testing::rectangle(0, 0, 100, 100));
    layer->addChild(*target);
    const shapes::Figure whole = target->figure();

    journal.beginGroup();
    journal.mark();
    // Turns the fixture's taper of 10 off, so the eraser keeps its full width of 30 at both ends.
    builder.setFittingParameters(4, 0.5f, 1e-6f, 4, true, 0, true, true);
    builder.beginEraser(*layer, Vec2(50, -20), 30);
    builder.addSample(*layer, Vec2(50, 120), 30);
    builder.finishSamples(*layer, true);
    // One figure removed and two pieces added: 1 + 2 = 3.
    ASSERT_EQ(builder.endStroke(*layer, 1), 3);
    journal.endGroup();
    journal.trimBack();
    ASSERT_EQ(layer->numChildren(), 2u);

    journal.rollBack();
    ASSERT_EQ(layer->numChildren(), 1u);
    // Undoing the cut must bring back the whole outline as one child, not merely drop one of the
    // pieces.
    EXPECT_EQ(static_cast<graphics::FigureGraphic*>(layer->getLastChild())->figure().path(), whole.path());

    journal.rollForward();
    EXPECT_EQ(layer->numChildren(), 2u);
}

TEST_F(StrokeUndoTest, ACancelledStrokeLeavesTheLayerAsItWas) {
    journal.beginGroup();
    journal.mark();
    stroke(0);
    builder.cancelStroke(*layer);
    journal.endGroup();
    journal.trimBack();
    EXPECT_EQ(layer->numChildren(), 0u);
    // The preview was added and removed inside the step, so undoing it must not bring the preview
    // back.
    journal.rollBack();
    EXPECT_EQ(layer->numChildren(), 0u);
}

}  // namespace
}  // namespace operators
