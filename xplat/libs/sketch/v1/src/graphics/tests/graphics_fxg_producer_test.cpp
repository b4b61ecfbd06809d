/*
 * Checks the FXG text written for a drawing, from whole files down to single numbers and colours.
 * Drawing builds a tree and registers its layers with a SetInspector; write() measures the tree,
 * opens a GraphicsFXGProducer on a StringSink, sends the children through it back to front and
 * closes it. One test compares the complete text, and several others search it for the fragment
 * they are about. The file's y axis runs the other way from the drawing's, so expected points have
 * y counted from the top of the view.
 */
#include "xplat/libs/sketch/v1/src/graphics/graphics_fxg_producer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>

#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/enumerators.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/drawing_files.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"

namespace graphics {
namespace {

using namespace graphics::testing;

// Collects the output in memory. It must outlive the producer's use of it, from open() to close().
struct StringSink : base::Sink {
    std::string text;
    void write(const unsigned char* b, const unsigned char* e) override { text.append(b, e); }
    void flush() override {}
};

// Tells the producer which groups are layers, by address. A group that is not in the set is
// written as a plain Group, without the layer type or the view's rotation.
struct SetInspector : GraphicsFXGProducer::Inspector {
    std::set<const Group*> layers;
    bool isLayerGroup(const Group& g) const override { return layers.count(&g) != 0; }
};

// Writes the children of root as the artwork's save does.
std::string write(const Group& root, const SetInspector& inspector, int orientation = 0,
                  const std::string& path = "/pages/p/artwork.fxg") {
    // The bounds must be complete before open(), because the root element, which comes first in
    // the file, states the size of the view.
    geom::Box<float> bounds = geom::Box<float>::empty();
    AllGraphicsTightBounds(bounds).add(root);
    StringSink sink;
    GraphicsFXGProducer producer(inspector);
    ConstAllDFEnumerator enumerator(producer);
    producer.open(sink, path, bounds, orientation);
    // Visits the children and not the root itself, so the root gets no Group element of its own.
    root.visitChildrenBackToFront(enumerator);
    producer.close();
    // Read after close(), when the closing tag has been written.
    return sink.text;
}

const std::string kNamespaces =
    " xmlns=\"http://ns.adobe.com/fxg/2008\" xmlns:d=\"http://ns.adobe.com/fxg/2008/dt\" xmlns:dorvo=\"urn:dorvo:fxg\"";

struct Drawing {
    std::shared_ptr<Group> root = Group::create(nullptr);
    SetInspector inspector;
    // Adds a group and registers it as a layer, which is what gives it d:type="layer" in the
    // output. The root keeps it alive, so the reference stays valid as long as the drawing does.
    Group& addLayer() {
        auto layer = Group::create(nullptr);
        root->addChild(*layer);
        inspector.layers.insert(layer.get());
        return *layer;
    }
    FigureGraphic& addFigure(Group& g, const shapes::Figure& f) {
        auto graphic = FigureGraphic::create(nullptr);
        graphic->setFigure(f);
        g.addChild(*graphic);
        // The group now holds the graphic, so the reference outlives the local pointer.
        return *graphic;
    }
};

// Spans 100 × 50 with one corner at the origin, so the view's width, height and offsets can be
// told apart in the text.
shapes::Figure triangle(geom::Vector<4, float> colour = {1, 0, 0, 1}) {
    return makeFigure(true, colour, {curve(1, {{0, 0}, {100, 0}, {100, 50}})});
}

// The view is 50 high, so (0, 0) is written as "0 50" and (100, 50) as "100 0". The second layer
// is empty and hidden but is still written, and `visible` appears just where it is false.
TEST(GraphicsFXGProducerTest, GoldenTriangle) {
    Drawing d;
    d.addFigure(d.addLayer(), triangle());
    d.addLayer().setVisible(false);
    EXPECT_EQ(write(*d.root, d.inspector),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
              "<Graphic version=\"2.0\" viewHeight=\"50\" viewWidth=\"100\" dorvo:version=\"1.0.1\" "
              "dorvo:viewSource=\"0 0 100 50\" dorvo:viewOrientation=\"0\"" +
                  kNamespaces +
                  ">\n"
                  "<Group d:type=\"layer\">\n"
                  "<Path data=\"M0 50L100 50 100 0\">\n"
                  "<fill><SolidColor alpha=\"1\" color=\"#FF0000\"/></fill>\n"
                  "</Path>\n"
                  "</Group>\n"
                  "<Group visible=\"false\" d:type=\"layer\">\n"
                  "</Group>\n"
                  "</Graphic>");
}

TEST(GraphicsFXGProducerTest, EmptyDrawingHasAZeroView) {
    Drawing d;
    // Nothing was added to the bounds, so they are still the empty box; the text must show zeros
    // and not that box's own limits.
    const std::string text = write(*d.root, d.inspector);
    EXPECT_NE(text.find("viewHeight=\"0\" viewWidth=\"0\""), std::string::npos);
    EXPECT_NE(text.find("dorvo:viewSource=\"0 0 0 0\""), std::string::npos);
}

TEST(GraphicsFXGProducerTest, NumberAndColourForms) {
    // Eight significant digits: 123456789 is rounded to 1.2345679e+08. 1e-5 prints as
    // 9.9999997e-06 because the nearest float lies slightly below it.
    struct Case {
        float value;
        const char* text;
    } floats[] = {{1.0f / 3.0f, "0.33333334"}, {1e-5f, "9.9999997e-06"}, {123456789.0f, "1.2345679e+08"},
                  {100.0f, "100"}, {-2.5f, "-2.5"}};
    // The process locale must not change the decimal point.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string the pointer refers to.
    std::string saved = old ? old : "C";
    // German uses a decimal comma, so locale-dependent formatting would give "0,33333334".
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const Case& c : floats) {
        char buffer[64];
        // formatFloat returns the end of what it wrote, and the string is built from that range
        // without relying on a terminator.
        EXPECT_EQ(std::string(buffer, fxg::formatFloat(buffer, c.value)), c.text);
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());

    // Channels are cut down, not rounded: 0.5 × 255 = 127.5 gives 7F.
    struct ColourCase {
        geom::Vector<4, float> rgba;
        std::uint32_t rgb;
    } colours[] = {{{1, 0.5, 0, 1}, 0xFF7F00}, {{0.2, 0.2, 0.2, 1}, 0x333333}, {{-1, 2, 0, 1}, 0x00FE00}};
    for (const ColourCase& c : colours) EXPECT_EQ(fxg::color::fromComponents(c.rgba).rgb, c.rgb);
}

// The file's number form is printf's "%.8g" of the float, in the "C" locale the tests run in.
TEST(GraphicsFXGProducerTest, NumbersMatchPrintf) {
    // A fixed seed, so a failure comes back on the next run.
    std::mt19937 random(3);
    std::uniform_int_distribution<std::uint32_t> bits;
    // Values around the places where %g changes form: 1e-4 is still written out while 1e-5 takes
    // an exponent, and so does 1e8, which has more digits than the precision of 8. 1.00390625 lies
    // exactly halfway between two 8-digit results, and -0.0 must keep its sign.
    std::vector<float> values = {0.0f, -0.0f, 1.00390625f, 0.3f, 1e-5f, 1e-4f, 99999999.0f, 1e8f, 16777217.0f};
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns reach the full range of exponents, including denormals. Infinities
        // and NaN are left out below.
        std::uint32_t b = bits(random);
        float f;
        std::memcpy(&f, &b, sizeof f);
        if (std::isfinite(f)) values.push_back(f);
        // Adds values the size of ordinary coordinates, in steps of 1/64 from -1562.5 up to just
        // under 1562.5.
        values.push_back(float(int(b % 200000) - 100000) / 64.0f);
    }
    for (float v : values) {
        char expected[64], actual[64];
        std::snprintf(expected, sizeof expected, "%.8g", double(v));
        EXPECT_EQ(std::string(actual, fxg::formatFloat(actual, v)), expected);
    }
}

TEST(GraphicsFXGProducerTest, OrientationsTurnTheView) {
    // An odd number of quarter turns swaps width and height. The layer's x and y bring the turned
    // drawing back into the view: rotating by 90 degrees sends (x, y) to (-y, x), and y reaches
    // 50, so x = 50 is added.
    struct Case {
        int orientation;
        const char* root;
        const char* layer;
    } cases[] = {
        {1, "viewHeight=\"100\" viewWidth=\"50\"", "<Group rotation=\"90\" x=\"50\" y=\"0\" d:type=\"layer\">"},
        {2, "viewHeight=\"50\" viewWidth=\"100\"", "<Group rotation=\"180\" x=\"100\" y=\"50\" d:type=\"layer\">"},
        {3, "viewHeight=\"100\" viewWidth=\"50\"", "<Group rotation=\"270\" x=\"0\" y=\"100\" d:type=\"layer\">"},
    };
    for (const Case& c : cases) {
        Drawing d;
        Group& layer = d.addLayer();
        d.addFigure(layer, triangle());
        auto inner = Group::create(nullptr);
        // The opacity gives the inner group a tag that can be searched for.
        inner->setOpacity(0.5f);
        layer.addChild(*inner);
        const std::string text = write(*d.root, d.inspector, c.orientation);
        EXPECT_NE(text.find(c.root), std::string::npos) << text;
        EXPECT_NE(text.find(c.layer), std::string::npos) << text;
        EXPECT_NE(text.find("dorvo:viewOrientation=\"" + std::to_string(90 * c.orientation) + "\""), std::string::npos);
        // An inner group never carries the rotation.
        EXPECT_NE(text.find("<Group alpha=\"0.5\">\n"), std::string::npos) << text;
    }
}

TEST(GraphicsFXGProducerTest, StrokesAndCurvesBackToBack) {
    Drawing d;
    Group& layer = d.addLayer();
    // Sets the view to 100 × 50, so a stroke point (10, 10) is written as "10 40".
    d.addFigure(layer, triangle());
    d.addFigure(layer, makeFigure(false, {0, 0, 1, 0.5},
                                  {curve(1, {{10, 10}, {20, 20}}), curve(3, {{10, 10}, {11, 11}, {12, 12}, {13, 13}})}, 4))
        .setVisible(false);
    // The curve starts with its own M although it shares that point with the line, because L and C
    // may not follow each other in one run. C lists three points; the fourth is the start.
    const std::string text = write(*d.root, d.inspector);
    EXPECT_NE(text.find("<Path visible=\"false\" data=\"M10 40L20 30M10 40C11 39 12 38 13 37\">\n"
                        "<stroke><SolidColorStroke weight=\"4\" alpha=\"0.5\" color=\"#0000FF\"/></stroke>\n"),
              std::string::npos)
        << text;
}

TEST(GraphicsFXGProducerTest, ImagesReferToTheirFilesRelativelyAndEscaped) {
    const std::string folder = makeFolder();
    struct Case {
        std::string file;
        std::string source;
    } cases[] = {
        {folder + "img1.png", "@Embed('img1.png')"},
        {folder + "a&b \"<q>\".png", "@Embed('a&amp;b &quot;&lt;q&gt;&quot;.png')"},
    };
    for (const Case& c : cases) {
        // The file must exist before createFromFile can load it.
        writePng(c.file, 4, 2);
        Drawing d;
        auto image = ImageGraphic::create(nullptr);
        image->setImage(shapes::Image::createFromFile(c.file));
        image->setTransform(geom::Affinity<float>(2, 0, 0, 2, 10, 20));
        d.addLayer().addChild(*image);
        d.addLayer().addChild(*ImageGraphic::create(nullptr));  // no image: nothing written
        // The drawing is placed in the image's folder, which is what makes the source a bare file
        // name.
        const std::string text = write(*d.root, d.inspector, 0, folder + "artwork.fxg");
        EXPECT_NE(text.find("<BitmapImage source=\"" + c.source +
                            "\"><transform><Transform><matrix><Matrix a=\"2\" b=\"0\" c=\"0\" d=\"2\""),
                  std::string::npos)
            << text;
        // Looking again from one character past the first match finds nothing, so the graphic
        // without an image left no element.
        EXPECT_EQ(text.find("<BitmapImage", text.find("<BitmapImage") + 1), std::string::npos);
    }
    Drawing d;
    GraphicsFXGProducer producer(d.inspector);
    StringSink sink;
    // relativePath() measures against the folder of the path given here, so open() must come
    // first.
    producer.open(sink, "/a/b/artwork.fxg", geom::Box<float>::empty(), 0);
    EXPECT_EQ(producer.relativePath("/a/b/x.png"), "x.png");
    // A file outside the drawing's folder keeps its full path; no "../" is built.
    EXPECT_EQ(producer.relativePath("/a/c/x.png"), "/a/c/x.png");
}

}  // namespace
}  // namespace graphics
