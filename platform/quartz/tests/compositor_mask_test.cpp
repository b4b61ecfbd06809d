#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/compositor.h"
#include "platform/quartz/shape_layer.h"

namespace {

using ca::Layer;

std::array<int, 4> pixelAt(const ca::Compositor& c, int x, int y) {
    auto p = c.image()->pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

constexpr std::array<int, 4> kWhite{255, 255, 255, 255};
constexpr std::array<int, 4> kRed{255, 0, 0, 255};
constexpr std::array<int, 4> kBlue{0, 0, 255, 255};

// A white 100 × 100 frame with a red layer at (20, 20, 60, 60) holding a blue sublayer that spills out of it
// to the right and below.
class CompositorMaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        clock = ns::RunLoop::main().useManualClock(0);
        root = Layer::make();
        root->setFrame({0, 0, 100, 100});
        root->setBackgroundColor(cg::Color::rgb(1, 1, 1));
        host = Layer::make();
        host->setFrame({20, 20, 60, 60});
        host->setBackgroundColor(cg::Color::rgb(1, 0, 0));
        spill = Layer::make();
        spill->setFrame({40, 40, 40, 40});
        spill->setBackgroundColor(cg::Color::rgb(0, 0, 1));
        host->addSublayer(spill);
        root->addSublayer(host);
        comp.setRootLayer(root);
        comp.setSize({100, 100}, 1);
    }

    static ca::ShapeLayerPtr rectMask(const cg::Rect& frame, const cg::Rect& pathRect) {
        auto mask = ca::ShapeLayer::make();
        mask->setFrame(frame);
        cg::Path path;
        path.addRect(pathRect);
        mask->setPath(path);
        return mask;
    }

    std::shared_ptr<ns::ManualClock> clock;
    ca::LayerPtr root, host, spill;
    ca::Compositor comp;
};

TEST_F(CompositorMaskTest, OnlyWhereTheMaskPaintsShowsTheLayerAndItsSublayers) {
    // The mask's path covers the left half of the host (host coordinates 0..30 across).
    host->setMask(rectMask({0, 0, 60, 60}, {0, 0, 30, 60}));
    comp.render(0);
    EXPECT_EQ(pixelAt(comp, 25, 50), kRed);
    EXPECT_EQ(pixelAt(comp, 60, 30), kWhite) << "the host's right half is cut";
    EXPECT_EQ(pixelAt(comp, 70, 70), kWhite) << "so is the sublayer under it";
    EXPECT_EQ(pixelAt(comp, 90, 90), kWhite) << "and the part of the sublayer outside the mask";

    // Without the mask the whole host and its spilling sublayer show again.
    host->setMask(nullptr);
    comp.render(0);
    EXPECT_EQ(pixelAt(comp, 60, 30), kRed);
    EXPECT_EQ(pixelAt(comp, 70, 70), kBlue);
    EXPECT_EQ(pixelAt(comp, 90, 90), kBlue);
}

TEST_F(CompositorMaskTest, TheMasksAlphaScalesTheLayer) {
    auto mask = rectMask({0, 0, 60, 60}, {0, 0, 60, 60});
    mask->setFillColor(cg::Color::rgb(0, 1, 0, 0.5));  // only the alpha counts
    host->setMask(mask);
    comp.render(0);
    auto p = pixelAt(comp, 30, 30);
    EXPECT_NEAR(p[0], 255, 2);
    EXPECT_NEAR(p[1], 128, 2) << "half red over white";
    EXPECT_NEAR(p[2], 128, 2);

    // A mask that paints nothing hides everything; so does a path-less one.
    mask->setFillColor(std::nullopt);
    comp.render(0);
    EXPECT_EQ(pixelAt(comp, 30, 30), kWhite);
    EXPECT_EQ(pixelAt(comp, 70, 70), kWhite);
}

TEST_F(CompositorMaskTest, ALayerMaskAndItsSublayersCount) {
    // A plain layer as mask: its background and its sublayer's both let the host through.
    auto mask = Layer::make();
    mask->setFrame({0, 0, 20, 20});
    mask->setBackgroundColor(cg::Color::rgb(0, 0, 0));
    auto part = Layer::make();
    part->setFrame({40, 40, 30, 30});  // reaches out of the host into the spilling sublayer
    part->setBackgroundColor(cg::Color::rgb(0, 0, 0));
    mask->addSublayer(part);
    host->setMask(mask);
    comp.render(0);
    EXPECT_EQ(pixelAt(comp, 25, 25), kRed);
    EXPECT_EQ(pixelAt(comp, 50, 50), kWhite) << "between the mask's parts";
    EXPECT_EQ(pixelAt(comp, 85, 85), kBlue) << "the sublayer's part of the mask";
    EXPECT_EQ(pixelAt(comp, 95, 95), kWhite);

    // A change deep in the mask shows on the next frame.
    part->setHidden(true);
    comp.render(0);
    EXPECT_EQ(pixelAt(comp, 85, 85), kWhite);
    EXPECT_EQ(pixelAt(comp, 25, 25), kRed);
}

TEST_F(CompositorMaskTest, TheFrameFollowsChangesOfTheMaskAndOfTheLayersGeometry) {
    auto mask = rectMask({0, 0, 30, 30}, {0, 0, 30, 30});
    host->setMask(mask);
    comp.render(0);
    EXPECT_EQ(pixelAt(comp, 25, 25), kRed);
    EXPECT_EQ(pixelAt(comp, 55, 55), kWhite);

    // Moving the mask uncovers one part and covers the other, with no stale pixels left.
    mask->setFrame({30, 30, 30, 30});
    comp.render(0);
    EXPECT_EQ(pixelAt(comp, 25, 25), kWhite);
    EXPECT_EQ(pixelAt(comp, 55, 55), kRed);
    EXPECT_EQ(pixelAt(comp, 65, 65), kBlue);

    // The mask sits in the host's coordinates: moving and growing the host carries the mask along, and
    // what the larger bounds uncover stays cut.
    host->setFrame({0, 0, 90, 90});
    comp.render(0);
    EXPECT_EQ(pixelAt(comp, 35, 35), kRed);
    EXPECT_EQ(pixelAt(comp, 55, 55), kBlue) << "the sublayer moved with the host and is inside the mask";
    EXPECT_EQ(pixelAt(comp, 25, 25), kWhite);
    EXPECT_EQ(pixelAt(comp, 75, 75), kWhite);

    // A new path in the same frame.
    cg::Path corner;
    corner.addRect({0, 0, 5, 5});
    mask->setPath(corner);
    comp.render(0);
    EXPECT_EQ(pixelAt(comp, 32, 32), kRed);
    EXPECT_EQ(pixelAt(comp, 37, 37), kWhite);
    EXPECT_EQ(pixelAt(comp, 55, 55), kWhite);
}

TEST_F(CompositorMaskTest, AMaskWorksInsideAGroupAndAtTwoPixelsAPoint) {
    auto circle = ca::ShapeLayer::make();
    circle->setFrame({0, 0, 60, 60});
    cg::Path path;
    path.addEllipseInRect({0, 0, 60, 60});
    circle->setPath(path);
    host->setMask(circle);
    root->setOpacity(0.5);  // the masked host is painted into its parent's group
    comp.setSize({100, 100}, 2);
    comp.render(0);
    EXPECT_EQ(comp.pixelWidth(), 200);
    auto centre = pixelAt(comp, 100, 100);
    auto corner = pixelAt(comp, 42, 42);  // inside the host's bounds, outside the circle
    EXPECT_GT(centre[0], 100);
    EXPECT_LT(centre[1], 30) << "red at half strength over the cleared frame";
    EXPECT_EQ(corner[0], corner[1]) << "the root's white, not the host's red";
}

TEST_F(CompositorMaskTest, AShapeLayerInTheTreeFillsItsPath) {
    auto shape = ca::ShapeLayer::make();
    shape->setFrame({0, 0, 100, 100});
    cg::Path triangle;
    triangle.moveToPoint({0, 0});
    triangle.addLineToPoint({100, 0});
    triangle.addLineToPoint({0, 100});
    triangle.closeSubpath();
    shape->setPath(triangle);
    shape->setFillColor(cg::Color::rgb(0, 0, 1));
    root->addSublayer(shape);
    comp.render(0);
    EXPECT_EQ(pixelAt(comp, 5, 5), kBlue);
    EXPECT_EQ(pixelAt(comp, 90, 20), kWhite);
    EXPECT_EQ(pixelAt(comp, 50, 40), kBlue) << "over the red host";
    EXPECT_EQ(pixelAt(comp, 45, 65), kRed) << "outside the triangle";
}

}  // namespace
