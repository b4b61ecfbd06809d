// Every drawing the program can hold is saved and read back the same, or its save fails and the
// old file stays; a file the readers refuse leaves the artwork as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork_snapshot.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/drawing_files.h"

namespace artwork {
namespace {

using namespace graphics::testing;
using V2 = geom::Vector<2, float>;

// The cast is unchecked: i must name an existing child that is a Layer. In these tests 0 is the
// layer that holds the placed picture and 1 the first drawing layer, both present in a new
// Artwork.
Layer& layerAt(Artwork& a, int i) { return static_cast<Layer&>(a.layers().childAt(i)); }

// The tolerance is absolute and allows for the file's rounded numbers. A failure names the entry
// by its index in the order m00, m01, m10, m11, tx, ty.
void expectNear(const geom::Affinity<float>& a, const geom::Affinity<float>& b, const std::string& where) {
    const float x[] = {a.m00, a.m01, a.m10, a.m11, a.tx, a.ty};
    const float y[] = {b.m00, b.m01, b.m10, b.m11, b.tx, b.ty};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(x[i], y[i], 1e-3) << where << " entry " << i;
}

// The same scene graph, up to the precision of the file's numbers. Group isolation is not
// compared: only layers keep it.
void expectSame(const graphics::Graphic& a, const graphics::Graphic& b, const std::string& where = "root") {
    // A failed ASSERT returns only from this call, so a mismatch ends the comparison below this
    // graphic while its siblings are still compared; where tells which it was, root/1/0 being the
    // first child of the second layer.
    ASSERT_EQ(a.visible(), b.visible()) << where;
    if (auto* ga = dynamic_cast<const graphics::Group*>(&a)) {
        auto* gb = dynamic_cast<const graphics::Group*>(&b);
        ASSERT_TRUE(gb) << where;
        EXPECT_EQ(ga->opacity(), gb->opacity()) << where;
        expectNear(ga->transform(), gb->transform(), where);
        // This has to hold before the loop, which checks only ia against its end and moves ib
        // along with it.
        ASSERT_EQ(ga->numChildren(), gb->numChildren()) << where;
        auto ib = gb->begin();
        int i = 0;
        for (auto ia = ga->begin(); ia != ga->end(); ++ia, ++ib, ++i)
            expectSame(*ia, *ib, where + "/" + std::to_string(i));
    } else if (auto* fa = dynamic_cast<const graphics::FigureGraphic*>(&a)) {
        auto* fb = dynamic_cast<const graphics::FigureGraphic*>(&b);
        ASSERT_TRUE(fb) << where;
        const shapes::Paint& pa = fa->figure().paint();
        const shapes::Paint& pb = fb->figure().paint();
        EXPECT_EQ(pa.fill, pb.fill) << where;
        if (!pa.fill) { EXPECT_EQ(pa.width, pb.width) << where; }
        EXPECT_EQ(pa.color[3], pb.color[3]) << where;
        const shapes::Path& a_ = fa->figure().path();
        const shapes::Path& b_ = fb->figure().path();
        ASSERT_EQ(a_.size(), b_.size()) << where;
        for (std::size_t c = 0; c < a_.size(); ++c) {
            ASSERT_EQ(a_[c].points.size(), b_[c].points.size()) << where;
            for (std::size_t k = 0; k < a_[c].points.size(); ++k) {
                // Eight digits of a coordinate written relative to the view box.
                ASSERT_NEAR(a_[c].points[k][0], b_[c].points[k][0], 0.01) << where << " point " << k;
                ASSERT_NEAR(a_[c].points[k][1], b_[c].points[k][1], 0.01) << where << " point " << k;
            }
        }
    } else {
        // The last kind left. The reference cast throws std::bad_cast on a graphic of some other
        // kind, so a new kind must get a branch of its own above.
        auto& ia = dynamic_cast<const graphics::ImageGraphic&>(a);
        auto* ib = dynamic_cast<const graphics::ImageGraphic*>(&b);
        ASSERT_TRUE(ib) << where;
        // A null provider means an image without a picture, and both sides must agree on it before
        // the sizes are compared. The provider's path is left alone, because a save may copy the
        // picture to another folder and name.
        ASSERT_EQ(ia.image().provider() != nullptr, ib->image().provider() != nullptr) << where;
        expectNear(ia.transform(), ib->transform(), where);
        if (ia.image().provider()) {
            EXPECT_EQ(ia.image().width(), ib->image().width()) << where;
            EXPECT_EQ(ia.image().height(), ib->image().height()) << where;
        }
    }
}

std::unique_ptr<Artwork> saveAndLoad(const Artwork& artwork, const std::string& path, int orientation = 0) {
    artwork.saveAsFXG(path, orientation);
    // A fresh artwork, so that nothing in the result can come from the one that was saved. The
    // orientation goes only to the save; the load must give back the same drawing without being
    // told it.
    auto loaded = std::make_unique<Artwork>(Artwork::undoPolicyPerLayer);
    loaded->loadFromFXG(path);
    return loaded;
}

std::shared_ptr<graphics::FigureGraphic> figure(shapes::Figure f) {
    auto g = graphics::FigureGraphic::create(nullptr);
    g->setFigure(std::move(f));
    return g;
}

TEST(ArtworkRoundTripTest, AFigureOfSixHundredThousandPoints) {
    const std::string folder = makeFolder();
    Artwork artwork(Artwork::undoPolicyPerLayer);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> at(-1800, 1800);
    shapes::Curve c;
    c.degree = 3;
    // One start point and three more for each cubic segment: 600001 is 1 + 3 * 200000.
    c.points.reserve(600001);
    for (int i = 0; i < 600001; ++i) c.points.emplace_back(at(random), at(random));
    layerAt(artwork, 1).addChild(*figure(makeFigure(true, {0.5f, 0.25f, 1, 1}, {c})));
    auto loaded = saveAndLoad(artwork, folder + "artwork.fxg");
    // Past the 10 MB that libxml2 allows one attribute by default.
    EXPECT_GT(std::filesystem::file_size(folder + "artwork.fxg"), 10u * 1000 * 1000);
    expectSame(artwork.layers(), loaded->layers());
}

TEST(ArtworkRoundTripTest, ImagesBesideAndAwayFromThePageFolder) {
    const std::string pictures = makeFolder("pictures");
    writePng(pictures + "photo.png", 6, 4);
    for (int orientation = 0; orientation < 4; ++orientation) {
        Artwork artwork(Artwork::undoPolicyPerLayer);
        // A quarter turn at double size, moved off the origin: entries that are swapped, dropped
        // or given the wrong sign on the way through the file change the result.
        layerAt(artwork, 0).setLayerImage(shapes::Image::createFromFile(pictures + "photo.png"),
                                          geom::Affinity<float>(0, 2, -2, 0, 30, -40));
        layerAt(artwork, 1).addChild(*figure(makeFigure(false, {1, 0, 0, 1}, {curve(1, {{-5, 7}, {60, 9}})}, 3)));

        // Beside: the name alone.
        auto beside = saveAndLoad(artwork, pictures + "artwork.fxg", orientation);
        expectSame(artwork.layers(), beside->layers());
        EXPECT_NE(readText(pictures + "artwork.fxg").find("@Embed('photo.png')"), std::string::npos);

        // Away: copied into the page folder, once.
        const std::string page = makeFolder("page");
        auto away = saveAndLoad(artwork, page + "artwork.fxg", orientation);
        expectSame(artwork.layers(), away->layers());
        EXPECT_EQ(layerAt(*away, 0).layerImage().provider()->path(), page + "photo.png");
        EXPECT_EQ(readText(page + "photo.png"), readText(pictures + "photo.png"));
        artwork.saveAsFXG(page + "artwork.fxg", orientation);
        // The saved artwork still refers to the original picture, so this second save meets its
        // own copy under the wanted name; as the contents are equal it is used again, not
        // numbered. Each round needs a new folder from makeFolder, since the round before ends
        // with a photo-1.png.
        EXPECT_FALSE(std::filesystem::exists(page + "photo-1.png"));
        // A different picture under the same name is not overwritten.
        writePng(page + "photo.png", 2, 2);
        auto third = saveAndLoad(artwork, page + "artwork.fxg", orientation);
        expectSame(artwork.layers(), third->layers());
        EXPECT_EQ(layerAt(*third, 0).layerImage().provider()->path(), page + "photo-1.png");
        EXPECT_EQ(layerAt(*third, 0).layerImage().width(), 6.0f);
    }
}

TEST(ArtworkRoundTripTest, GroupTransformsAreKept) {
    const std::string folder = makeFolder();
    // The legacy file's own example: a fill inside a group that doubles and moves it.
    writeText(folder + "artwork.xml",
              "<group><group transform=\"2 0 10 0 2 20\"><fill><color r=\"1\" a=\"1\"/><pts>0 0 10 0 10 10 0 10</pts>"
              "</fill><group transform=\"0 -1 5 1 0 0\"><stroke width=\"2\"><color a=\"1\"/><pts>0 0 3 4</pts>"
              "</stroke></group></group></group>");
    // The six numbers are two rows, each ending in its shift: the outer group maps (x, y) to (2x +
    // 10, 2y + 20), so the fill covers 10 to 30 by 20 to 40. The inner one maps (x, y) to (5 - y,
    // x): the stroke's (3, 4) becomes (1, 3) and then (12, 26).
    Artwork legacy(Artwork::undoPolicyPerLayer);
    legacy.load(folder + "artwork.xml");
    const geom::Box<float> expected = graphics::AllGraphicsTightBounds::calculate(legacy.layers());
    for (int orientation = 0; orientation < 4; ++orientation) {
        Artwork::convertXMLToFXG(folder + "artwork.xml", folder + "artwork.fxg", orientation);
        Artwork converted(Artwork::undoPolicyPerLayer);
        converted.loadFromFXG(folder + "artwork.fxg");
        expectSame(legacy.layers(), converted.layers());
        const geom::Box<float> bounds = graphics::AllGraphicsTightBounds::calculate(converted.layers());
        EXPECT_NEAR(bounds.x0, expected.x0, 1e-3);
        EXPECT_NEAR(bounds.x1, expected.x1, 1e-3);
        EXPECT_NEAR(bounds.y0, expected.y0, 1e-3);
        EXPECT_NEAR(bounds.y1, expected.y1, 1e-3);
        // The fill stays at 10..30 x 20..40.
        auto& outer = static_cast<graphics::Group&>(*layerAt(converted, 1).begin());
        // These bounds also take in the stroke of the inner group, so the fill's edges are checked
        // as at most 10 and at least 30 rather than for equality.
        const geom::Box<float> fill = graphics::AllGraphicsTightBounds::calculate(outer);
        EXPECT_LE(fill.x0, 10.001f);
        EXPECT_GE(fill.x1, 29.999f);
        // The group still has its own move and scale, so the transform was not multiplied into the
        // points on the way.
        EXPECT_NEAR(outer.transform().tx, 10, 1e-3);
        EXPECT_NEAR(outer.transform().m11, 2, 1e-6);
    }
}

TEST(ArtworkRoundTripTest, AnImageWithoutAPictureCostsNothing) {
    const std::string folder = makeFolder();
    // A legacy image element without a picture ("jpeg" by default) beside a fill.
    writeText(folder + "artwork.xml",
              "<group><group><image transform=\"3 0 5 0 3 5\"/><fill><color a=\"1\"/><pts>0 0 100 0 100 50</pts>"
              "</fill></group></group>");
    Artwork::convertXMLToFXG(folder + "artwork.xml", folder + "artwork.fxg", 0);
    const std::string text = readText(folder + "artwork.fxg");
    EXPECT_NE(text.find("dorvo:viewSource=\"0 0 100 50\""), std::string::npos) << text;
    // An image without a picture counts as the whole plane. If it entered the bounds, the largest
    // float, about 3.4e+38, would be written into the file; the view must come from the fill
    // alone.
    EXPECT_EQ(text.find("e+38"), std::string::npos) << text;
    Artwork artwork(Artwork::undoPolicyPerLayer);
    artwork.loadFromFXG(folder + "artwork.fxg");
    const geom::Box<float> bounds = graphics::AllGraphicsTightBounds::calculate(artwork.layers());
    EXPECT_EQ(bounds, geom::Box<float>(0, 100, 0, 50));

    // One in memory does the same on every save.
    auto empty = graphics::ImageGraphic::create(nullptr);
    layerAt(artwork, 1).addChild(*empty);
    auto again = saveAndLoad(artwork, folder + "again.fxg");
    EXPECT_EQ(graphics::AllGraphicsTightBounds::calculate(again->layers()), bounds);
}

TEST(ArtworkRoundTripTest, RefusedFilesLeaveTheArtworkAsItWas) {
    const std::string folder = makeFolder();
    Artwork artwork(Artwork::undoPolicyPerLayer);
    layerAt(artwork, 1).addChild(*figure(makeFigure(true, {0, 1, 0, 1}, {curve(1, {{0, 0}, {10, 0}, {10, 5}})})));
    artwork.saveAsFXG(folder + "good.fxg", 0);
    Artwork reference(Artwork::undoPolicyPerLayer);
    reference.loadFromFXG(folder + "good.fxg");
    // 1e39 is past the largest float, about 3.4e38, while 3e38 and -4e9 are finite floats far
    // outside the drawing space, so a check for infinity alone would let them through.
    for (const char* v : {"nan", "inf", "1e39", "3e38", "-4e9"}) {
        const std::string s(v);
        const std::string files[][2] = {
            {"a.fxg", "<Graphic><Group><Path data=\"M0 0L" + s + " 120\"/></Group></Graphic>"},
            {"b.fxg", "<Graphic><Group><Path data=\"M0 0\"><stroke><SolidColorStroke weight=\"" + s +
                          "\"/></stroke></Path></Group></Graphic>"},
            {"c.xml", "<group><fill><pts>0 0 " + s + " 120</pts></fill></group>"},
            {"d.xml", "<group><stroke width=\"" + s + "\"><pts>0 0 1 1</pts></stroke></group>"},
        };
        for (const auto& file : files) {
            writeText(folder + file[0], file[1]);
            if (file[0].back() == 'g')
                EXPECT_THROW(artwork.loadFromFXG(folder + file[0]), base::Fault) << file[1];
            else
                EXPECT_THROW(artwork.load(folder + file[0]), base::Fault) << file[1];
            // The same artwork meets all 20 files, five values in four places, and is compared
            // after each one, so the file that changed it is known.
            expectSame(reference.layers(), artwork.layers());
        }
    }
}

// An FXG file whose one layer holds a triangle in a group scaled by the given factor along x.
std::string scaledFxg(const std::string& scale) {
    // The matrix names only a and leaves the rest to their defaults, so y is not scaled. With a
    // scale of 1000 the triangle's 10 units become 10000 wide, with 100020 they become 1000200.
    return "<Graphic version=\"2.0\" viewHeight=\"100\" viewWidth=\"100\" xmlns=\"http://ns.adobe.com/fxg/2008\" "
           "xmlns:d=\"http://ns.adobe.com/fxg/2008/dt\"><Group d:type=\"layer\"><Group><transform><Transform><matrix>"
           "<Matrix a=\"" + scale + "\"/></matrix></Transform></transform><Path data=\"M0 0L10 0L10 10\"><fill>"
           "<SolidColor alpha=\"1\" color=\"#FF0000\"/></fill></Path></Group></Group></Graphic>";
}

// Coordinates inside the drawing space can still be carried outside it by groups' scales, nested or
// not: such a file is refused on reading, as it could never be saved again; within the space it loads
// and saves.
TEST(ArtworkRoundTripTest, GroupScalesThatCarryTheDrawingOutsideItsSpaceAreRefused) {
    const std::string folder = makeFolder();
    // Each figure is 10 units a side before scaling. The nested pair multiplies to 100 * 100 * 10
    // = 100000 and is refused although each group alone gives 1000; a single scale of 1000 gives
    // 10000 and is accepted. So the check has to use the combined transform.
    const struct { const char* name; std::string text; bool loads; } cases[] = {
        {"scaled.xml", "<group transform=\"100020 0 0 1 0 0\"><fill><color a=\"1\"/><pts>0 0 10 0 10 10</pts></fill></group>",
         false},
        {"nested.xml",
         "<group transform=\"100 0 0 100 0 0\"><group transform=\"100 0 0 100 0 0\"><fill><color a=\"1\"/>"
         "<pts>0 0 10 0 10 10</pts></fill></group></group>",
         false},
        {"inside.xml", "<group transform=\"1000 0 0 1000 0 0\"><fill><color a=\"1\"/><pts>0 0 10 0 10 10</pts></fill></group>",
         true},
        {"scaled.fxg",
         scaledFxg("100020"),
         false},
        {"inside.fxg",
         scaledFxg("1000"),
         true},
    };
    for (const auto& c : cases) {
        const std::string path = folder + c.name;
        writeText(path, c.text);
        Artwork artwork(Artwork::undoPolicyPerLayer);
        const bool fxg = path.back() == 'g';
        if (!c.loads) {
            EXPECT_THROW(fxg ? artwork.loadFromFXG(path) : artwork.load(path), base::Fault) << c.name;
            continue;
        }
        ASSERT_NO_THROW(fxg ? artwork.loadFromFXG(path) : artwork.load(path)) << c.name;
        // Without this a load that dropped the drawing would pass, as an empty drawing survives
        // the round trip below just as well.
        EXPECT_FALSE(artwork.tightBounds().isEmpty()) << c.name;
        auto loaded = saveAndLoad(artwork, folder + "again.fxg");
        expectSame(artwork.layers(), loaded->layers());
    }
}

TEST(ArtworkRoundTripTest, TheDeepestAcceptedDrawingSavesAndLoads) {
    const std::string folder = makeFolder();
    // The root group and 255 inside it: 256 groups, the bound.
    std::string text;
    // Half is exact in binary, so the opacity of each level can be compared for equality after
    // saving.
    for (int i = 0; i < 256; ++i) text += "<group opacity=\"0.5\">";
    text += "<fill><color a=\"1\"/><pts>0 0 4 0 4 4</pts></fill>";
    for (int i = 0; i < 256; ++i) text += "</group>";
    writeText(folder + "deep.xml", text);
    Artwork artwork(Artwork::undoPolicyPerLayer);
    artwork.load(folder + "deep.xml");
    // Both readers must accept the same depth: the legacy file is read first, then the FXG file
    // written from it. expectSame goes down all the levels too, one call inside another.
    auto loaded = saveAndLoad(artwork, folder + "deep.fxg");
    expectSame(artwork.layers(), loaded->layers());
}


// A random drawing for the snapshot tests: layers of random opacity and visibility, figures (strokes and
// fills) and now and then a moved group holding more of them.
void fillRandomly(Artwork& artwork, std::mt19937& random) {
    std::uniform_real_distribution<float> at(-1500, 1500), unit(0, 1);
    std::uniform_int_distribution<int> count(0, 7);
    auto randomFigure = [&] {
        return figure(makeFigure(unit(random) < 0.5f, {unit(random), unit(random), unit(random), 1},
                                 {curve(3, {{at(random), at(random)}, {at(random), at(random)}, {at(random), at(random)},
                                            {at(random), at(random)}})},
                                 1 + 20 * unit(random)));
    };
    const int extraLayers = std::uniform_int_distribution<int>(0, 3)(random);
    for (int i = 0; i < extraLayers; ++i) artwork.layers().addChild(*artwork.createLayer());
    for (int l = 1; l < static_cast<int>(artwork.layers().numChildren()); ++l) {
        Layer& layer = layerAt(artwork, l);
        layer.setOpacity(0.25f + 0.75f * unit(random));
        layer.setVisible(unit(random) < 0.8f);
        for (int f = count(random); f > 0; --f) layer.addChild(*randomFigure());
        if (unit(random) < 0.4f) {
            auto group = graphics::Group::create(nullptr);
            group->setTransform(geom::Affinity<float>(1, 0, 0, 1, at(random) / 10, at(random) / 10));
            for (int f = 1 + count(random); f > 0; --f) group->addChild(*randomFigure());
            // The group goes in after the figures, where getLastChild finds it: a snapshot may
            // then leave out a whole group, and change 5 has something to transform.
            layer.addChild(*group);
        }
    }
}

// Changes of every kind a drawing sees while a save writes its snapshot.
void changeRandomly(Artwork& artwork, std::mt19937& random) {
    std::uniform_real_distribution<float> at(-1500, 1500), unit(0, 1);
    for (int change = 0; change < 8; ++change) {
        const int layers = static_cast<int>(artwork.layers().numChildren());
        // Needs at least two layers. Kind 4 acts only when there are more, so one drawing layer
        // always remains to be picked.
        Layer& layer = layerAt(artwork, std::uniform_int_distribution<int>(1, layers - 1)(random));
        const int kind = std::uniform_int_distribution<int>(0, 5)(random);
        if (kind == 0 && layer.numChildren() > 0) {
            // Changes the figure in place while it stays in its layer: a snapshot that shared it
            // with the drawing would show the added line.
            if (auto* f = dynamic_cast<graphics::FigureGraphic*>(layer.getFirstChild()))
                f->mutableFigure().append(curve(1, {{at(random), at(random)}, {at(random), at(random)}}));
        } else if (kind == 1) {
            layer.addChild(*figure(makeFigure(true, {1, 0, 0, 1}, {curve(1, {{0, 0}, {at(random), 5}, {9, at(random)}})})));
        } else if (kind == 2 && layer.numChildren() > 0) {
            layer.removeLastChild();
        } else if (kind == 3) {
            layer.setOpacity(unit(random));
            layer.setVisible(!layer.visible());
        } else if (kind == 4 && layers > 2) {
            artwork.layers().removeLastChild();
        } else if (kind == 5 && layer.numChildren() > 0) {
            if (auto* g = dynamic_cast<graphics::Group*>(layer.getLastChild()))
                g->setTransform(geom::Affinity<float>(2, 0, 0, 2, at(random), 0));
        }
    }
}

// A snapshot writes the drawing as it was when taken, whatever happens to the drawing afterwards: its file
// is byte for byte the file of the drawing saved at that moment. Left out of it, a graphic and what is
// below it are missing as though they had been removed.
TEST(ArtworkRoundTripTest, ASnapshotSavesTheDrawingAsItWasWhenTaken) {
    const std::string folder = makeFolder();
    // The 24 seeds go through the four orientations six times each; even seeds, which leave a
    // graphic out, meet only orientations 0 and 2.
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Artwork artwork(Artwork::undoPolicyPerLayer);
        fillRandomly(artwork, random);
        const int orientation = static_cast<int>(seed % 4);
        // Every other seed leaves out the last child of the top layer, as a save does with a stroke under way.
        Layer& top = layerAt(artwork, static_cast<int>(artwork.layers().numChildren()) - 1);
        // Null, with nothing left out, for odd seeds and for an empty top layer.
        const graphics::Graphic* leaveOut = seed % 2 == 0 && top.numChildren() > 0 ? top.getLastChild() : nullptr;
        const Snapshot snapshot(artwork, leaveOut);
        std::shared_ptr<graphics::Graphic> leftOut;
        if (leaveOut) {
            // Keeps the graphic alive while it is out of the layer, so that it can be put back.
            leftOut = top.getLastChild()->shared_from_this();
            top.removeLastChild();
        }
        // Saved with the graphic really removed and nothing else changed, this file is what the
        // snapshot must reproduce.
        artwork.saveAsFXG(folder + "then.fxg", orientation);
        // Put back as the last child, where it was, so that changeRandomly starts from the drawing
        // the snapshot was taken of.
        if (leftOut) top.addChild(*leftOut);
        changeRandomly(artwork, random);
        snapshot.saveAsFXG(folder + "snapshot.fxg", orientation);
        // Compared as text rather than with expectSame, so even rounding or the order of
        // attributes may not differ.
        ASSERT_EQ(readText(folder + "snapshot.fxg"), readText(folder + "then.fxg"));
    }
}

}  // namespace
}  // namespace artwork
