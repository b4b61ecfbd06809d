#include <gtest/gtest.h>

#include "platform/graphics/image.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/tests/pixel_probe.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_ui_image_provider.h"

namespace artwork {
namespace {

using namespace renderer::testing;

std::shared_ptr<graphics::FigureGraphic> filledRect(float x0, float y0, float x1, float y1,
                                                    const geom::Vector<4, float>& colour) {
    shapes::Figure f;
    auto& p = f.mutablePath();
    p.moveTo({x0, y0});
    p.lineTo({x1, y0});
    p.lineTo({x1, y1});
    p.lineTo({x0, y1});
    f.mutablePaint().makeFill(colour);
    auto g = graphics::FigureGraphic::create(nullptr);
    g->setFigure(f);
    return g;
}

// A page: the photo (top half red, bottom half blue, 200 x 200) centred in the image layer, a green
// square in the drawing layer, and a hidden layer above that would cover everything.
struct Page {
    Artwork artwork{Artwork::undoPolicyPerLayer};
    Page() {
        const shapes::Image photo = shapes::IOSUIImageProvider::createFromFile(writePicture("photo.png", 200, 200, kRed, kBlue));
        artwork.layers().image()->setLayerImage(photo, geom::Affinity<float>::translation(-100, -100));
        artwork.layers().lastLayer()->addChild(*filledRect(50, 50, 90, 90, {0.0, 1.0, 0.0, 1.0}));
        auto hidden = artwork.createLayer();
        hidden->addChild(*filledRect(-300, -300, 300, 300, {0.0, 0.0, 0.0, 1.0}));
        hidden->setVisible(false);
        artwork.layers().addChild(*hidden);
        artwork.setChanged(false);
    }
};

TEST(ArtworkImagesTest, ImageShowsTheVisibleLayersUprightAroundTheCentre) {
    Page page;
    auto image = page.artwork.newImage(geom::Affinity<float>::identity(), 300, 300, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 300u);
    EXPECT_TRUE(near(probe(*image, 150, 200), kRed));
    EXPECT_TRUE(near(probe(*image, 150, 100), kBlue));
    EXPECT_TRUE(near(probe(*image, 220, 220), kGreen));
    EXPECT_TRUE(near(probe(*image, 10, 10), kWhite));
    EXPECT_FALSE(page.artwork.changed());
}

TEST(ArtworkImagesTest, ThumbnailSizes) {
    Page page;
    struct Case {
        unsigned long canvas, thumbnail;
    };
    for (const Case& c : {Case{768, 768}, Case{768, 384}, Case{768, 96}}) {
        auto thumb = page.artwork.newThumbnailImage(geom::Affinity<float>::identity(), c.canvas, c.thumbnail);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->width(), c.thumbnail);
        EXPECT_EQ(thumb->height(), c.thumbnail);
        const std::size_t mid = c.thumbnail / 2, off = c.thumbnail / 16;  // 48 units at 768
        EXPECT_TRUE(near(probe(*thumb, mid, mid + off), kRed, 8)) << c.thumbnail;
        EXPECT_TRUE(near(probe(*thumb, mid, mid - off), kBlue, 8)) << c.thumbnail;
    }
    auto blank = Artwork::newEmptyThumbnailImage(768);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->width(), 768u);
    EXPECT_TRUE(near(probe(*blank, 384, 384), kWhite, 0));
}

TEST(ArtworkImagesTest, PdfPageHoldsTheVisibleDrawingWithTheCreator) {
    Page page;
    const std::string path = homePath("page.pdf");
    page.artwork.createPDF(geom::Affinity<float>::identity(), path, "Dorvo Sketch");
    auto info = pdfinfo(path);
    EXPECT_EQ(info["Page size"], "200 x 200 pts");  // the photo; the hidden layer does not count
    EXPECT_EQ(info["Creator"], "Dorvo Sketch");
    cg::ImagePtr raster = rasterisePDF(path);
    ASSERT_TRUE(raster);
    EXPECT_TRUE(near(probe(*raster, 100, 150), kRed, 8));
    EXPECT_TRUE(near(probe(*raster, 100, 50), kBlue, 8));
    EXPECT_TRUE(near(probe(*raster, 170, 170), kGreen, 8)) << describe(probe(*raster, 170, 170));
    EXPECT_FALSE(page.artwork.changed());
}

TEST(ArtworkImagesTest, PdfOfAnEmptyArtworkIsTheWholeDrawingSpace) {
    Artwork artwork(Artwork::undoPolicyPerLayer);
    const std::string path = homePath("blank.pdf");
    artwork.createPDF(geom::Affinity<float>(1, 0, 0, -1, 0, 0), path, "Dorvo");
    EXPECT_EQ(pdfinfo(path)["Page size"], "3600 x 3600 pts");
}

}  // namespace
}  // namespace artwork
