/*
 * Draws small graphic trees with ArtworkRendering and checks the images, thumbnails and PDF pages
 * it returns or writes. A Drawing supplies a root with three layers; tests put rectangles in them
 * by index, render the root and probe pixels, or compare pdfPageBox with what the written PDF
 * reports. In images and thumbnails the drawing's origin lies at the centre with y upwards, while
 * a PDF page starts at the lower corner of the visible content. Boxes are given as x0, x1, y0, y1,
 * which the expected values depend on.
 */
#include "xplat/libs/sketch/v1/src/artwork/artwork_rendering.h"

#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/tests/pixel_probe.h"

namespace artwork {
namespace {

using namespace renderer::testing;
using Box = geom::Box<float>;

const geom::Vector<4, float> kRedColour{1.0, 0.0, 0.0, 1.0};
const geom::Vector<4, float> kBlueColour{0.0, 0.0, 1.0, 1.0};

shapes::Figure rect(float x0, float y0, float x1, float y1) {
    shapes::Figure f;
    auto& p = f.mutablePath();
    p.moveTo({x0, y0});
    p.lineTo({x1, y0});
    p.lineTo({x1, y1});
    p.lineTo({x0, y1});
    return f;
}

std::shared_ptr<graphics::FigureGraphic> filledRect(float x0, float y0, float x1, float y1,
                                                    const geom::Vector<4, float>& colour) {
    shapes::Figure f = rect(x0, y0, x1, y1);
    f.mutablePaint().makeFill(colour);
    auto g = graphics::FigureGraphic::create(nullptr);
    g->setFigure(f);
    return g;
}

// A root of isolated layers, as a document holds them: an image layer and two drawing layers.
struct Drawing {
    std::shared_ptr<graphics::Group> root = graphics::Group::create(nullptr);
    std::vector<std::shared_ptr<graphics::Group>> layers;
    Drawing() {
        // Children are drawn in the order added, so a higher index covers a lower one. Isolation
        // keeps an eraser to its own layer; without it the eraser in layer 2 would also cut into
        // layer 1.
        for (int i = 0; i < 3; ++i) {
            layers.push_back(graphics::Group::create(nullptr));
            layers.back()->setIsolated(true);
            root->addChild(*layers.back());
        }
    }
    void add(int layer, const std::shared_ptr<graphics::Graphic>& g) { layers[layer]->addChild(*g); }
};

const geom::Affinity<float> kIdentity = geom::Affinity<float>::identity();

TEST(ArtworkRenderingTest, ImageHasTheScaledSizeAndTheOriginAtItsCentre) {
    Drawing d;
    d.add(1, filledRect(0, 0, 5, 5, kRedColour));
    cg::ImagePtr image = ArtworkRendering::newImage(*d.root, kIdentity, 100, 50, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 200u);
    EXPECT_EQ(image->height(), 100u);
    // The origin is at pixel (100, 50) and two pixels make a unit, so the 5 unit square covers
    // columns 100 to 109 and rows 50 to 59. The probes sit on both sides of its edges to catch a
    // shift of one pixel.
    EXPECT_TRUE(near(probe(*image, 100, 50), kRed));
    EXPECT_TRUE(near(probe(*image, 109, 59), kRed));
    EXPECT_TRUE(near(probe(*image, 110, 50), kWhite));
    EXPECT_TRUE(near(probe(*image, 99, 50), kWhite));
    EXPECT_TRUE(near(probe(*image, 100, 49), kWhite));
}

TEST(ArtworkRenderingTest, ThumbnailsComeOutAtTheirSizeUprightAndInPlace) {
    struct Case {
        unsigned long thumbnail;
    };
    Drawing d;
    d.add(1, filledRect(-384, 0, 384, 384, kRedColour));    // the top half
    d.add(1, filledRect(-384, -384, 384, 0, kBlueColour));  // the bottom half
    d.add(2, filledRect(192, 192, 384, 384, kBlueColour));   // the top right quarter of the top half
    for (unsigned long size : {768ul, 384ul, 96ul, 100ul}) {
        cg::ImagePtr thumb = ArtworkRendering::newThumbnailImage(*d.root, kIdentity, 768, size);
        ASSERT_TRUE(thumb) << size;
        EXPECT_EQ(thumb->width(), size);
        EXPECT_EQ(thumb->height(), size);
        // For size 100, q is 12: pixel 87 is centred on 87.5 * 7.68 - 384 = 288, the middle of the
        // blue corner's 192 to 384, and pixel 62 on 96, still in the red.
        const std::size_t q = size / 8;  // an eighth of the side, well inside each area
        EXPECT_TRUE(near(probe(*thumb, q, size - 1 - q), kRed, 8)) << size << " " << describe(probe(*thumb, q, size - 1 - q));
        EXPECT_TRUE(near(probe(*thumb, q, q), kBlue, 8)) << size;
        EXPECT_TRUE(near(probe(*thumb, size - 1 - q, size - 1 - q), kBlue, 8)) << size;
        EXPECT_TRUE(near(probe(*thumb, size / 2 + q, size / 2 + q), kRed, 8)) << size;
    }
}

TEST(ArtworkRenderingTest, EmptyThumbnailIsAllWhite) {
    cg::ImagePtr thumb = ArtworkRendering::newEmptyThumbnailImage(768);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->width(), 768u);
    EXPECT_EQ(thumb->height(), 768u);
    EXPECT_TRUE(thumb->isOpaque());
    std::size_t notWhite = 0;
    for (std::size_t y = 0; y < 768; y += 7)
        for (std::size_t x = 0; x < 768; x += 7)
            if (thumb->pixel(x, y) != kWhite) ++notWhite;
    EXPECT_EQ(notWhite, 0u);
}

TEST(ArtworkRenderingTest, AnEraserClearsOnlyWithinItsLayer) {
    Drawing d;
    d.add(1, filledRect(-40, -40, 40, 40, kRedColour));
    d.add(2, filledRect(-30, -30, 30, 30, kBlueColour));
    auto eraser = graphics::FigureGraphic::create(nullptr);
    shapes::Figure e = rect(0, -45, 45, 45);
    e.mutablePaint().makeEraser(0);
    eraser->setFigure(e);
    d.add(2, eraser);
    cg::ImagePtr image = ArtworkRendering::newImage(*d.root, kIdentity, 100, 100, 1);
    EXPECT_TRUE(near(probe(*image, 50 - 10, 50), kBlue));
    EXPECT_TRUE(near(probe(*image, 50 + 10, 50), kRed));  // the layer below shows through
    // x = 43 lies inside the eraser, which reaches 45, but beyond the red square's 40: where no
    // layer has paint, erasing must leave the white background.
    EXPECT_TRUE(near(probe(*image, 50 + 43, 50), kWhite));
}

TEST(ArtworkRenderingTest, HiddenLayersAndGraphicsAreNotDrawn) {
    Drawing d;
    d.add(1, filledRect(-40, -40, -20, -20, kRedColour));
    auto hidden = filledRect(20, 20, 40, 40, kRedColour);
    hidden->setVisible(false);
    d.add(1, hidden);
    d.add(2, filledRect(-40, 20, -20, 40, kBlueColour));
    d.layers[2]->setVisible(false);
    cg::ImagePtr image = ArtworkRendering::newImage(*d.root, kIdentity, 100, 100, 1);
    // Pixels less 50 give drawing units: (20, 20) is the visible square's (-30, -30), (80, 80) the
    // hidden graphic's (30, 30), and (20, 80) a visible graphic in a hidden layer.
    EXPECT_TRUE(near(probe(*image, 20, 20), kRed));
    EXPECT_TRUE(near(probe(*image, 80, 80), kWhite));
    EXPECT_TRUE(near(probe(*image, 20, 80), kWhite));
}

TEST(ArtworkRenderingTest, PdfPageIsTheVisibleDrawingWithItsLowerCornerAtTheOrigin) {
    Drawing d;
    d.add(1, filledRect(100, 200, 110, 210, kRedColour));
    d.add(2, filledRect(290, 390, 300, 400, kBlueColour));
    auto hidden = filledRect(-1000, -1000, 1000, 1000, kBlueColour);
    hidden->setVisible(false);
    d.add(2, hidden);
    auto hiddenLayerContent = filledRect(5000, 5000, 5001, 5001, kBlueColour);
    d.layers[0]->setVisible(false);
    d.add(0, hiddenLayerContent);

    // The two visible squares span x 100 to 300 and y 200 to 400. The hidden graphic would stretch
    // the box to -1000 and the hidden layer's content to 5001, so either would show at once.
    EXPECT_EQ(ArtworkRendering::pdfPageBox(*d.root, kIdentity), Box(100, 300, 200, 400));
    const std::string path = homePath("export.pdf");
    ArtworkRendering::createPDF(*d.root, kIdentity, path, "Dorvo 1.0");
    auto info = pdfinfo(path);
    EXPECT_EQ(info["Page size"], "200 x 200 pts");
    EXPECT_EQ(info["Creator"], "Dorvo 1.0");
    EXPECT_EQ(info["Pages"], "1");
    cg::ImagePtr page = rasterisePDF(path);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->width(), 200u);
    EXPECT_TRUE(near(probe(*page, 5, 5), kRed, 8)) << describe(probe(*page, 5, 5));
    EXPECT_TRUE(near(probe(*page, 195, 195), kBlue, 8)) << describe(probe(*page, 195, 195));
    EXPECT_TRUE(near(probe(*page, 100, 100), kWhite, 8)) << describe(probe(*page, 100, 100));

    // Exporting again gives the same page.
    ArtworkRendering::createPDF(*d.root, kIdentity, path, "Dorvo 1.0");
    EXPECT_EQ(pdfinfo(path)["Page size"], "200 x 200 pts");
}

TEST(ArtworkRenderingTest, PdfKeepsTheViewsMirroring) {
    Drawing d;
    d.add(1, filledRect(0, 0, 10, 10, kRedColour));       // lower left of the content
    d.add(1, filledRect(90, 40, 100, 50, kBlueColour));   // upper right
    const geom::Affinity<float> flipY(1, 0, 0, -1, 0, 0);  // a y-down view: signs of its matrix
    // Negating y turns the content's 0 to 50 into -50 to 0; the corners must be put back in order,
    // or the box would come out with y0 above y1.
    EXPECT_EQ(ArtworkRendering::pdfPageBox(*d.root, flipY), Box(0, 100, -50, 0));
    const std::string path = homePath("flipped.pdf");
    ArtworkRendering::createPDF(*d.root, flipY, path, "c");
    EXPECT_EQ(pdfinfo(path)["Page size"], "100 x 50 pts");
    cg::ImagePtr page = rasterisePDF(path);
    ASSERT_TRUE(page);
    // Mirrored: the red square is now at the top left, the blue one at the bottom right.
    EXPECT_TRUE(near(probe(*page, 5, 45), kRed, 8)) << describe(probe(*page, 5, 45));
    // The blue square's y of 40 to 50 becomes -50 to -40, which is 0 to 10 once the page's lower
    // edge is moved to the origin.
    EXPECT_TRUE(near(probe(*page, 95, 5), kBlue, 8)) << describe(probe(*page, 95, 5));
}

TEST(ArtworkRenderingTest, PdfOfADrawingWithNothingVisibleIsTheDrawingSpace) {
    Drawing d;
    auto hidden = filledRect(0, 0, 10, 10, kRedColour);
    hidden->setVisible(false);
    d.add(1, hidden);
    // With no visible content there is nothing to measure, so the page falls back to a square of
    // 1800 units to each side of the origin, the same 3600 points the file reports below.
    EXPECT_EQ(ArtworkRendering::pdfPageBox(*d.root, kIdentity), Box(-1800, 1800, -1800, 1800));
    // An image graphic without an image stands for the whole plane: no endless page either.
    d.add(0, graphics::ImageGraphic::create(nullptr));
    EXPECT_EQ(ArtworkRendering::pdfPageBox(*d.root, kIdentity), Box(-1800, 1800, -1800, 1800));

    const std::string path = homePath("empty.pdf");
    // The fallback is symmetric about the origin, so mirroring leaves the size alone.
    ArtworkRendering::createPDF(*d.root, geom::Affinity<float>(1, 0, 0, -1, 0, 0), path, "Dorvo");
    auto info = pdfinfo(path);
    EXPECT_EQ(info["Page size"], "3600 x 3600 pts");
    EXPECT_EQ(info["Creator"], "Dorvo");
}

}  // namespace
}  // namespace artwork
