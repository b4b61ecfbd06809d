/*
 * Reads FXG files into a tree of groups, figures and images, and checks that damaged files and
 * images outside the drawing's folder are refused. Many tests go through parseText, which writes a
 * string to artwork.fxg and lets GraphicsFXGConsumer fill a TreeFactory, whose root holds the
 * result. One test saves a drawing first and compares what comes back with the original. A refused
 * file raises base::Fault, which failsToParse turns into a bool, while the path data parser,
 * called directly, raises std::logic_error.
 */
#include "xplat/libs/sketch/v1/src/graphics/graphics_fxg_consumer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/base/platform/file_stream_sink.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/enumerators.h"
#include "xplat/libs/sketch/v1/src/graphics/graphics_fxg_producer.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/drawing_files.h"
#include "xplat/libs/sketch/v1/src/shapes/path.h"

namespace graphics {
namespace {

using namespace graphics::testing;
using V4 = geom::Vector<4, float>;
using V2 = geom::Vector<2, float>;


const std::string kHead = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

// Without `rootAttributes` the root has no view box, so the reader applies its default mapping,
// which turns the y axis over: a file point (3, 4) is read as (3, -4).
std::string graphicFile(const std::string& body, const std::string& rootAttributes = "") {
    return kHead + "<Graphic version=\"2.0\"" + rootAttributes + ">" + body + "</Graphic>";
}

// Parses text written to a file in its own folder; returns the factory.
std::unique_ptr<TreeFactory> parseText(const std::string& text, std::string folder = "") {
    // A given folder must end in a slash, because the file name is appended directly. Pass one
    // when the drawing refers to images; otherwise a new folder is made. A second call with the
    // same folder overwrites artwork.fxg.
    if (folder.empty()) folder = makeFolder();
    writeText(folder + "artwork.fxg", text);
    // The tests hold references into the tree, so they must keep the returned factory while they
    // use them.
    auto factory = std::make_unique<TreeFactory>();
    GraphicsFXGConsumer().parse(*factory, folder + "artwork.fxg");
    return factory;
}

void expectNear(const std::vector<geom::Vector<2, float>>& a, const std::vector<geom::Vector<2, float>>& b) {
    // Guards the indexing below. A failed assertion leaves this helper alone; the calling test
    // goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i][0], b[i][0], 1e-3);
        EXPECT_NEAR(a[i][1], b[i][1], 1e-3);
    }
}

// Compares the six entries with an absolute tolerance of 1e-3, since a trip through decimal text
// and the view mapping can round them.
void expectNear(const geom::Affinity<float>& a, const geom::Affinity<float>& b) {
    const float x[] = {a.m00, a.m01, a.m10, a.m11, a.tx, a.ty};
    const float y[] = {b.m00, b.m01, b.m10, b.m11, b.tx, b.ty};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(x[i], y[i], 1e-3) << i;
}

bool failsToParse(const std::string& text, const std::string& folder = "") {
    try {
        parseText(text, folder);
    } catch (const base::Fault& fault) {
        // Just code 1 counts as a refusal. A Fault with another code gives false, and an exception
        // of another type passes through and fails the test.
        return fault.code() == 1;
    }
    return false;
}

TEST(GraphicsFXGConsumerTest, ReadsBackWhatTheWriterWrote) {
    const std::string folder = makeFolder();
    // The photo lies next to the drawing, since the reader refuses images from outside the
    // drawing's folder.
    writePng(folder + "photo.png", 8, 4);
    // The orientation changes the view and the layers' rotation in the file, and reading must undo
    // both. The expected values are therefore the same for the four turns.
    for (int orientation = 0; orientation < 4; ++orientation) {
        auto root = Group::create(nullptr);
        auto layer = Group::create(nullptr);
        layer->setVisible(false);
        root->addChild(*layer);
        auto inner = Group::create(nullptr);
        inner->setOpacity(0.25f);
        layer->addChild(*inner);
        auto fill = FigureGraphic::create(nullptr);
        fill->setFigure(makeFigure(true, {0.2, 0.4, 0.6, 0.8},
                                   {curve(1, {{1.5f, 2}, {30, 2}, {30, 40}}),
                                    curve(3, {{5, 5}, {6, 9}, {9, 9}, {10, 5}})}));
        inner->addChild(*fill);
        auto stroke = FigureGraphic::create(nullptr);
        // Degree 2 has no form of its own in the file, which makes this the curve whose degree
        // changes on the way back.
        stroke->setFigure(makeFigure(false, {1, 0, 0, 1}, {curve(2, {{-7, 3}, {12, 50}, {40, 4}, {2, 2}})}, 3));
        stroke->setVisible(false);
        layer->addChild(*stroke);
        auto image = ImageGraphic::create(nullptr);
        image->setImage(shapes::Image::createFromFile(folder + "photo.png"));
        // A quarter turn with scale 2 and an offset, so that swapped or negated matrix entries
        // would show.
        image->setTransform(geom::Affinity<float>(0, 2, -2, 0, 100, 7));
        auto second = Group::create(nullptr);
        second->addChild(*image);
        root->addChild(*second);

        const std::string path = folder + "artwork" + std::to_string(orientation) + ".fxg";
        saveDrawing(*root, path, orientation);
        TreeFactory factory;
        GraphicsFXGConsumer().parse(factory, path);

        ASSERT_EQ(factory.root->numChildren(), 2u);
        auto& readLayer = static_cast<Group&>(factory.child(0));
        EXPECT_FALSE(readLayer.visible());
        ASSERT_EQ(readLayer.numChildren(), 2u);
        auto& readInner = static_cast<Group&>(*readLayer.begin());
        EXPECT_EQ(readInner.opacity(), 0.25f);
        auto& readFill = static_cast<FigureGraphic&>(*readInner.begin());
        EXPECT_EQ(readFill.figure().paint().fill, true);
        ASSERT_EQ(readFill.figure().path().size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(readFill.figure().path()[i].degree, fill->figure().path()[i].degree);
            expectNear(readFill.figure().path()[i].points, fill->figure().path()[i].points);
        }
        // Colour channels go through two hex digits: 0.2 × 255 = 51, so 51 / 255 comes back. Alpha
        // is written as a decimal number, which is why 0.8 can be compared exactly on the next
        // line.
        EXPECT_NEAR(readFill.figure().paint().color[0], 51 / 255.0, 1e-6);
        EXPECT_EQ(readFill.figure().paint().color[3], 0.8f);
        auto& readStroke = static_cast<FigureGraphic&>(*(readLayer.begin() + 1));
        EXPECT_FALSE(readStroke.visible());
        EXPECT_FALSE(readStroke.figure().paint().fill);
        EXPECT_EQ(readStroke.figure().paint().width, 3.0f);
        ASSERT_EQ(readStroke.figure().path().size(), 1u);
        EXPECT_EQ(readStroke.figure().path()[0].degree, 3);  // any degree but 1 comes back as 3
        expectNear(readStroke.figure().path()[0].points, stroke->figure().path()[0].points);
        auto& readImage = static_cast<ImageGraphic&>(*static_cast<Group&>(factory.child(1)).begin());
        // The file names the photo relative to the drawing; the reader joins it to the folder
        // again.
        EXPECT_EQ(readImage.image().provider()->path(), folder + "photo.png");
        expectNear(readImage.transform(), image->transform());
        EXPECT_TRUE(readImage.visible());
    }
}

TEST(GraphicsFXGConsumerTest, PathDataTable) {
    // Pairs after M without a letter continue as lines, so "M0 0 10 10 20 0" is one curve of
    // degree 1 with 3 points. C adds three points at a time to the start point: six pairs give 1 +
    // 6 = 7. A command before any M draws nothing. Changing from L to C needs a new M, otherwise
    // it is an error.
    struct Case {
        const char* data;
        std::vector<std::pair<int, std::size_t>> curves;  // degree, number of points
        // Null where the data must parse; otherwise the exact message expected.
        const char* error;
    } cases[] = {
        {"M0 0 10 10 20 0", {{1, 3}}, nullptr},
        {"M0 0C1 1 2 2 3 3 4 4 5 5 6 6", {{3, 7}}, nullptr},
        {"M0 0L1 1M5 5C6 6 7 7 8 8", {{1, 2}, {3, 4}}, nullptr},
        {"  M 0 0 L 1 1  ", {{1, 2}}, nullptr},
        {"L1 1", {}, nullptr},
        {"", {}, nullptr},
        {"M0 0L1 1C2 2 3 3 4 4", {}, "Unexpected path data"},
        {"M0,0", {}, "Invalid point data"},
        {"M0 0L1", {}, "Invalid point data"},
        {"M0 0C1 1 2 2", {}, "Invalid point data"},
    };
    const geom::Affinity<float> identity = geom::Affinity<float>::identity();
    for (const Case& c : cases) {
        shapes::Path path;
        try {
            fxg::parsePathData(c.data, identity, path);
            EXPECT_EQ(c.error, nullptr) << c.data;
        } catch (const std::logic_error& e) {
            // This also catches an unexpected exception: `c.error` is then null, which does not
            // equal the message.
            EXPECT_STREQ(e.what(), c.error) << c.data;
            continue;
        }
        ASSERT_EQ(path.size(), c.curves.size()) << c.data;
        for (std::size_t i = 0; i < path.size(); ++i) {
            EXPECT_EQ(path[i].degree, c.curves[i].first) << c.data;
            EXPECT_EQ(path[i].points.size(), c.curves[i].second) << c.data;
        }
    }
}

TEST(GraphicsFXGConsumerTest, DefaultsAndAttributeForms) {
    // The first path has neither fill nor stroke, the second has a fill without alpha, the third a
    // stroke without colour or data, and the fourth sits inside an element the reader does not
    // know.
    auto f = parseText(graphicFile("<Path data=\"M1 2L3 4\"/>"
                                   "<Path data=\"M0 0\"><fill><SolidColor color=\"#FF8000\"/></fill></Path>"
                                   "<Path><stroke><SolidColorStroke weight=\"2\" alpha=\"0.5\"/></stroke></Path>"
                                   "<Unknown><Path data=\"M9 9\"/></Unknown>"));
    // The unknown element is skipped with its contents, so its path is not counted.
    ASSERT_EQ(f->root->numChildren(), 3u);
    const auto& black = static_cast<FigureGraphic&>(f->child(0)).figure();
    EXPECT_TRUE(black.paint().fill);
    EXPECT_EQ(black.paint().color, (V4(0, 0, 0, 1)));
    // Without a view box the file's y axis is turned over.
    EXPECT_EQ(black.path()[0].points[1], (V2(3, -4)));
    const auto& orange = static_cast<FigureGraphic&>(f->child(1)).figure();
    // Hex 80 is 128, so green is 128 / 255 and not exactly a half. The missing alpha counts as 1.
    EXPECT_EQ(orange.paint().color, (V4(1, float(128 / 255.0), 0, 1)));
    const auto& stroke = static_cast<FigureGraphic&>(f->child(2)).figure();
    EXPECT_FALSE(stroke.paint().fill);
    EXPECT_EQ(stroke.paint().width, 2.0f);
    EXPECT_EQ(stroke.paint().color, (V4(0, 0, 0, 0.5)));
    EXPECT_TRUE(stroke.path().empty());
}

TEST(GraphicsFXGConsumerTest, ImageSourcesInEitherQuoteForm) {
    const std::string folder = makeFolder();
    // The height of 5 matters below: turning y over moves the image's span from 0..5 to -5..0,
    // which gives the offset of -5.
    writePng(folder + "a.png", 3, 5);
    // A Matrix without attributes stands for the identity.
    const std::string matrix = "<transform><Transform><matrix><Matrix/></matrix></Transform></transform>";
    for (const char* source : {"@Embed('a.png')", "@Embed(&quot;a.png&quot;)"}) {
        auto f = parseText(graphicFile(std::string("<BitmapImage source=\"") + source + "\">" + matrix +
                                       "</BitmapImage>"),
                           folder);
        ASSERT_EQ(f->root->numChildren(), 1u) << source;
        auto& image = static_cast<ImageGraphic&>(f->child(0));
        EXPECT_EQ(image.image().provider()->path(), folder + "a.png");
        // Identity matrix: F then the default view mapping.
        EXPECT_EQ(image.transform(), (geom::Affinity<float>(1, 0, 0, 1, 0, -5)));
    }
    // A name with markup characters, escaped by the writer, comes back whole.
    writePng(folder + "a&b'<c>.png", 1, 1);
    // The name contains an apostrophe, so the reader must not end it at the first one after the
    // opening quote.
    auto escaped = parseText(graphicFile("<BitmapImage source=\"@Embed('a&amp;b'&lt;c&gt;.png')\"/>"), folder);
    EXPECT_EQ(static_cast<ImageGraphic&>(escaped->child(0)).image().provider()->path(), folder + "a&b'<c>.png");
    // "@Embed('')" names no file: the folder itself, which is no image.
    EXPECT_TRUE(failsToParse(graphicFile("<BitmapImage source=\"@Embed('')\"/>"), folder));
}

TEST(GraphicsFXGConsumerTest, ImagePathsMayNotLeaveTheFolder) {
    const std::string outside = makeFolder("outside");
    writePng(outside + "secret.png", 2, 2);
    const std::string folder = makeFolder();
    writePng(folder + "inside.png", 2, 2);
    // The link's own path lies inside the folder but its target does not, so a check on the text
    // of the path would let it through.
    std::filesystem::create_symlink(outside + "secret.png", folder + "link.png");
    std::filesystem::create_directory(folder + "sub");
    writePng(folder + "sub/deep.png", 2, 2);
    // The folder path ends in a slash, so parent_path() first strips that and filename() then
    // gives the folder's name. The result reaches the real file when both folders share a parent,
    // so the refusal is due to where the file lies.
    const std::string rel = "../" + std::filesystem::path(outside).parent_path().filename().string() + "/secret.png";
    // What counts is where a path ends up, not how it is written: "sub/../inside.png" and an
    // absolute path into the folder are accepted, while a path that climbs out is refused.
    struct Case {
        std::string source;
        bool ok;
    } cases[] = {
        {"inside.png", true},
        {"sub/deep.png", true},
        {"sub/../inside.png", true},
        {folder + "inside.png", true},
        {rel, false},
        {outside + "secret.png", false},
        {"link.png", false},
        {"sub/../../x.png", false},
    };
    for (const Case& c : cases) {
        const std::string text = graphicFile("<BitmapImage source=\"@Embed('" + c.source + "')\"/>");
        EXPECT_EQ(!failsToParse(text, folder), c.ok) << c.source;
    }
}

TEST(GraphicsFXGConsumerTest, DamagedFilesAreFaults) {
    const std::string folder = makeFolder();
    // In turn: an unclosed element, bad path data, no markup, an empty file, an entity declared in
    // the file, an external DTD and an undefined entity. The declared entity and the DTD are legal
    // XML, but the reader refuses them.
    const char* texts[] = {
        "<Graphic><Path data=\"M0 0\"></Graphic>",
        "<Graphic><Path data=\"M0,0\"/></Graphic>",
        "not xml at all",
        "",
        "<?xml version=\"1.0\"?><!DOCTYPE Graphic [<!ENTITY a \"M0 0\">]><Graphic><Path data=\"&a;\"/></Graphic>",
        "<?xml version=\"1.0\"?><!DOCTYPE Graphic SYSTEM \"http://127.0.0.1:1/x.dtd\"><Graphic/>",
        "<Graphic><Path data=\"&undefined;\"/></Graphic>",
    };
    for (const char* text : texts) EXPECT_TRUE(failsToParse(text, folder)) << text;
    // Deep nesting is refused, not followed down the stack.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<Group>";
    EXPECT_TRUE(failsToParse("<Graphic>" + deep + "</Graphic>", folder));
    // A file that cannot be opened is a failure, not an empty drawing.
    TreeFactory factory;
    // parse() throws for a missing file, while parseVersion() returns an empty string for one.
    EXPECT_THROW(GraphicsFXGConsumer().parse(factory, folder + "missing.fxg"), base::Fault);
    // Predefined entities and character references are fine.
    auto f = parseText(graphicFile("<Path data=\"M1&#32;2\"><fill><SolidColor color=\"&#35;FF0000\"/></fill></Path>"),
                       folder);
    // Once the references are replaced, the data reads "M1 2" and the colour "#FF0000".
    const auto& figure = static_cast<FigureGraphic&>(f->child(0)).figure();
    EXPECT_EQ(figure.paint().color, (V4(1, 0, 0, 1)));
    EXPECT_EQ(figure.path()[0].points[0], (V2(1, -2)));
}

// libxml2 refuses more than 10 MB of input at once: a large drawing must still be read.
TEST(GraphicsFXGConsumerTest, LargeFilesAreReadInPieces) {
    // The newlines alone exceed 11 million bytes. The path comes after them, so it is found only
    // if the reader gets through the whole file.
    auto f = parseText(graphicFile(std::string(11 * 1024 * 1024, '\n') + "<Path data=\"M1 2\"/>"));
    EXPECT_EQ(f->root->numChildren(), 1u);
}

TEST(GraphicsFXGConsumerTest, ParseVersion) {
    const std::string folder = makeFolder();
    auto root = Group::create(nullptr);
    saveDrawing(*root, folder + "written.fxg", 0);
    GraphicsFXGConsumer consumer;
    // This is the `dorvo:version` attribute that the writer puts on the root.
    EXPECT_EQ(consumer.parseVersion(folder + "written.fxg"), "1.0.1");
    writeText(folder + "none.fxg", graphicFile(""));
    // The root here does have a plain version="2.0", which must not be mistaken for the prefixed
    // attribute.
    EXPECT_EQ(consumer.parseVersion(folder + "none.fxg"), "");
    // The attribute is right but the root element is not, so the file is refused.
    writeText(folder + "other.fxg", "<svg dorvo:version=\"1.0.1\"/>");
    EXPECT_THROW(consumer.parseVersion(folder + "other.fxg"), base::Fault);
    writeText(folder + "bad.fxg", "<<<");
    EXPECT_THROW(consumer.parseVersion(folder + "bad.fxg"), base::Fault);
    // Only the root is read: damage after it does not matter.
    writeText(folder + "tail.fxg", "<Graphic dorvo:version=\"2\"><Path></Graphic>");
    // The prefix is not bound to a namespace in this text, and the version is found all the same.
    EXPECT_EQ(consumer.parseVersion(folder + "tail.fxg"), "2");
    EXPECT_EQ(consumer.parseVersion(folder + "missing.fxg"), "");
}

}  // namespace
}  // namespace graphics
