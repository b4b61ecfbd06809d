/*
 * Checks the XML form of a page's view transform, active layer index and colour palette, which one
 * class both writes and reads. Writing goes from the setters through generate to an element tree
 * and then to text; reading goes from text through the document parser to parse and the getters.
 * The tests fix the exact text written, the treatment of malformed and absent elements, and
 * independence from the locale. Each value is optional, so an absent one can be told from a zero
 * or an empty list.
 */
#include "app/Classes/model/page_xml_parser_generator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <cmath>
#include <string>

#include "framework/Classes/model/kpx_xml_document_generator.h"
#include "framework/Classes/model/kpx_xml_document_parser.h"

namespace {

std::string documentText(const KPXXMLElement& root) {
    ns::Data data;
    KPXXMLDocumentGenerator::generateOutput(data, root);
    return std::string(data.begin(), data.end());
}

// Uses a fresh reader for each text, so a value it lacks was absent or refused there and not
// cleared from an earlier parse.
std::shared_ptr<PageXMLParserGenerator> parsed(const std::string& text) {
    auto reader = PageXMLParserGenerator::create();
    reader->parse(KPXXMLDocumentParser::parseInput(text));
    return reader;
}

// The palette stands beside editState, not inside it. Without the argument there is no
// colorPalette element at all, which reads differently from an empty one.
std::string page(const std::string& editState, const std::string& palette = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<page><editState>" + editState + "</editState>" + palette +
           "</page>";
}

// Both texts go in as given, so a test can pass stray whitespace or a wrong number of components.
std::string colorValue(const std::string& space, const std::string& components) {
    return "<colorValue><colorSpace>" + space + "</colorSpace><components>" + components + "</components></colorValue>";
}

// Puts the process under decimal commas: the C++ global locale always, the C locale when the system
// has one that writes them.
class CommaLocale {
public:
    CommaLocale() : oldGlobal_(std::locale::global(std::locale(std::locale::classic(), new CommaPunctuation))) {
        const char* old = std::setlocale(LC_ALL, nullptr);
        // Copied into a string because later setlocale calls may overwrite the storage behind the
        // returned pointer.
        oldC_ = old ? old : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            // setlocale gives null for a locale the system lacks, and one it has counts only if
            // its decimal point really is a comma.
            if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') return;
        }
        // No name gave a comma, but one may have been accepted on the way, so the C locale is put
        // back and only the C++ one keeps its comma.
        std::setlocale(LC_ALL, oldC_.c_str());
    }
    ~CommaLocale() {
        std::setlocale(LC_ALL, oldC_.c_str());
        std::locale::global(oldGlobal_);
    }

private:
    // The std::locale built in the constructor owns this facet and deletes it, so the new there
    // has no matching delete.
    struct CommaPunctuation : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::locale oldGlobal_;
    std::string oldC_;
};

TEST(PageXMLTest, WrittenFileIsExactlyTheSavedForm) {
    auto writer = PageXMLParserGenerator::create();
    writer->setViewTransform(cg::AffineTransform{0.5f, -1.25f, 1.25f, 0.5f, -100.125f, 3});
    writer->setActiveLayerIndex(2);
    writer->setColors(std::vector<KPXColorValuePtr>{KPXColorValue::colorWithRedGreenBlue(1, 0.5f, 0.25f),
                                                    KPXColorValue::colorWithHueSaturationBrightness(0.75f, 0, 1)});
    // Transform entries are separated by spaces and colour components by commas, with six decimals
    // throughout. Each colour is written in the space it was made in, not converted to RGB.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<page><editState><viewTransform>0.500000 -1.250000 1.250000 0.500000 -100.125000 3.000000</viewTransform>"
        "<activeLayer>2</activeLayer></editState><colorPalette>"
        "<colorValue><colorSpace>RGB</colorSpace><components>1.000000,0.500000,0.250000</components></colorValue>"
        "<colorValue><colorSpace>HSB</colorSpace><components>0.750000,0.000000,1.000000</components></colorValue>"
        "</colorPalette></page>";
    EXPECT_EQ(documentText(*writer->generate()), expected);

    // Lasts to the end of the test, so both checks below run under decimal commas. A number
    // written as 0,500000 would also clash with the comma between components, and a reader
    // following the locale would stop at the point in 0.5.
    CommaLocale locale;
    EXPECT_EQ(documentText(*writer->generate()), expected);
    EXPECT_EQ(PageXMLParserGenerator::transformFromString("0.5 1.5 2 3 4 5")->b, 1.5);
}

TEST(PageXMLTest, EmptyValuesWriteEmptyElements) {
    // Unset values are left out of editState, while colorPalette is written even when no colours
    // were set. An index of -1 is a value like others and is written out.
    auto writer = PageXMLParserGenerator::create();
    EXPECT_EQ(documentText(*writer->generate()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<page><editState/><colorPalette/></page>");
    writer->setActiveLayerIndex(-1);
    writer->setColors(std::vector<KPXColorValuePtr>{});
    EXPECT_EQ(documentText(*writer->generate()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<page><editState><activeLayer>-1</activeLayer></editState>"
              "<colorPalette/></page>");
}

TEST(PageXMLTest, TransformTexts) {
    // A transform is six numbers separated by whitespace, with only whitespace allowed around
    // them. One number too many or too few, a stray letter, a comma or an overflow refuses the
    // whole text.
    struct Case {
        std::string text;
        bool read;
    } cases[] = {
        {"1 0 0 1 0 0", true},
        {"  1.000000\n0\t0 1 0 0  \n", true},
        {"1 0 0 1 0 0 7", false},
        {"1 0 0 1 0 0x", false},
        {"1 0 0 1 0", false},
        {"1,0,0,1,0,0", false},
        {"", false},
        {"a 0 0 1 0 0", false},
        // Beyond a float's range: written back it would read "inf".
        {"1e39 0 0 1 0 0", false},
        {"1 0 0 1 0 -1e400", false},
    };
    for (const auto& c : cases) {
        const auto transform = PageXMLParserGenerator::transformFromString(c.text);
        EXPECT_EQ(transform.has_value(), c.read) << c.text;
        if (transform) {
            // The readable texts in the table all spell the identity, so one check serves them.
            EXPECT_TRUE(transform->isIdentity()) << c.text;
        }
    }
    const auto t = PageXMLParserGenerator::transformFromString("-2.5e1 1 -1 +2 3600 -1800.5");
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, (cg::AffineTransform{-25, 1, -1, 2, 3600, -1800.5}));
}

TEST(PageXMLTest, ReadingEditState) {
    auto reader = parsed(page("<viewTransform>0 1 -1 0 10 20</viewTransform><activeLayer> 3</activeLayer>"));
    ASSERT_TRUE(reader->viewTransform());
    EXPECT_EQ(*reader->viewTransform(), (cg::AffineTransform{0, 1, -1, 0, 10, 20}));
    EXPECT_EQ(reader->activeLayerIndex(), 3);
    EXPECT_FALSE(reader->colors());

    // A malformed transform is dropped whole, but the index is read as a leading integer: "2x"
    // gives 2 and "abc" gives 0. Only a missing element leaves it unset.
    struct Case {
        std::string editState;
        bool transform;
        std::optional<std::int32_t> index;
    } cases[] = {
        {"<viewTransform>1 0 0 1 0 0 7</viewTransform><activeLayer>abc</activeLayer>", false, 0},
        {"<viewTransform>1 0 0 1 0 0 z</viewTransform><activeLayer>-4</activeLayer>", false, -4},
        {"<activeLayer>2x</activeLayer>", false, 2},
        {"", false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto r = parsed(page(c.editState));
        EXPECT_EQ(r->viewTransform().has_value(), c.transform) << c.editState;
        EXPECT_EQ(r->activeLayerIndex(), c.index) << c.editState;
    }
}

TEST(PageXMLTest, ReadingChangesOnlyWhatItFinds) {
    auto reader = PageXMLParserGenerator::create();
    reader->setActiveLayerIndex(5);
    reader->setViewTransform(cg::AffineTransform{});
    // A null root, as from a document that could not be read, must leave the values set above
    // alone.
    reader->parse(nullptr);
    // There is no editState here, so the index and transform stay, while the empty colorPalette
    // sets an empty list.
    reader->parse(KPXXMLDocumentParser::parseInput("<page><colorPalette/></page>"));
    EXPECT_EQ(reader->activeLayerIndex(), 5);
    EXPECT_TRUE(reader->viewTransform());
    ASSERT_TRUE(reader->colors());
    EXPECT_TRUE(reader->colors()->empty());
    // A malformed transform is cleared, not kept.
    reader->parse(KPXXMLDocumentParser::parseInput(page("<viewTransform>1 2</viewTransform>")));
    EXPECT_FALSE(reader->viewTransform());
    EXPECT_EQ(reader->activeLayerIndex(), 5);
}

TEST(PageXMLTest, ReadingPalette) {
    // Of these six entries the first, third and fourth are read. An unknown space or a count other
    // than three components skips the entry without spoiling the rest. Space names are trimmed,
    // components may be parted by commas or whitespace, and the entry's element name does not
    // matter.
    const std::string palette = "<colorPalette>" + colorValue("RGB", "0.1,0.2,0.3") + colorValue("CMYK", "0,0,0") +
                                colorValue(" HSB\n", "0.4, 0.5, 0.6") + "<swatch><colorSpace>RGB</colorSpace>"
                                "<components>0.7 0.8\n0.9</components></swatch>" +
                                colorValue("RGB", "1,2") + colorValue("RGB", "1,2,3,4") + "</colorPalette>";
    // Any root name will do.
    auto reader = parsed("<sketch><editState/>" + palette + "</sketch>");
    ASSERT_TRUE(reader->colors());
    const auto& colors = *reader->colors();
    ASSERT_EQ(colors.size(), 3u);
    const float expected[3][3] = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}};
    for (std::size_t i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(colors[i]->component(k), expected[i][k]) << i << " " << k;
    EXPECT_EQ(colors[0]->colorSpace(), KPXColorSpace::defaultRGB());
    EXPECT_EQ(colors[1]->colorSpace(), KPXColorSpace::defaultHSB());
    EXPECT_FALSE(reader->viewTransform());
    EXPECT_FALSE(reader->activeLayerIndex());
}

TEST(PageXMLTest, WrittenValuesReadBackToSixDecimals) {
    auto writer = PageXMLParserGenerator::create();
    const cg::AffineTransform transform{0.866025f, 0.5f, -0.5f, 0.866025f, 1234.56789f, -0.000001f};
    writer->setViewTransform(transform);
    writer->setActiveLayerIndex(4);
    writer->setColors(std::vector<KPXColorValuePtr>{KPXColorValue::colorWithHueSaturationBrightness(0.123456f, 0.654321f, 0.999999f),
                                                    KPXColorValue::colorWithRedGreenBlue(0.2f, 0.4f, 0.6f)});
    auto reader = parsed(documentText(*writer->generate()));
    ASSERT_TRUE(reader->viewTransform());
    const auto& t = *reader->viewTransform();
    const double written[6] = {transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty};
    const double read[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    // A float has fewer exact decimals the larger it is, so the tolerance grows with the value:
    // 1e-4 for entries up to 1, about 0.12 for the 1234.56789 of tx.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(read[i], written[i], 1e-4 * std::max(1.0, std::fabs(written[i]))) << i;
    EXPECT_EQ(reader->activeLayerIndex(), 4);
    ASSERT_TRUE(reader->colors());
    ASSERT_EQ(reader->colors()->size(), 2u);
    const auto& hsb = (*reader->colors())[0];
    EXPECT_EQ(hsb->colorSpace(), KPXColorSpace::defaultHSB());
    const float components[3] = {0.123456f, 0.654321f, 0.999999f};
    // Rounding to six decimals moves a value by at most 5e-7.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(hsb->component(k), components[k], 5e-7f) << k;
}

}  // namespace
