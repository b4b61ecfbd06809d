/*
 * Checks how drawing XML turns into a tree of graphics, and which documents make the parse throw
 * base::Fault. Most tests go through parseXml, which writes the text to a file, parses that file
 * into a TreeFactory and hands the factory back so the tree can be inspected from its root. The
 * folder matters because linked images are resolved against it. The last test calls the
 * tokenizer's value parsers directly.
 */
#include "xplat/libs/sketch/v1/src/graphics/graphics_xml_consumer.h"

#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/drawing_files.h"

namespace graphics {
namespace {

using namespace graphics::testing;
using V4 = geom::Vector<4, float>;
using V2 = geom::Vector<2, float>;

// Writes the text as artwork.xml and parses it from there. Pass a folder when the XML links to
// files that must already lie beside it; with an empty name a folder is made. File names are
// appended directly, so the folder has to end in a separator. A Fault passes through to the
// caller.
std::unique_ptr<TreeFactory> parseXml(const std::string& text, std::string folder = "") {
    if (folder.empty()) folder = makeFolder();
    writeText(folder + "artwork.xml", text);
    auto factory = std::make_unique<TreeFactory>();
    GraphicsXMLConsumer().parse(*factory, folder + "artwork.xml");
    return factory;
}

TEST(GraphicsXMLConsumerTest, GroupsFillsAndStrokes) {
    auto f = parseXml(
        "<group>"
        "<group visible=\"false\" isolated=\"true\" opacity=\"0.5\" transform=\"2 0 10 0 2 20\">"
        "<fill degree=\"3\"><color r=\"1\" a=\"1\"/>"
        "<pts>0 0 1 1 2 2 3 3</pts><pts degree=\"1\">0 0 10 0 10 10 5</pts><pts>1 1 2 2</pts></fill>"
        "</group>"
        "<stroke width=\"4\"><pts> 5 6 </pts></stroke>"
        "<stroke visible=\"no\"><color a=\"1\"/></stroke>"
        "<other><group/></other>"
        "</group>");
    ASSERT_EQ(f->root->numChildren(), 1u);
    auto& top = static_cast<Group&>(f->child(0));
    // Four children are expected: the inner group, the two strokes and the group found inside
    // <other>. This is an ASSERT because the iterator offsets below would run past the end of a
    // shorter list.
    ASSERT_EQ(top.numChildren(), 4u);
    auto& inner = static_cast<Group&>(*top.begin());
    EXPECT_FALSE(inner.visible());
    EXPECT_TRUE(inner.isolated());
    EXPECT_EQ(inner.opacity(), 0.5f);
    // The file lists the matrix row by row, with the translation third in each row, while the
    // constructor takes the linear part first. So "2 0 10 0 2 20" becomes (2, 0, 0, 2, 10, 20).
    EXPECT_EQ(inner.transform(), (geom::Affinity<float>(2, 0, 0, 2, 10, 20)));
    const auto& fill = static_cast<FigureGraphic&>(*inner.begin()).figure();
    EXPECT_TRUE(fill.paint().fill);
    // Channels absent from the color element read as 0, here g and b.
    EXPECT_EQ(fill.paint().color, (V4(1, 0, 0, 1)));
    ASSERT_EQ(fill.path().size(), 3u);
    EXPECT_EQ(fill.path()[0].degree, 3);
    EXPECT_EQ(fill.path()[1].degree, 1);
    EXPECT_EQ(fill.path()[1].points.size(), 3u);  // the lone 5 is dropped
    // The third curve has degree 1 like the pts before it, not the 3 given on the fill. With
    // degree 3 its two points would be refused, as OnlyCurvesADrawingFileHoldsAreRead shows.
    EXPECT_EQ(fill.path()[2].degree, 1);
    const auto& stroke = static_cast<FigureGraphic&>(*(top.begin() + 1)).figure();
    EXPECT_FALSE(stroke.paint().fill);
    EXPECT_EQ(stroke.paint().width, 4.0f);
    // Without a color element the stroke's color is all zeros, alpha included; the next stroke
    // gets alpha 1 from its own color element.
    EXPECT_EQ(stroke.paint().color, (V4(0, 0, 0, 0)));
    EXPECT_EQ(stroke.path()[0].points[0], (V2(5, 6)));
    auto& bare = static_cast<FigureGraphic&>(*(top.begin() + 2));
    EXPECT_FALSE(bare.visible());
    // No width attribute was given, so this is the default of 1.
    EXPECT_EQ(bare.figure().paint().width, 1.0f);
    EXPECT_EQ(bare.figure().paint().color, (V4(0, 0, 0, 1)));
    // A group inside an unlisted element is still read.
    EXPECT_NE(dynamic_cast<Group*>(&*(top.begin() + 3)), nullptr);
}

TEST(GraphicsXMLConsumerTest, Images) {
    const std::string folder = makeFolder();
    writePng(folder + "photo.png", 6, 3);
    auto f = parseXml("<group><image transform=\"1 0 5 0 1 6\"/>"
                      "<image format=\"link\" path=\"photo.png\" visible=\"false\"/></group>",
                      folder);
    auto& top = static_cast<Group&>(f->child(0));
    auto& none = static_cast<ImageGraphic&>(*top.begin());
    // An image element without a format still produces a graphic, one that has no provider but
    // keeps its transform.
    EXPECT_EQ(none.image().provider(), nullptr);
    EXPECT_EQ(none.transform(), (geom::Affinity<float>(1, 0, 0, 1, 5, 6)));
    auto& linked = static_cast<ImageGraphic&>(*(top.begin() + 1));
    // The relative link is joined to the folder of the XML file.
    EXPECT_EQ(linked.image().provider()->path(), folder + "photo.png");
    EXPECT_FALSE(linked.visible());
}

TEST(GraphicsXMLConsumerTest, FailuresAndHarmlessDocuments) {
    const std::string folder = makeFolder();
    auto empty = parseXml("<unknown><thing/></unknown>", folder);
    EXPECT_EQ(empty->root->numChildren(), 0u);
    // The first entry has mismatched tags, the next three link to images outside the folder or
    // absent from it, and the last declares an entity in its document type. All must end in a
    // Fault and not in a partly built tree.
    const char* bad[] = {
        "<group><fill></group>",
        "<group><image format=\"link\" path=\"../../etc/passwd\"/></group>",
        "<group><image format=\"link\" path=\"/etc/passwd\"/></group>",
        "<group><image format=\"link\" path=\"missing.png\"/></group>",
        "<?xml version=\"1.0\"?><!DOCTYPE group [<!ENTITY a \"1 1\">]><group><fill><pts>&a;</pts></fill></group>",
    };
    for (const char* text : bad) EXPECT_THROW(parseXml(text, folder), base::Fault) << text;
    TreeFactory factory;
    EXPECT_THROW(GraphicsXMLConsumer().parse(factory, folder + "missing.xml"), base::Fault);
}

TEST(GraphicsXMLConsumerTest, OnlyCurvesADrawingFileHoldsAreRead) {
    const std::string folder = makeFolder();
    // Degree 1 takes the point counts tried here, and is what a fill without the attribute gets.
    // Degree 3 needs 3k + 1 points, or none: 1, 4 and 7 pass, while 2, 3 and 5 fail. Degrees 0, 2,
    // -1 and 4 are refused; the rows for 2 and 4 have 3 and 5 points, which would fit those
    // degrees, so it is the degree itself that fails.
    struct Case {
        const char* fill;
        const char* pts;
        bool reads;
    } cases[] = {
        {"", "0 0 1 1 2 2", true},
        {" degree=\"1\"", "0 0", true},
        {" degree=\"3\"", "0 0 1 1 2 2 3 3", true},
        {" degree=\"3\"", "0 0 1 1 2 2 3 3 4 4 5 5 6 6", true},
        {" degree=\"3\"", "0 0", true},
        {" degree=\"3\"", "", true},
        {" degree=\"3\"", "0 0 1 1", false},
        {" degree=\"3\"", "0 0 1 1 2 2", false},
        {" degree=\"3\"", "0 0 1 1 2 2 3 3 4 4", false},
        {" degree=\"0\"", "0 0 10 0 10 10", false},
        {" degree=\"2\"", "0 0 1 1 2 2", false},
        {" degree=\"-1\"", "0 0 1 1", false},
        {" degree=\"4\"", "0 0 1 1 2 2 3 3 4 4", false},
    };
    for (const auto& c : cases) {
        // The attribute text brings its own leading space, because it follows "<fill" directly.
        const std::string text = std::string("<group><fill") + c.fill + "><pts>" + c.pts + "</pts></fill></group>";
        if (c.reads) {
            EXPECT_NO_THROW(parseXml(text, folder)) << text;
        } else {
            EXPECT_THROW(parseXml(text, folder), base::Fault) << text;
        }
    }
}

TEST(GraphicsXMLConsumerTest, ValueForms) {
    geom::Affinity<float> m = geom::Affinity<float>::identity();
    xml::Tokenizer::parseAffinity("1 2 3", m);
    // Missing numbers become 0 and do not keep what m held: the identity's 1 in the second row is
    // lost. The third number lands fifth in the constructor, as the x translation.
    EXPECT_EQ(m, (geom::Affinity<float>(1, 2, 0, 0, 3, 0)));
    bool b = true;
    xml::Tokenizer::parseBool(" true ", b);
    EXPECT_TRUE(b);
    // The match is case-sensitive. As b was true beforehand, the false shows that other text
    // overwrites the old value.
    xml::Tokenizer::parseBool("TRUE", b);
    EXPECT_FALSE(b);
    int i = 7;
    // A null text, as for an absent attribute, leaves the value alone, whereas text that is no
    // number sets it to 0.
    xml::Tokenizer::parseInt(nullptr, i);
    EXPECT_EQ(i, 7);
    xml::Tokenizer::parseInt("x", i);
    EXPECT_EQ(i, 0);
    float f = 1;
    // The exponent is understood, 2.5e1 being 25, and reading stops at the space before the 9.
    xml::Tokenizer::parseFloat("2.5e1 9", f);
    EXPECT_EQ(f, 25.0f);
}

}  // namespace
}  // namespace graphics
