// Drawing code sets a layer's properties again on every frame, mostly to the values they already have:
// a frame must repaint only what really changed, and show what a full redraw of the tree shows.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/compositor.h"
#include "platform/quartz/shape_layer.h"
#include "platform/quartz/tests/filling_delegate.h"

namespace {

using ca::Layer;

struct PropertyCase {
    std::string name;
    std::function<void(Layer&)> setSame;
    std::function<void(Layer&)> change;
};

// Every property is set through the public setter to what it holds, then (where `change` is given) to
// something else.
std::vector<PropertyCase> propertyCases() {
    return {
        {"opacity", [](Layer& l) { l.setOpacity(l.opacity()); }, [](Layer& l) { l.setOpacity(0.5); }},
        {"transform", [](Layer& l) { l.setAffineTransform(l.affineTransform()); },
         [](Layer& l) { l.setAffineTransform(cg::AffineTransform::makeTranslation(3, 0)); }},
        {"hidden", [](Layer& l) { l.setHidden(l.isHidden()); }, [](Layer& l) { l.setHidden(true); }},
        {"opaque", [](Layer& l) { l.setOpaque(l.isOpaque()); }, [](Layer& l) { l.setOpaque(!l.isOpaque()); }},
        {"background", [](Layer& l) { l.setBackgroundColor(l.backgroundColor()); },
         [](Layer& l) { l.setBackgroundColor(cg::Color::rgb(0, 1, 0)); }},
        {"border width", [](Layer& l) { l.setBorderWidth(l.borderWidth()); }, [](Layer& l) { l.setBorderWidth(2); }},
        {"border colour", [](Layer& l) { l.setBorderColor(l.borderColor()); },
         [](Layer& l) {
             l.setBorderWidth(2);
             l.setBorderColor(cg::Color::rgb(1, 0, 1));
         }},
        {"corner radius", [](Layer& l) { l.setCornerRadius(l.cornerRadius()); },
         [](Layer& l) { l.setCornerRadius(8); }},
        {"masks to bounds", [](Layer& l) { l.setMasksToBounds(l.masksToBounds()); },
         [](Layer& l) { l.setMasksToBounds(!l.masksToBounds()); }},
        {"position", [](Layer& l) { l.setPosition(l.position()); },
         [](Layer& l) { l.setPosition({l.position().x + 4, l.position().y}); }},
        {"bounds", [](Layer& l) { l.setBounds(l.bounds()); },
         [](Layer& l) { l.setBounds({0, 0, 20, 40}); }},
        {"anchor point", [](Layer& l) { l.setAnchorPoint(l.anchorPoint()); },
         [](Layer& l) { l.setAnchorPoint({0, 0}); }},
        {"contents gravity", [](Layer& l) { l.setContentsGravity(l.contentsGravity()); },
         [](Layer& l) { l.setContentsGravity(ca::ContentsGravity::TopLeft); }},
    };
}

class CompositorUnchangedPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        clock = ns::RunLoop::main().useManualClock(0);
        tiles.clear();
        root = Layer::make();
        root->setFrame({0, 0, 120, 90});
        root->setBackgroundColor(cg::Color::rgb(1, 1, 1));
        // A canvas over most of the frame with a few tiles of drawing on it, as the drawing screen has.
        canvas = Layer::make();
        canvas->setFrame({10, 5, 100, 80});
        canvas->setBackgroundColor(cg::Color::rgb(0.9, 0.9, 0.8));
        root->addSublayer(canvas);
        for (int i = 0; i < 3; ++i) {
            auto tile = Layer::make();
            tile->setFrame({5.0 + 30 * i, 10, 28, 60});
            tile->setDelegate(delegate);
            tile->setNeedsDisplay();
            canvas->addSublayer(tile);
            tiles.push_back(tile);
        }
        comp.setRootLayer(root);
        comp.setSize({120, 90}, 2);
        comp.render(0);
    }

    // What a compositor that never saw a frame before shows of the tree now.
    std::vector<std::uint32_t> fullRedraw() {
        ca::Compositor fresh;
        fresh.setRootLayer(root);
        fresh.setSize(comp.size(), comp.scale());
        fresh.render(0);
        return pixelsOf(fresh);
    }

    // Sublayers inside the layer, reaching out of it, drawn by the delegate, and small ones painting well past
    // their bounds: a shape and centred contents.
    void addSublayersReachingOut(Layer& layer) {
        auto inside = Layer::make();
        inside->setFrame({4, 4, 10, 10});
        inside->setBackgroundColor(cg::Color::rgb(1, 0, 0));
        auto reaching = Layer::make();
        reaching->setFrame({20, 40, 30, 12});
        reaching->setBackgroundColor(cg::Color::rgb(0, 0.5, 0));
        auto drawn = Layer::make();
        drawn->setFrame({-6, 50, 16, 16});
        drawn->setDelegate(delegate);
        drawn->setNeedsDisplay();
        // Both reach out of the layer further than their bounds do.
        const cg::Size size = layer.bounds().size;
        auto shape = ca::ShapeLayer::make();
        shape->setFrame({size.width - 2, 20, 4, 4});
        cg::Path path;
        path.addEllipseInRect({-3, -5, 16, 9});
        shape->setPath(path);
        shape->setFillColor(cg::Color::rgb(0.2, 0.7, 0.9));
        auto pictured = Layer::make();
        pictured->setFrame({size.width / 2, size.height + 1, 2, 2});
        const std::vector<std::uint32_t> picture(12 * 8, 0xff804020u);
        pictured->setContents(
            cg::Image::fromPixels(picture.data(), 12, 8, 12 * 4, cg::PixelFormat::ARGBPremultiplied));
        pictured->setContentsGravity(ca::ContentsGravity::Center);
        for (const ca::LayerPtr& s : {inside, reaching, drawn, ca::LayerPtr(shape), pictured}) layer.addSublayer(s);
    }

    static std::vector<std::uint32_t> pixelsOf(const ca::Compositor& c) {
        return std::vector<std::uint32_t>(c.pixels(), c.pixels() + std::size_t(c.pixelWidth()) * c.pixelHeight());
    }

    std::shared_ptr<ns::ManualClock> clock;
    std::shared_ptr<ca::test_support::FillingDelegate> delegate = std::make_shared<ca::test_support::FillingDelegate>();
    ca::LayerPtr root, canvas;
    std::vector<ca::LayerPtr> tiles;
    ca::Compositor comp;
};

TEST_F(CompositorUnchangedPropertiesTest, SettingAPropertyToItsValueRepaintsNothing) {
    for (const PropertyCase& c : propertyCases()) {
        SCOPED_TRACE(c.name);
        for (const ca::LayerPtr& l : {root, canvas, tiles[1]}) c.setSame(*l);
        EXPECT_TRUE(comp.render(0).isNull());
        EXPECT_EQ(pixelsOf(comp), fullRedraw());
    }
}

TEST_F(CompositorUnchangedPropertiesTest, AChangedPropertyRepaintsWhatItCoversAndMatchesAFullRedraw) {
    for (const PropertyCase& c : propertyCases()) {
        SCOPED_TRACE(c.name);
        SetUp();  // each change from the same first frame
        c.change(*tiles[1]);
        const cg::Rect repainted = comp.render(0);
        EXPECT_FALSE(repainted.isNull());
        EXPECT_EQ(pixelsOf(comp), fullRedraw());
    }
}

// New geometry moves or resizes what a layer covers: the frame after it must show what a full redraw
// shows, whether or not the layer has drawn itself again, has sublayers reaching past it, or clips them.
TEST_F(CompositorUnchangedPropertiesTest, ChangedGeometryMatchesAFullRedraw) {
    struct GeometryCase {
        std::string name;
        std::function<void(Layer&)> change;
    };
    const std::vector<GeometryCase> changes = {
        {"shrink", [](Layer& l) { l.setBounds({0, 0, 14, 30}); }},
        {"shrink to nothing", [](Layer& l) { l.setBounds({0, 0, 0, 0}); }},
        {"grow", [](Layer& l) { l.setBounds({0, 0, 40, 75}); }},
        {"shrink and grow", [](Layer& l) { l.setBounds({0, 0, 50, 20}); }},
        {"move the bounds' origin", [](Layer& l) { l.setBounds({7, -5, 28, 60}); }},
        {"move the frame", [](Layer& l) { l.setFrame({50, 21, 28, 60}); }},
        {"move and shrink the frame", [](Layer& l) { l.setFrame({2.5, 30.25, 11, 17}); }},
        {"anchor point", [](Layer& l) { l.setAnchorPoint({1, 0.25}); }},
        {"turn", [](Layer& l) { l.setAffineTransform(cg::AffineTransform::makeRotation(0.4)); }},
        {"scale down", [](Layer& l) { l.setAffineTransform(cg::AffineTransform::makeScale(0.5, 0.75)); }},
    };
    // Each change on a tile or on the canvas that holds the tiles, with more sublayers or without, clipping
    // them or not, and drawn again when resized or keeping its drawing.
    for (int variant = 0; variant < 16; ++variant) {
        const bool onCanvas = variant & 1, withSublayers = variant & 2, masks = variant & 4, redraws = variant & 8;
        for (const GeometryCase& c : changes) {
            SCOPED_TRACE(c.name + (onCanvas ? ", canvas" : ", tile") + (withSublayers ? ", sublayers" : "") +
                         (masks ? ", masks to bounds" : "") + (redraws ? ", redrawn when resized" : ""));
            SetUp();
            const ca::LayerPtr layer = onCanvas ? canvas : tiles[1];
            layer->setMasksToBounds(masks);
            layer->setNeedsDisplayOnBoundsChange(redraws);
            if (withSublayers) addSublayersReachingOut(*layer);
            comp.render(0);
            ASSERT_EQ(pixelsOf(comp), fullRedraw());
            c.change(*layer);
            EXPECT_FALSE(comp.render(0).isNull());
            EXPECT_EQ(pixelsOf(comp), fullRedraw());
            // Nothing changed since: nothing to repaint.
            EXPECT_TRUE(comp.render(0).isNull());
        }
    }
}

// Stroke after stroke: each frame repaints a little of one tile while the same properties are set again
// everywhere; the frame repaints only about that little and always shows what a full redraw shows.
TEST_F(CompositorUnchangedPropertiesTest, PartialRepaintsAmidRepeatedSettingsStaySmallAndExact) {
    std::mt19937 random(83);
    std::uniform_int_distribution<int> tileOf(0, 2), at(0, 24), colour(0, 255);
    const std::vector<PropertyCase> cases = propertyCases();
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(frame);
        for (const PropertyCase& c : cases)
            for (const ca::LayerPtr& l : {root, canvas, tiles[0], tiles[1], tiles[2]}) c.setSame(*l);
        const ca::LayerPtr& tile = tiles[std::size_t(tileOf(random))];
        // Lattice corners and edges as well as points inside.
        const cg::Rect dirty(at(random), 2 * at(random), 3, 4);
        delegate->colour = cg::Color::rgb(colour(random) / 255.0, colour(random) / 255.0, colour(random) / 255.0);
        tile->setNeedsDisplayInRect(dirty);
        const cg::Rect repainted = comp.render(0);
        ASSERT_FALSE(repainted.isNull());
        // The tile's dirty rectangle in frame pixels (scale 2), with the smoothing margin of a pixel or two.
        const cg::Rect shown = cg::Rect(tile->frame().origin.x + canvas->frame().origin.x + dirty.origin.x,
                                        tile->frame().origin.y + canvas->frame().origin.y + dirty.origin.y,
                                        dirty.size.width, dirty.size.height)
                                   .intersection(cg::Rect(canvas->frame().origin.x + tile->frame().origin.x,
                                                          canvas->frame().origin.y + tile->frame().origin.y,
                                                          tile->frame().size.width, tile->frame().size.height));
        const cg::Rect allowed(shown.origin.x * 2 - 3, shown.origin.y * 2 - 3, shown.size.width * 2 + 6,
                               shown.size.height * 2 + 6);
        EXPECT_TRUE(allowed.contains(repainted))
            << repainted.origin.x << "," << repainted.origin.y << " " << repainted.size.width << "x"
            << repainted.size.height;
        ASSERT_EQ(pixelsOf(comp), fullRedraw());
    }
}

}  // namespace
