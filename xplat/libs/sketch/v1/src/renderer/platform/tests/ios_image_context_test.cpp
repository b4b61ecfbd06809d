/*
 * Draws filled rectangles into bitmap and PDF contexts and checks the result by reading pixels
 * back. Bitmaps are probed directly or after being turned into images of a given size; PDF pages
 * are written to a file, which is then rasterised and has its page information read. Drawing
 * coordinates and probe() count y upwards, while an image's pixel() counts rows from the top, so
 * the same spot has different numbers in the two.
 */
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_image_context.h"

#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/renderer/platform/ios_pdf_context.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/tests/pixel_probe.h"

namespace renderer {
namespace {

using namespace renderer::testing;

// Drawing colours have float components from 0 to 1, whereas the probed values they are compared
// with are 8-bit.
const geom::Vector<4, float> kRedColour{1.0, 0.0, 0.0, 1.0};
const geom::Vector<4, float> kBlueColour{0.0, 0.0, 1.0, 1.0};

TEST(IOSImageContextTest, InitializeMakesAScaledWhiteBitmapWithTheOriginAtItsCentre) {
    IOSImageContext context;
    context.initialize(geom::Affinity<float>::identity(), 100, 50, 2);
    ASSERT_TRUE(context.bitmap());
    EXPECT_EQ(context.bitmap()->width(), 200u);
    EXPECT_EQ(context.bitmap()->height(), 100u);
    EXPECT_EQ(context.bitmap()->pixelFormat(), cg::PixelFormat::XRGB);
    context.fillRect(0, 0, 1, 1, kRedColour);  // 2 x 2 pixels from (100, 50)
    const auto& b = *context.bitmap();
    EXPECT_TRUE(near(probe(b, 100, 50), kRed));
    EXPECT_TRUE(near(probe(b, 101, 51), kRed));
    // These sit just outside the left, lower and right edges of the fill, followed by two opposite
    // corners: the square must not spread, and the untouched background must be white.
    EXPECT_TRUE(near(probe(b, 99, 50), kWhite));
    EXPECT_TRUE(near(probe(b, 100, 49), kWhite));
    EXPECT_TRUE(near(probe(b, 102, 50), kWhite));
    EXPECT_TRUE(near(probe(b, 0, 0), kWhite));
    EXPECT_TRUE(near(probe(b, 199, 99), kWhite));
}

TEST(IOSImageContextTest, TheMatrixMapsDrawingCoordinatesBeforeTheScale) {
    IOSImageContext context;
    // m moves (10, 10) to the origin and flips y, as a view transform might.
    context.initialize(geom::Affinity<float>(1, 0, 0, -1, -10, 10), 40, 40, 1);
    context.fillRect(10, 10, 2, 3, kRedColour);  // lands on (0, 0)..(2, -3)
    const auto& b = *context.bitmap();
    // The matrix gives x - 10 and 10 - y, so y from 10 to 13 becomes 0 to -3. With the origin at
    // (20, 20) the fill covers rows 17 to 19. Without the flip it would cover 20 to 22, which the
    // probe at 21 would catch.
    EXPECT_TRUE(near(probe(b, 20, 18), kRed));
    EXPECT_TRUE(near(probe(b, 20, 21), kWhite));
}

TEST(IOSImageContextTest, TruncatesPixelSizes) {
    IOSImageContext context;
    context.initialize(geom::Affinity<float>::identity(), 10, 7, 0.25f);  // 2.5 x 1.75
    ASSERT_TRUE(context.bitmap());
    // Rounding to nearest would give 3 x 2 instead.
    EXPECT_EQ(context.bitmap()->width(), 2u);
    EXPECT_EQ(context.bitmap()->height(), 1u);
}

TEST(IOSImageContextTest, ZeroSizedBitmapDrawsNothingAndGivesNoImage) {
    IOSImageContext context;
    // The width comes to half a pixel and is cut to 0, so there is no bitmap although the height
    // is 50. Drawing and asking for an image must still be harmless calls.
    context.initialize(geom::Affinity<float>::identity(), 1, 100, 0.5f);
    EXPECT_FALSE(context.bitmap());
    context.fillRect(0, 0, 1, 1, kRedColour);
    EXPECT_FALSE(context.newImage(1, 1));
}

// The image comes out at exactly the size asked for and upright: the top stays at the top.
TEST(IOSImageContextTest, ImagesComeOutAtTheSizeAskedForAndUpright) {
    struct Case {
        unsigned long width, height;
    };
    // The source is 200 x 100. The cases keep its size, squeeze one axis at a time, and shrink
    // both to a half and a tenth.
    for (const Case& c : {Case{200, 100}, Case{200, 37}, Case{37, 100}, Case{100, 50}, Case{20, 10}}) {
        IOSImageContext context;
        context.initialize(geom::Affinity<float>::identity(), 200, 100, 1);
        context.fillRect(-100, 0, 200, 50, kRedColour);   // top half red
        context.fillRect(-100, -50, 200, 50, kBlueColour);  // bottom half blue
        const cg::ImagePtr image = context.newCGImage(c.width, c.height);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.height);
        // The first and last rows lie well away from the border between the colours, and the
        // tolerance of 8 allows for resampling. An upside-down image would swap the two results.
        EXPECT_TRUE(near(image->pixel(c.width / 2, 0), kRed, 8)) << c.width << "x" << c.height;
        EXPECT_TRUE(near(image->pixel(c.width / 2, c.height - 1), kBlue, 8)) << c.width << "x" << c.height;
        const cg::ImagePtr ui = context.newImage(c.width, c.height);
        EXPECT_EQ(ui->width(), c.width);
        EXPECT_EQ(ui->height(), c.height);
    }
}

TEST(IOSImageContextTest, ResizingKeepsThePixelLayoutAndOrientation) {
    std::vector<std::uint8_t> bytes(4 * 4 * 4, 0);
    // Pixels 0 to 7 are two rows of four. Byte 1 of each is green and byte 3 alpha, so a changed
    // channel order would show in the colour.
    for (std::size_t i = 0; i < 8; ++i) {  // the first two rows (the top) green
        bytes[i * 4 + 1] = 255;
        bytes[i * 4 + 3] = 255;
    }
    for (std::size_t i = 8; i < 16; ++i) bytes[i * 4 + 3] = 255;  // the rest opaque black
    cg::ImagePtr image = cg::Image::fromPixels(bytes.data(), 4, 4, 16, cg::PixelFormat::RGBAPremultiplied);
    // The image grows in width and shrinks in height, so mixed-up axes would be noticed. Each of
    // the two output rows stands for two source rows of a single colour.
    cg::ImagePtr resized = IOSImageContext::newResizedImage(image, 8, 2);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->pixelFormat(), cg::PixelFormat::RGBAPremultiplied);
    EXPECT_EQ(resized->width(), 8u);
    EXPECT_EQ(resized->height(), 2u);
    EXPECT_TRUE(near(resized->pixel(3, 0), kGreen, 8)) << describe(resized->pixel(3, 0));
    EXPECT_TRUE(near(resized->pixel(3, 1), Rgba{0, 0, 0, 255}, 8)) << describe(resized->pixel(3, 1));
}

TEST(IOSPDFContextTest, PageIsTheBoxWithItsLowerCornerAtTheOrigin) {
    const std::string path = homePath("box.pdf");
    {
        IOSPDFContext pdf;
        // The box runs from 10 to 110 in x and from 20 to 70 in y, which makes the page 100 x 50
        // points.
        pdf.open(geom::Affinity<float>::identity(), geom::Box<float>(10, 110, 20, 70), path, "Dorvo Tests");
        ASSERT_TRUE(pdf.isOpen());
        pdf.fillRect(10, 20, 5, 5, kRedColour);      // at the page origin
        // Less the box's corner (10, 20), this covers 95 to 100 by 45 to 50, where the probe at
        // (97, 47) looks.
        pdf.fillRect(105, 65, 5, 5, kBlueColour);    // at the far corner
        pdf.close();
        EXPECT_FALSE(pdf.isOpen());
    }
    auto info = pdfinfo(path);
    EXPECT_EQ(info["Page size"], "100 x 50 pts");
    EXPECT_EQ(info["Creator"], "Dorvo Tests");
    EXPECT_EQ(info["Pages"], "1");
    // The page comes out at one pixel per point, so the probes below can use page coordinates.
    cg::ImagePtr page = rasterisePDF(path);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->width(), 100u);
    ASSERT_EQ(page->height(), 50u);
    EXPECT_TRUE(near(probe(*page, 2, 2), kRed, 8)) << describe(probe(*page, 2, 2));
    EXPECT_TRUE(near(probe(*page, 97, 47), kBlue, 8)) << describe(probe(*page, 97, 47));
    EXPECT_TRUE(near(probe(*page, 50, 25), kWhite, 8));
}

TEST(IOSPDFContextTest, AnUnwritablePathLeavesAContextThatDrawsNothing) {
    IOSPDFContext pdf;
    // The folders in the path do not exist, so opening fails and sets the error. Later drawing is
    // ignored, and close() returns false as there is no page to finish.
    pdf.open(geom::Affinity<float>::identity(), geom::Box<float>(0, 10, 0, 10), homePath("missing/folder/x.pdf"), "c");
    EXPECT_FALSE(pdf.isOpen());
    EXPECT_TRUE(pdf.error());
    pdf.fillRect(0, 0, 1, 1, kRedColour);
    EXPECT_FALSE(pdf.close());
}

TEST(IOSPDFContextTest, DestructionClosesAnOpenPage) {
    const std::string path = homePath("unclosed.pdf");
    {
        // The inner scope matters: the file is read only after the context has been destroyed,
        // with no call to close(). A page size of 30 x 40 then shows that the destructor finished
        // the document.
        IOSPDFContext pdf;
        pdf.open(geom::Affinity<float>::identity(), geom::Box<float>(0, 30, 0, 40), path, "c");
        pdf.fillRect(0, 0, 1, 1, kRedColour);
    }
    EXPECT_EQ(pdfinfo(path)["Page size"], "30 x 40 pts");
}

}  // namespace
}  // namespace renderer
