#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/graphics/context.h"
#include "platform/graphics/pdf_document.h"
#include "platform/graphics/tests/home_path.h"

namespace cg {
namespace {

// A one-page PDF of 200 x 100 points, made with our own PDF context: a red block at (20, 20) of 60 x 30
// points, the rest of the page without ink.
ns::Data redBlockPDF() {
    const std::string path = homePath("block.pdf");
    auto pdf = PDFContext::create(path, Rect(0, 0, 200, 100), "test");
    EXPECT_TRUE(pdf);
    pdf->beginPage();
    pdf->setRGBFillColor(1, 0, 0, 1);
    pdf->fillRect(Rect(20, 20, 60, 30));
    pdf->endPage();
    EXPECT_TRUE(pdf->close());
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ns::Data(bytes.begin(), bytes.end());
}

TEST(PDFDocument, ReadsPagesAndTheirSizes) {
    auto document = PDFDocument::fromData(redBlockPDF());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), 1u);
    EXPECT_NEAR(document->pageSize(0).width, 200, 0.01);
    EXPECT_NEAR(document->pageSize(0).height, 100, 0.01);
    EXPECT_EQ(document->pageSize(1), Size{});
}

TEST(PDFDocument, BytesThatAreNoPDFAreAnError) {
    for (const std::string& bytes : {std::string(), std::string("%PDF"), std::string("%PDF-1.4\ngarbage\n%%EOF")}) {
        ns::ErrorPtr error;
        EXPECT_FALSE(PDFDocument::fromData(ns::Data(bytes.begin(), bytes.end()), &error)) << bytes;
        ASSERT_TRUE(error) << bytes;
        EXPECT_EQ(error->code(), 259);
    }
}

TEST(PDFDocument, DrawsThePageWhereItsInkIs) {
    auto document = PDFDocument::fromData(redBlockPDF());
    ASSERT_TRUE(document);
    // Drawn at twice its size into a 400 x 200 bitmap: the block covers x 40..160, y 40..100 of user space
    // (y up), that is rows 100..160 from the top.
    auto bitmap = BitmapContext::create(400, 200, PixelFormat::RGBAPremultiplied);
    ASSERT_TRUE(bitmap);
    document->drawPage(*bitmap, 0, Rect(0, 0, 400, 200));
    const struct { std::size_t x, row; bool ink; } probes[] = {
        {100, 130, true}, {45, 105, true}, {155, 155, true},   // inside the block
        {20, 130, false}, {300, 50, false}, {100, 20, false},  // page without ink
        {100, 180, false},                                     // below the block
    };
    for (const auto& p : probes) {
        const auto px = bitmap->pixel(p.x, p.row);
        if (p.ink) {
            EXPECT_GT(px[0], 200) << p.x << "," << p.row;
            EXPECT_LT(px[1], 40) << p.x << "," << p.row;
            EXPECT_EQ(px[3], 255) << p.x << "," << p.row;
        } else {
            EXPECT_EQ(px[3], 0) << p.x << "," << p.row;
        }
    }
}

TEST(PDFDocument, FitsThePageKeepingItsAspect) {
    auto document = PDFDocument::fromData(redBlockPDF());
    ASSERT_TRUE(document);
    // A square target: the 2:1 page is 100 x 50 and centred vertically (y 25..75), so the block lands at
    // x 10..40, y 35..50 (rows 50..65 from the top).
    auto bitmap = BitmapContext::create(100, 100, PixelFormat::RGBAPremultiplied);
    ASSERT_TRUE(bitmap);
    document->drawPage(*bitmap, 0, Rect(0, 0, 100, 100));
    EXPECT_GT(bitmap->pixel(25, 57)[0], 200);
    EXPECT_EQ(bitmap->pixel(25, 40)[3], 0) << "above the block, inside the page";
    EXPECT_EQ(bitmap->pixel(25, 80)[3], 0) << "below the page";
    EXPECT_EQ(bitmap->pixel(60, 57)[3], 0) << "right of the block";
}

TEST(PDFDocument, DrawsIntoAPDFContext) {
    auto document = PDFDocument::fromData(redBlockPDF());
    ASSERT_TRUE(document);
    const std::string path = homePath("again.pdf");
    auto pdf = PDFContext::create(path, Rect(0, 0, 200, 100), "test");
    ASSERT_TRUE(pdf);
    pdf->beginPage();
    document->drawPage(*pdf, 0, Rect(0, 0, 200, 100));
    pdf->endPage();
    ASSERT_TRUE(pdf->close());
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto again = PDFDocument::fromData(ns::Data(bytes.begin(), bytes.end()));
    ASSERT_TRUE(again);
    auto bitmap = BitmapContext::create(200, 100, PixelFormat::RGBAPremultiplied);
    again->drawPage(*bitmap, 0, Rect(0, 0, 200, 100));
    EXPECT_GT(bitmap->pixel(50, 65)[0], 200);
    EXPECT_EQ(bitmap->pixel(150, 30)[3], 0);
}

}  // namespace
}  // namespace cg
