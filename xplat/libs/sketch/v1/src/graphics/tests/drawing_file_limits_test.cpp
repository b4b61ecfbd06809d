// What the drawing-file readers refuse and the writer will not write: numbers that are not
// finite, coordinates and widths outside the drawing space, groups nested past the bound.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/base/platform/file_stream_sink.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/drawing_file_limits.h"
#include "xplat/libs/sketch/v1/src/graphics/enumerators.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_fxg_consumer.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_fxg_producer.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_xml_consumer.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/drawing_files.h"

namespace graphics {
namespace {

using namespace graphics::testing;

enum class Format { Fxg, Legacy };

// True when the text, written to a file, is read without a fault.
bool reads(Format format, const std::string& text) {
    // Each test has a home folder of its own: no folder outlives it.
    const std::string folder = makeFolder("limits");
    // One of the FXG places embeds a.png, so the image has to stand beside the drawing. Without it
    // a refusal could come from the missing picture and not from the number under test.
    writePng(folder + "a.png", 4, 3);
    const std::string path = folder + (format == Format::Fxg ? "artwork.fxg" : "artwork.xml");
    writeText(path, text);
    TreeFactory factory;
    try {
        // The tree that the factory builds is not looked at here. The answer depends on whether
        // parse returns or throws, so a value that is read but altered would go unnoticed.
        if (format == Format::Fxg)
            GraphicsFXGConsumer().parse(factory, path);
        else
            GraphicsXMLConsumer().parse(factory, path);
    } catch (const base::Fault& fault) {
        // A fault with another code still gives false, so a caller that expects a refusal goes on,
        // but this line marks the test as failed. Exceptions of types unrelated to base::Fault are
        // not caught here and end the test.
        EXPECT_EQ(fault.code(), 1);
        return false;
    }
    return true;
}

// The root attributes are pasted straight after the version attribute, so a non-empty value must
// begin with its own space, as " dorvo:viewSource=..." does in the tables below.
std::string fxg(const std::string& body, const std::string& rootAttributes = "") {
    return "<Graphic version=\"2.0\"" + rootAttributes + ">" + body + "</Graphic>";
}

// One spot in a drawing where a number can stand. text builds a complete document around v; it is
// a plain function pointer, so the lambdas in the tables cannot capture anything. name labels
// failures, and the names "width" and "weight" also select the rules for widths in the test, so
// renaming those two entries changes what is checked.
struct Place {
    Format format;
    const char* name;
    std::string (*text)(const std::string& v);
};

// Places where a coordinate or a width stands.
const Place kMeasures[] = {
    {Format::Fxg, "path x", [](const std::string& v) { return fxg("<Path data=\"M0 0L" + v + " 120\"/>"); }},
    {Format::Fxg, "path y", [](const std::string& v) { return fxg("<Path data=\"M0 " + v + "\"/>"); }},
    {Format::Fxg, "curve point",
     [](const std::string& v) { return fxg("<Path data=\"M0 0C1 1 2 2 " + v + " " + v + "\"/>"); }},
    {Format::Fxg, "weight",
     [](const std::string& v) {
         return fxg("<Path data=\"M0 0\"><stroke><SolidColorStroke weight=\"" + v + "\"/></stroke></Path>");
     }},
    {Format::Fxg, "view box",
     [](const std::string& v) { return fxg("<Path data=\"M0 0\"/>", " dorvo:viewSource=\"" + v + " 0 10 10\""); }},
    {Format::Fxg, "image tx",
     [](const std::string& v) {
         // The matrix gives tx alone, so the value under test is the one number in it and the
         // accepted cases also show that the other entries may be left out.
         return fxg("<BitmapImage source=\"@Embed('a.png')\"><transform><Transform><matrix><Matrix tx=\"" + v +
                    "\"/></matrix></Transform></transform></BitmapImage>");
     }},
    {Format::Fxg, "group ty",
     [](const std::string& v) {
         // The group has no children, so a refusal must come from reading its matrix and cannot
         // come from content that the matrix would move.
         return fxg("<Group><transform><Transform><matrix><Matrix ty=\"" + v +
                    "\"/></matrix></Transform></transform></Group>");
     }},
    {Format::Legacy, "pts x", [](const std::string& v) { return "<group><fill><pts>0 0 " + v + " 120</pts></fill></group>"; }},
    {Format::Legacy, "pts y", [](const std::string& v) { return "<group><fill><pts>0 " + v + "</pts></fill></group>"; }},
    {Format::Legacy, "width",
     [](const std::string& v) { return "<group><stroke width=\"" + v + "\"><pts>0 0</pts></stroke></group>"; }},
    {Format::Legacy, "transform tx",
     [](const std::string& v) { return "<group transform=\"1 0 " + v + " 0 1 0\"/>"; }},
    {Format::Legacy, "image ty", [](const std::string& v) { return "<image transform=\"1 0 0 0 1 " + v + "\"/>"; }},
};

// Places where any finite number will do.
const Place kNumbers[] = {
    {Format::Fxg, "fill alpha",
     [](const std::string& v) {
         return fxg("<Path data=\"M0 0\"><fill><SolidColor alpha=\"" + v + "\"/></fill></Path>");
     }},
    {Format::Fxg, "stroke alpha",
     [](const std::string& v) {
         return fxg("<Path data=\"M0 0\"><stroke><SolidColorStroke alpha=\"" + v + "\"/></stroke></Path>");
     }},
    {Format::Fxg, "group alpha", [](const std::string& v) { return fxg("<Group alpha=\"" + v + "\"/>"); }},
    {Format::Fxg, "view box height",
     [](const std::string& v) { return fxg("", " dorvo:viewSource=\"0 0 10 " + v + "\""); }},
    {Format::Fxg, "group matrix a",
     [](const std::string& v) {
         // An entry of the linear part scales and is no position, so it stands in the table of
         // plain numbers and is not held to the coordinate range by this test.
         return fxg("<Group><transform><Transform><matrix><Matrix a=\"" + v +
                    "\"/></matrix></Transform></transform></Group>");
     }},
    {Format::Legacy, "colour", [](const std::string& v) { return "<fill><color g=\"" + v + "\"/></fill>"; }},
    {Format::Legacy, "opacity", [](const std::string& v) { return "<group opacity=\"" + v + "\"/>"; }},
    {Format::Legacy, "transform m11", [](const std::string& v) { return "<group transform=\"1 0 0 0 " + v + " 0\"/>"; }},
};

TEST(DrawingFileLimitsTest, ReadersRefuseWhatLiesOutsideTheDrawingSpace) {
    // The values approach the limit from several sides. 1e39 is above the largest float, about
    // 3.4e38, while 3e38 still fits in a float and must be refused for its size. -4e9 lies below
    // the range of a 32-bit integer, and 32770 is only just past the upper edge at 32768.
    const std::string outside[] = {"nan", "-nan", "inf", "-inf", "1e39", "3e38", "-4e9", "32770"};
    // Both edges belong to the space: -32768 and 32768 themselves must be read.
    const std::string inside[] = {"0", "-32768", "32768", "1800.5"};
    for (const Place& place : kMeasures) {
        // The legacy width and the FXG weight are widths: none negative, none wider than the space.
        const bool width = std::string(place.name) == "width" || std::string(place.name) == "weight";
        for (const std::string& v : outside) {
            // 32770 is too far out for a coordinate but is a permitted width, since widths may go
            // up to 65536.
            if (width && v == "32770") continue;
            EXPECT_FALSE(reads(place.format, place.text(v))) << place.name << " " << v;
        }
        for (const std::string& v : inside) {
            // -32768 is a valid coordinate but no valid width; the refusal of negative widths is
            // checked with -1 below.
            if (width && v[0] == '-') continue;
            EXPECT_TRUE(reads(place.format, place.text(v))) << place.name << " " << v;
        }
        if (!width) continue;
        // A width runs from 0 to 65536, which is the distance from -32768 to 32768. So 65536 is
        // read and 65537, the next whole number, is refused.
        EXPECT_FALSE(reads(place.format, place.text("-1"))) << place.name;
        EXPECT_FALSE(reads(place.format, place.text("65537"))) << place.name;
        EXPECT_TRUE(reads(place.format, place.text("65536"))) << place.name;
    }
    for (const Place& place : kNumbers) {
        // Only values that are not finite, or that overflow a float as 1e39 does, are tried. Large
        // finite numbers are left out because these places have no range that the test could name.
        for (const char* v : {"nan", "inf", "-inf", "1e39"})
            EXPECT_FALSE(reads(place.format, place.text(v))) << place.name << " " << v;
        EXPECT_TRUE(reads(place.format, place.text("0.5"))) << place.name;
    }
}

// The root Graphic element is not part of the count: nestedFxg(2) gives Graphic, Group, Group and
// then the path.
std::string nestedFxg(int groups) {
    std::string text = "<Graphic version=\"2.0\">";
    for (int i = 0; i < groups; ++i) text += "<Group>";
    text += "<Path data=\"M1 2L3 4\"/>";
    for (int i = 0; i < groups; ++i) text += "</Group>";
    return text + "</Graphic>";
}

// There is no wrapper here, so the outermost group is the root element and does count:
// nestedLegacy(2) is two group elements around one fill.
std::string nestedLegacy(int groups) {
    std::string text;
    for (int i = 0; i < groups; ++i) text += "<group>";
    text += "<fill><pts>1 2 3 4</pts></fill>";
    for (int i = 0; i < groups; ++i) text += "</group>";
    return text;
}

TEST(DrawingFileLimitsTest, NestingIsBounded) {
    // Each format is tried exactly at the bound and one past it, so a reader that is off by one in
    // either direction fails.
    const int bound = drawing_file::kMaxGroupDepth;
    EXPECT_TRUE(reads(Format::Fxg, nestedFxg(bound)));
    EXPECT_FALSE(reads(Format::Fxg, nestedFxg(bound + 1)));
    EXPECT_TRUE(reads(Format::Legacy, nestedLegacy(bound)));
    EXPECT_FALSE(reads(Format::Legacy, nestedLegacy(bound + 1)));
    // Far past the bound: refused by the element count before anything walks it.
    EXPECT_FALSE(reads(Format::Fxg, nestedFxg(120000)));
    EXPECT_FALSE(reads(Format::Legacy, nestedLegacy(120000)));
    // Unknown elements count too.
    std::string unknown;
    // The unknown elements alone exceed the element bound by one, whether or not the root is
    // counted. Hardly any group elements are involved, so the group bound cannot be what refuses
    // the text.
    for (int i = 0; i < drawing_file::kMaxElementDepth + 1; ++i) unknown += "<x>";
    for (int i = 0; i < drawing_file::kMaxElementDepth + 1; ++i) unknown += "</x>";
    EXPECT_FALSE(reads(Format::Fxg, fxg(unknown)));
    EXPECT_FALSE(reads(Format::Legacy, "<group>" + unknown + "</group>"));
}


// A layer holding one figure graphic; `change` spoils it.
std::shared_ptr<Group> drawing(const std::function<void(Group&, FigureGraphic&)>& change) {
    auto root = Group::create(nullptr);
    auto layer = Group::create(nullptr);
    // The save writes the children of the root and not the root itself, so the layer is needed for
    // its opacity and transform to reach the file.
    root->addChild(*layer);
    auto figure = FigureGraphic::create(nullptr);
    // The spoilers rely on this shape: one curve of degree 1 with two points, so that points[1]
    // exists, and a stroke of width 2, so that the width matters.
    figure->setFigure(makeFigure(false, {0, 0, 1, 1}, {curve(1, {{0, 0}, {100, 50}})}, 2));
    layer->addChild(*figure);
    // The change runs once the tree is complete and works on the objects inside it, so it can
    // spoil the layer as well as the figure.
    change(*layer, *figure);
    return root;
}

TEST(DrawingFileLimitsTest, TheWriterRefusesWhatTheReadersWouldAndKeepsTheOldFile) {
    const std::string folder = makeFolder();
    const std::string path = folder + "artwork.fxg";
    saveDrawing(*drawing([](Group&, FigureGraphic&) {}), path);
    const std::string before = readText(path);
    // The unspoiled drawing must be readable, or the refusals below would prove nothing about the
    // spoiled values. reads works on a copy in a folder of its own and leaves path alone.
    ASSERT_TRUE(reads(Format::Fxg, before));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each entry spoils one value of an otherwise good drawing. Some are not numbers at all;
    // others are finite but out of range, such as the point at 40000, past 32768, or the width of
    // 1e30, past 65536.
    const std::function<void(Group&, FigureGraphic&)> spoilers[] = {
        [&](Group&, FigureGraphic& f) { f.mutableFigure().mutablePaint().width = nan; },
        [&](Group&, FigureGraphic& f) { f.mutableFigure().mutablePaint().width = 1e30f; },
        [&](Group&, FigureGraphic& f) { f.mutableFigure().mutablePath()[0].points[1] = {3e38f, 3e38f}; },
        [&](Group&, FigureGraphic& f) { f.mutableFigure().mutablePath()[0].points[1] = {40000, 0}; },
        [&](Group&, FigureGraphic& f) { f.mutableFigure().mutablePaint().color[3] = nan; },
        [&](Group& g, FigureGraphic&) { g.setOpacity(nan); },
        [&](Group& g, FigureGraphic&) { g.setTransform(geom::Affinity<float>(nan, 0, 0, 1, 0, 0)); },
        [&](Group& g, FigureGraphic&) { g.setTransform(geom::Affinity<float>::translation(1e9f, 0)); },
    };
    int i = 0;
    for (const auto& spoil : spoilers) {
        // The tree is built anew for each entry, so one spoiled value cannot cause the refusal
        // expected of the next.
        auto root = drawing(spoil);
        EXPECT_THROW(saveDrawing(*root, path), base::Fault) << i;
        // A refused save must leave the earlier file byte for byte as it was. This also holds the
        // next round to the same starting point.
        EXPECT_EQ(readText(path), before) << i;
        ++i;
    }
}

TEST(DrawingFileLimitsTest, TheWriterWritesNoDeeperThanTheReadersRead) {
    const std::string folder = makeFolder();
    for (int depth : {drawing_file::kMaxGroupDepth, drawing_file::kMaxGroupDepth + 1}) {
        // depth Group elements below the root element, a figure in the innermost.
        auto root = Group::create(nullptr);
        // The raw pointer stays valid after g goes out of scope because the parent keeps its child
        // alive.
        Group* at = root.get();
        for (int i = 0; i < depth; ++i) {
            auto g = Group::create(nullptr);
            at->addChild(*g);
            at = g.get();
        }
        auto figure = FigureGraphic::create(nullptr);
        // A fill needs no width, so the default of 0 is enough, and depth is the one thing that
        // can make this drawing fail.
        figure->setFigure(makeFigure(true, {0, 0, 1, 1}, {curve(1, {{0, 0}, {100, 50}})}));
        at->addChild(*figure);
        const std::string path = folder + "deep" + std::to_string(depth) + ".fxg";
        if (depth <= drawing_file::kMaxGroupDepth) {
            saveDrawing(*root, path);
            // The writer's own output goes back through the reader, which ties the two bounds
            // together: a depth the writer accepts must also be one the reader accepts.
            EXPECT_TRUE(reads(Format::Fxg, readText(path)));
        } else {
            EXPECT_THROW(saveDrawing(*root, path), base::Fault) << depth;
        }
    }
}

}  // namespace
}  // namespace graphics
