/*
 * Checks the walks that measure a graphic tree and those that move it. Bounds are expressed in the
 * coordinates of the root's parent, so the root's own transform counts when the root is a group.
 * The transformer leaves group transforms alone and pushes the map down to the leaves: figures get
 * new path points, images a new transform. Boxes are written as left, right, top, bottom, that is
 * the x range and then the y range.
 */
#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/recording.h"

namespace graphics {
namespace {

using Box = geom::Box<float>;
using A = geom::Affinity<float>;
using Log = std::vector<std::string>;

TEST(TightBounds, EmptyGroupIsEmpty) {
    auto group = Group::create(nullptr);
    EXPECT_EQ(AllGraphicsTightBounds::calculate(*group), Box::empty());
}

TEST(TightBounds, GroupTransformsApplyFigureTransformsDoNot) {
    auto group = Group::create(nullptr);
    group->setTransform(A::translation(5, 0));
    auto figure = testing::figureGraphic(testing::rectangle(0, 0, 10, 10));
    figure->setTransform(A::translation(1000, 1000));  // never applied
    group->addChild(*figure);
    // Only the group's shift by 5 shows: x runs from 0 + 5 to 10 + 5, and y stays as it was.
    EXPECT_EQ(AllGraphicsTightBounds::calculate(*group), Box(5, 15, 0, 10));
    // The root of the walk may be a leaf too.
    EXPECT_EQ(AllGraphicsTightBounds::calculate(*figure), Box(0, 10, 0, 10));
}

TEST(TightBounds, StrokesCountTheirWidthUnderTheMap) {
    auto group = Group::create(nullptr);
    group->setTransform(A::scaling(2, 2));
    shapes::Figure stroke;
    stroke.mutablePaint().makeStroke(geom::Vector<4, float>(0.0, 0.0, 0.0, 1.0), 4.0f);
    stroke.mutablePath().moveTo({0.0, 0.0});
    stroke.mutablePath().lineTo({10.0, 0.0});
    group->addChild(*testing::figureGraphic(stroke));
    // Half the width of 4 is added on each side, ends included, giving (-2, 12) × (-2, 2); the
    // group's scale then doubles it.
    EXPECT_EQ(AllGraphicsTightBounds::calculate(*group), Box(-4, 24, -4, 4));
}

TEST(TightBounds, ImagesArePlacedByTheirTransform) {
    auto group = Group::create(nullptr);
    group->setTransform(A::translation(0, 100));
    auto image = testing::imageGraphic(640, 480);
    image->setTransform(A(0, -1, 1, 0, 0, 0));  // a quarter turn
    group->addChild(*image);
    // The turn sends (x, y) to (-y, x), so 640 × 480 covers (-480, 0) × (0, 640), and the group
    // then adds 100 to y.
    EXPECT_EQ(AllGraphicsTightBounds::calculate(*group), Box(-480, 0, 100, 740));
}

// Its empty box mapped would be the whole plane, and a drawing file's view built on that loses
// every coordinate.
TEST(TightBounds, AnImageWithoutAPictureAddsNothing) {
    auto group = Group::create(nullptr);
    auto empty = ImageGraphic::create(nullptr);
    empty->setTransform(A(2, 0, 0, 2, 5, 5));
    group->addChild(*empty);
    // Checked before the figure joins, so that an image adding the plane or a stray point would be
    // seen by itself.
    EXPECT_TRUE(AllGraphicsTightBounds::calculate(*group).isEmpty());
    group->addChild(*testing::figureGraphic(testing::rectangle(0, 0, 10, 10)));
    EXPECT_EQ(AllGraphicsTightBounds::calculate(*group), Box(0, 10, 0, 10));
    Box visible;
    VisibleGraphicsTightBounds(visible).add(*group);
    EXPECT_EQ(visible, Box(0, 10, 0, 10));
}

TEST(TightBounds, HiddenGraphicsCountOnlyForAll) {
    auto layer = Group::create(nullptr);
    layer->addChild(*testing::figureGraphic(testing::rectangle(0, 0, 1, 1)));
    auto hiddenGroup = Group::create(nullptr);
    hiddenGroup->addChild(*testing::figureGraphic(testing::rectangle(10, 10, 20, 20)));
    hiddenGroup->setVisible(false);
    layer->addChild(*hiddenGroup);
    auto hiddenFigure = testing::figureGraphic(testing::rectangle(-5, -5, 0, 0));
    hiddenFigure->setVisible(false);
    layer->addChild(*hiddenFigure);

    // The hidden group reaches out to 20 and the hidden figure to -5; the visible collector below
    // is left with the unit square.
    EXPECT_EQ(AllGraphicsTightBounds::calculate(*layer), Box(-5, 20, -5, 20));
    Box visible;
    VisibleGraphicsTightBounds(visible).add(*layer);
    EXPECT_EQ(visible, Box(0, 1, 0, 1));
    // The collectors add to what the box holds.
    Box both(100, 101, 100, 101);
    VisibleGraphicsTightBounds(both).add(*layer);
    // The union of the starting (100, 101) and the layer's (0, 1) in both directions.
    EXPECT_EQ(both, Box(0, 101, 0, 101));
}

TEST(AffineTransformer, MapIsExpressedInTheParentOfTheRoot) {
    auto group = Group::create(nullptr);
    group->setTransform(A::scaling(2, 2));
    auto figure = testing::figureGraphic(testing::rectangle(0, 0, 1, 1));
    group->addChild(*figure);
    AllGraphicsAffineTransformer::transform(*group, A::translation(10, 0));
    EXPECT_EQ(group->transform(), A::scaling(2, 2));  // groups keep theirs
    // A shift of 10 outside the group is a shift of 5 inside it, since the group doubles
    // everything. The square's (5, 6) then shows as (10, 12).
    EXPECT_EQ(figure->figure().path()[0].points[0], (geom::Vector<2, float>(5.0, 0.0)));
    EXPECT_EQ(AllGraphicsTightBounds::calculate(*group), Box(10, 12, 0, 2));
    // The whole move went into the path points, leaving nothing in the figure's own transform.
    EXPECT_EQ(figure->transform(), A::identity());
}

TEST(AffineTransformer, ImagesComposeTheMapIntoTheirTransform) {
    auto layer = Group::create(nullptr);
    auto image = testing::imageGraphic(10, 10);
    image->setTransform(A::translation(1, 1));
    layer->addChild(*image);
    AllGraphicsAffineTransformer::transform(*layer, A::scaling(3, 3));
    // The map is applied after the old transform: 3 * (x + 1) = 3x + 3. Composed the other way
    // round, the translation would stay 1.
    EXPECT_EQ(image->transform(), A(3, 0, 0, 3, 3, 3));
}

TEST(AffineTransformer, PaintIsKeptAndEachLeafRaisesOneChanging) {
    testing::Names names;
    Log log;
    auto layer = Group::create(nullptr);
    auto inner = Group::create(nullptr);
    shapes::Figure stroke = testing::rectangle(0, 0, 1, 1);
    stroke.mutablePaint().makeStroke(geom::Vector<4, float>(1.0, 0.0, 0.0, 1.0), 3.0f);
    auto f1 = testing::figureGraphic(stroke);
    auto f2 = testing::figureGraphic(testing::rectangle(0, 0, 1, 1));
    auto i1 = testing::imageGraphic(4, 4);
    names.names = {{layer.get(), "L"}, {inner.get(), "G"}, {f1.get(), "F1"}, {f2.get(), "F2"}, {i1.get(), "I1"}};
    layer->addChild(*f1);
    layer->addChild(*inner);
    inner->addChild(*f2);
    inner->addChild(*i1);
    testing::Recorder recorder("L", names, log);
    // Listening begins once the tree is complete, so building it leaves nothing in the log.
    recorder.listenTo(*layer);
    AllGraphicsAffineTransformer::transform(*layer, A(0, -1, 1, 0, 0, 0));
    // Leaves report in child order, going down into G between F1 and the end of the layer. Neither
    // group appears, because neither is changed.
    EXPECT_EQ(log, (Log{"L changing F1", "L changing F2", "L changing I1"}));
    EXPECT_EQ(f1->figure().paint().width, 3.0f);
    EXPECT_FALSE(f1->figure().paint().fill);
    // The corner (1, 1) turned by (x, y) to (-y, x).
    EXPECT_EQ(f1->figure().path()[0].points[2], (geom::Vector<2, float>(-1.0, 1.0)));
}

}  // namespace
}  // namespace graphics
