/*
 * Pins down the exact drawing calls the renderers make for small trees of groups, figures and
 * images. A test builds a tree, draws it into a RecordingContext and compares the recorded strings
 * as one ordered list, so a missing, extra or misplaced call fails. Figures are logged as their x
 * range followed by their y range, which lets tests tell them apart by position. The plain
 * renderer is checked for visibility, isolation, transforms and figure filters, the in-box one for
 * culling.
 */
#include "xplat/libs/sketch/v1/src/graphics/graphics_renderer.h"

#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"
#include "xplat/libs/sketch/v1/src/renderer/tests/recording_context.h"

namespace graphics {
namespace {

using renderer::testing::RecordingContext;
using renderer::testing::square;
using Strings = std::vector<std::string>;

// Gives an image a provider and a size without any pixels: visit() does nothing, since the
// renderer tests need the draw call and not its content.
class SizedProvider : public shapes::ImageProvider {
public:
    void visit(Visitor&) override {}
    float width() const override { return 8; }
    float height() const override { return 6; }
    std::string path() const override { return "sized"; }
};

// A unit square whose left edge is at x, so x identifies it in the log: figureAt(20) is recorded
// as "figure 20 21 0 1".
std::shared_ptr<FigureGraphic> figureAt(float x) {
    auto f = FigureGraphic::create(nullptr);
    f->setFigure(square(x, 0, x + 1, 1));
    return f;
}

// A layer: isolated, opacity 0.5, identity transform, holding a visible figure, a hidden figure
// and a visible one in front.
struct Layer {
    std::shared_ptr<Group> group = Group::create(nullptr);
    std::shared_ptr<FigureGraphic> a = figureAt(0), hidden = figureAt(10), b = figureAt(20);
    Layer() {
        group->setIsolated(true);
        group->setOpacity(0.5f);
        group->addChild(*a);
        group->addChild(*hidden);
        group->addChild(*b);
        hidden->setVisible(false);
    }
};

TEST(GraphicsRendererTest, IsolatedLayerBecomesAContextLayerWithItsVisibleChildren) {
    Layer layer;
    RecordingContext context;
    // With 0 skipped levels the drawn group counts as a layer itself, so its own begin and end are
    // expected. The figure at 10 is hidden and leaves no trace.
    VisibleGraphicsRenderer(context, nullptr, 0, NoFigureFilter).draw(*layer.group);
    EXPECT_EQ(context.calls, (Strings{"begin 0.5", "figure 0 1 0 1", "figure 20 21 0 1", "end"}));
}

TEST(GraphicsRendererTest, SkippedLevelsDropTheLayerCallsAndDrawEvenAHiddenLayer) {
    Layer layer;
    layer.group->setVisible(false);
    RecordingContext hiddenAtZero;
    VisibleGraphicsRenderer(hiddenAtZero, nullptr, 0, NoFigureFilter).draw(*layer.group);
    EXPECT_TRUE(hiddenAtZero.calls.empty());

    RecordingContext context;
    // Skipping one level bypasses the drawn group's own visibility and its begin and end, but not
    // the checks on its children: the hidden figure at 10 is still left out.
    VisibleGraphicsRenderer(context, nullptr, 1, NoFigureFilter).draw(*layer.group);
    EXPECT_EQ(context.calls, (Strings{"figure 0 1 0 1", "figure 20 21 0 1"}));
}

TEST(GraphicsRendererTest, TransformedGroupsPushTheirMatrixInsideTheirLayer) {
    auto root = Group::create(nullptr);
    auto plain = Group::create(nullptr);
    plain->setTransform(geom::Affinity<float>::translation(3, 4));
    plain->setOpacity(0.25f);  // not isolated: the opacity plays no part
    // The temporary pointer ends with this statement; the group's own reference keeps the figure
    // alive until the draw.
    plain->addChild(*figureAt(0));
    auto isolated = Group::create(nullptr);
    isolated->setIsolated(true);
    isolated->setOpacity(0.75f);
    isolated->setTransform(geom::Affinity<float>::scaling(2, 2));
    isolated->addChild(*figureAt(5));
    root->addChild(*plain);
    root->addChild(*isolated);

    RecordingContext context;
    VisibleGraphicsRenderer(context, nullptr, 0, NoFigureFilter).draw(*root);
    // The layer opens before the matrix is pushed and closes after the pop. The root has an
    // identity transform and is not isolated, so it adds no call of its own. Matrices print the
    // linear part first and the translation last: translation(3, 4) gives [1 0 0 1 3 4].
    EXPECT_EQ(context.calls, (Strings{"push [1 0 0 1 3 4]", "figure 0 1 0 1", "pop", "begin 0.75",
                                      "push [2 0 0 2 0 0]", "figure 5 6 0 1", "pop", "end"}));
}

TEST(GraphicsRendererTest, ImagesDrawWithTheirTransformAndAlphaFiguresWithout) {
    auto root = Group::create(nullptr);
    auto image = ImageGraphic::create(nullptr);
    image->setImage(shapes::Image(new SizedProvider));
    image->setTransform(geom::Affinity<float>::translation(7, 8));
    // An image graphic without a provider must draw nothing, so the expected list holds one image
    // only.
    auto empty = ImageGraphic::create(nullptr);
    auto figure = figureAt(0);
    figure->setTransform(geom::Affinity<float>::translation(100, 100));  // never applied by the renderer
    root->addChild(*image);
    root->addChild(*empty);
    root->addChild(*figure);

    RecordingContext context;
    VisibleGraphicsRenderer(context, nullptr, 0, NoFigureFilter).draw(*root);
    EXPECT_EQ(context.calls, (Strings{"image set [1 0 0 1 7 8] 1", "figure 0 1 0 1"}));
}

TEST(GraphicsRendererTest, TopFigureFiltersSplitALayer) {
    Layer layer;
    RecordingContext only, except;
    // The two filters share out the visible figures: the front one at 20 goes to the first log,
    // the one at 0 to the second. The hidden figure at 10 appears in neither.
    VisibleGraphicsRenderer(only, layer.group.get(), 1, OnlyTopFigure).draw(*layer.group);
    VisibleGraphicsRenderer(except, layer.group.get(), 1, ExceptTopFigure).draw(*layer.group);
    EXPECT_EQ(only.calls, (Strings{"figure 20 21 0 1"}));
    EXPECT_EQ(except.calls, (Strings{"figure 0 1 0 1"}));
}

TEST(GraphicsRendererTest, InBoxRendererKeepsLayersButDropsLeavesOutsideTheBox) {
    auto root = Group::create(nullptr);
    Layer layer;
    root->addChild(*layer.group);

    RecordingContext left;
    // Box takes x0, x1, y0, y1. The figures span x 0 to 21, so none meets -100 to -50, yet the
    // layer still opens and closes.
    VisibleInBoxGraphicsRenderer(left, geom::Box<float>(-100, -50, 0, 1), 0).draw(*root);
    EXPECT_EQ(left.calls, (Strings{"begin 0.5", "end"}));

    RecordingContext some;
    // The box ends at x = 20, exactly where the last figure begins, so touching an edge is enough
    // to be drawn. The figure at 0 to 1 lies clear of it.
    VisibleInBoxGraphicsRenderer(some, geom::Box<float>(15, 20, 0, 1), 0).draw(*root);
    EXPECT_EQ(some.calls, (Strings{"begin 0.5", "figure 20 21 0 1", "end"}));
}

TEST(GraphicsRendererTest, InBoxRendererTestsInTheDrawnGraphicsParentCoordinates) {
    auto root = Group::create(nullptr);
    root->setTransform(geom::Affinity<float>::translation(100, 0));
    root->addChild(*figureAt(0));
    RecordingContext context;
    // The root moves its figure from x 0..1 to 100..101, and the box is given in those outer
    // coordinates. Were it compared with the untransformed figure, nothing would be drawn between
    // push and pop.
    VisibleInBoxGraphicsRenderer(context, geom::Box<float>(100, 101, 0, 1), 0).draw(*root);
    EXPECT_EQ(context.calls, (Strings{"push [1 0 0 1 100 0]", "figure 0 1 0 1", "pop"}));
}

}  // namespace
}  // namespace graphics
