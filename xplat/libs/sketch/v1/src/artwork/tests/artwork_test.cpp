/*
 * Exercises an artwork of stacked layers end to end: how a new one starts out, which journal its
 * layers record in, how changes are announced, and how it is saved, loaded and converted. Most
 * tests build an artwork with the per-layer undo policy, reach its layers by index and add a small
 * triangle as content. The file tests write their input to a folder first, load it, and compare
 * layer counts, visibility and membership with what was written. The closing tests work on single
 * layers and their images.
 */
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "xplat/libs/sketch/v1/src/artwork/artwork_factory.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/drawing_files.h"

namespace artwork {
namespace {

using namespace graphics::testing;
using V4 = geom::Vector<4, float>;
using V2 = geom::Vector<2, float>;

// Reads the changed flag from inside the callback, so a test can see its value at the moment of
// the event. Set artwork before registering the listener, since the callback dereferences it. Each
// event overwrites changedWhenTouched, so it describes the latest one.
struct TouchCounter {
    int count = 0;
    bool changedWhenTouched = false;
    const Artwork* artwork = nullptr;
    void onTouched(const Touched&) {
        ++count;
        changedWhenTouched = artwork->changed();
    }
};

// The cast is unchecked, so the child at this index must really be a Layer.
Layer& layerAt(Artwork& a, int i) { return static_cast<Layer&>(a.layers().childAt(i)); }

// The figure starts with no collective and joins the layer's through addChild. Callers may drop
// the result, because the layer keeps its child alive; those that keep it can edit the figure or
// compare its identity.
std::shared_ptr<graphics::FigureGraphic> addTriangle(Layer& layer) {
    auto figure = graphics::FigureGraphic::create(nullptr);
    figure->setFigure(makeFigure(true, {0, 1, 0, 1}, {curve(1, {{0, 0}, {10, 0}, {10, 5}})}));
    layer.addChild(*figure);
    return figure;
}

TEST(ArtworkTest, NewArtworkHasTwoEmptyIsolatedLayers) {
    Artwork artwork(Artwork::undoPolicyPerLayer);
    Layers& layers = artwork.layers();
    ASSERT_EQ(layers.numChildren(), 2u);
    EXPECT_EQ(layers.image(), &layerAt(artwork, 0));
    EXPECT_EQ(layers.lastLayer(), &layerAt(artwork, 1));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(layerAt(artwork, i).isolated());
        EXPECT_EQ(layerAt(artwork, i).numChildren(), 0u);
        // Under the per-layer policy each layer brings its own partition and journal, so three
        // journals have to start empty: these two and the artwork's.
        auto* partition = static_cast<Partition*>(layerAt(artwork, i).collective());
        EXPECT_EQ(partition->journal().numBack(false), 0);
    }
    EXPECT_EQ(artwork.partition().journal().numBack(false), 0);
    // A new artwork already counts as changed, so tests that watch the flag must clear it first.
    EXPECT_TRUE(artwork.changed());
}

TEST(ArtworkTest, UndoPolicies) {
    Artwork perLayer(Artwork::undoPolicyPerLayer);
    auto a = perLayer.createLayer(), b = perLayer.createLayer();
    EXPECT_NE(a->collective(), b->collective());
    EXPECT_NE(a->collective(), &perLayer.partition());
    // A default-constructed policy is the shared one: created layers join the artwork's own
    // partition and so record in its single journal. Isolation does not depend on this choice.
    const Artwork::UndoPolicy shared;
    Artwork oneJournal(shared);
    auto c = oneJournal.createLayer();
    EXPECT_EQ(c->collective(), &oneJournal.partition());
    EXPECT_TRUE(c->isolated());
}

TEST(ArtworkTest, EveryChangeTouchesOnceAndSetsChanged) {
    Artwork artwork(Artwork::undoPolicyPerLayer);
    // Without this reset the flag would still be true from construction and the check inside the
    // callback would prove nothing.
    artwork.setChanged(false);
    TouchCounter counter;
    counter.artwork = &artwork;
    artwork.addEventListener(counter, &TouchCounter::onTouched);
    auto figure = addTriangle(layerAt(artwork, 1));
    EXPECT_EQ(counter.count, 1);
    EXPECT_TRUE(counter.changedWhenTouched);
    artwork.setChanged(false);
    figure->setVisible(false);
    layerAt(artwork, 1).setOpacity(0.5f);
    // One event for the triangle, one for visibility and one for opacity make three, so the
    // setChanged call in between raised none.
    EXPECT_EQ(counter.count, 3);
    EXPECT_TRUE(artwork.changed());
    // The counter is declared after the artwork and is destroyed before it, so it must be
    // unregistered while both exist.
    artwork.removeEventListener(counter, &TouchCounter::onTouched);
}

TEST(ArtworkTest, SaveAndLoadRoundTrip) {
    const std::string folder = makeFolder();
    writePng(folder + "photo.png", 4, 4);
    Artwork artwork(Artwork::undoPolicyPerLayer);
    layerAt(artwork, 0).setLayerImage(shapes::Image::createFromFile(folder + "photo.png"),
                                      geom::Affinity<float>(1, 0, 0, 1, 3, 4));
    addTriangle(layerAt(artwork, 1));
    layerAt(artwork, 1).setVisible(false);
    const Artwork& constArtwork = artwork;
    constArtwork.saveAsFXG(folder + "artwork.fxg", 1);
    // The flag was true from construction and from the edits, so it is the save that clears it,
    // even through a const reference.
    EXPECT_FALSE(artwork.changed());
    EXPECT_EQ(Artwork::parseVersionFromFXG(folder + "artwork.fxg"), "1.0.1");

    Artwork loaded(Artwork::undoPolicyPerLayer);
    loaded.loadFromFXG(folder + "artwork.fxg");
    EXPECT_FALSE(loaded.changed());
    ASSERT_EQ(loaded.layers().numChildren(), 2u);
    EXPECT_TRUE(layerAt(loaded, 0).hasLayerImage());
    EXPECT_FALSE(layerAt(loaded, 1).visible());
    EXPECT_TRUE(layerAt(loaded, 1).isolated());
    EXPECT_EQ(layerAt(loaded, 1).numChildren(), 1u);
    // Loading has to rebuild the undo structure as well as the content: the layer is the root of
    // its own partition, and its child belongs to that same partition.
    auto* partition = static_cast<Partition*>(layerAt(loaded, 1).collective());
    EXPECT_EQ(partition->root(), &layerAt(loaded, 1));
    EXPECT_EQ(layerAt(loaded, 1).getFirstChild()->collective(), partition);

    // Rewriting in place keeps the content.
    Artwork::updateFXG(folder + "artwork.fxg", folder + "artwork.fxg", 1);
    EXPECT_EQ(readText(folder + "artwork.fxg").substr(0, 5), "<?xml");
    // Source and target of the update were one path, so the triangle survives only if the file was
    // read before it was overwritten.
    Artwork again(Artwork::undoPolicyPerLayer);
    again.loadFromFXG(folder + "artwork.fxg");
    EXPECT_EQ(layerAt(again, 1).numChildren(), 1u);
}

TEST(ArtworkTest, FailedLoadLeavesTheArtworkAsItWas) {
    const std::string folder = makeFolder();
    // The two paths differ only in the comma between the coordinates. The whole file must be
    // rejected, with nothing from it reaching the artwork.
    writeText(folder + "damaged.fxg", "<Graphic><Group><Path data=\"M0 0\"/><Path data=\"M0,0\"/></Group></Graphic>");
    Artwork artwork(Artwork::undoPolicyPerLayer);
    auto figure = addTriangle(layerAt(artwork, 1));
    for (const std::string& path : {folder + "damaged.fxg", folder + "missing.fxg"}) {
        EXPECT_THROW(artwork.loadFromFXG(path), base::Fault);
        ASSERT_EQ(artwork.layers().numChildren(), 2u);
        // Compares identity, not just equal content: the figure added before the failed load must
        // still be in place.
        EXPECT_EQ(layerAt(artwork, 1).getFirstChild(), figure.get());
        EXPECT_TRUE(artwork.changed());
    }
    EXPECT_THROW(artwork.load(folder + "missing.xml"), base::Fault);
    EXPECT_EQ(layerAt(artwork, 1).numChildren(), 1u);
}

TEST(ArtworkTest, LegacyFilesAreConverted) {
    const std::string folder = makeFolder();
    writeText(folder + "artwork.xml",
              "<group><group><fill><color r=\"1\" a=\"1\"/><pts>0 0 5 0 5 5</pts></fill></group></group>");
    Artwork::convertXMLToFXG(folder + "artwork.xml", folder + "artwork.fxg", 0);
    Artwork artwork(Artwork::undoPolicyPerLayer);
    artwork.loadFromFXG(folder + "artwork.fxg");
    // The legacy root group is the one top-level group: it becomes a layer above a new image layer.
    ASSERT_EQ(artwork.layers().numChildren(), 2u);
    EXPECT_EQ(layerAt(artwork, 0).numChildren(), 0u);
    EXPECT_EQ(layerAt(artwork, 1).numChildren(), 1u);
}

// Top-level content of a file, and the layers it must become.
TEST(ArtworkFactoryTest, NormalisationTable) {
    const std::string folder = makeFolder();
    writePng(folder + "p.png", 2, 2);
    const std::string path = "<Path data=\"M0 0L1 1\"/>";
    const std::string hidden = "<Path visible=\"false\" data=\"M0 0L1 1\"/>";
    const std::string image = "<BitmapImage source=\"@Embed('p.png')\"/>";
    // One row gives a file body and the expected layers from the bottom up. In the fourth row, two
    // paths and an image are loose, visible neighbours and share one layer of 3; the hidden path
    // gets a hidden layer of its own, and the empty group becomes an empty layer. No group holding
    // just an image leads the file, so an empty image layer goes underneath, giving 0, 3, 1, 0.
    struct Case {
        std::string body;
        std::vector<std::size_t> children;  // per layer
        // Must be as long as children, because both are read with the same index.
        std::vector<bool> visible;
    } cases[] = {
        {"", {0, 0}, {true, true}},
        {"<Group>" + path + path + "</Group>", {0, 2}, {true, true}},
        {"<Group>" + image + "</Group>", {1, 0}, {true, true}},
        {path + path + image + hidden + "<Group/>", {0, 3, 1, 0}, {true, true, false, true}},
        {hidden, {0, 1}, {true, false}},
        {"<Group><Group>" + path + "</Group></Group>", {0, 1}, {true, true}},
    };
    for (const Case& c : cases) {
        writeText(folder + "a.fxg", "<Graphic>" + c.body + "</Graphic>");
        Artwork artwork(Artwork::undoPolicyPerLayer);
        artwork.loadFromFXG(folder + "a.fxg");
        // Stops the test on a wrong count, since the loop below would otherwise ask for layers
        // that do not exist.
        ASSERT_EQ(artwork.layers().numChildren(), c.children.size()) << c.body;
        for (std::size_t i = 0; i < c.children.size(); ++i) {
            Layer& layer = layerAt(artwork, int(i));
            EXPECT_EQ(layer.numChildren(), c.children[i]) << c.body << " layer " << i;
            EXPECT_EQ(layer.visible(), c.visible[i]) << c.body << " layer " << i;
            EXPECT_TRUE(layer.isolated());
            for (auto& child : layer) {
                // A hidden loose path passes its invisibility to the layer made for it. The path
                // itself must become visible, or showing the layer again would still not show it.
                if (c.children[i] == 1) {
                    EXPECT_TRUE(child.visible()) << c.body;
                }
                EXPECT_EQ(child.collective(), layer.collective()) << c.body;
            }
        }
    }
}

TEST(LayerTest, LayerImages) {
    const std::string folder = makeFolder();
    writePng(folder + "one.png", 2, 2);
    writePng(folder + "two.png", 3, 3);
    Artwork artwork(Artwork::undoPolicyPerLayer);
    Layer& layer = layerAt(artwork, 0);
    EXPECT_TRUE(layer.isImageLayer());
    EXPECT_FALSE(layer.hasLayerImage());
    // With no image set, layerImage() still returns a usable object whose provider is null.
    EXPECT_EQ(layer.layerImage().provider(), nullptr);
    layer.setLayerImage(shapes::Image::createFromFile(folder + "one.png"), geom::Affinity<float>::identity());
    auto* graphic = layer.getFirstChild();
    layer.setLayerImage(shapes::Image::createFromFile(folder + "two.png"), geom::Affinity<float>(2, 0, 0, 2, 0, 0));
    ASSERT_EQ(layer.numChildren(), 1u);
    // A second image reuses the existing graphic instead of adding another, so pointers to it stay
    // valid. The width 3 and scale 2 show that both picture and transform were replaced.
    EXPECT_EQ(layer.getFirstChild(), graphic);
    EXPECT_EQ(layer.layerImage().width(), 3.0f);
    EXPECT_EQ(graphic->transform().m00, 2.0f);

    Layer& drawing = layerAt(artwork, 1);
    addTriangle(drawing);
    drawing.setLayerImage(shapes::Image::createFromFile(folder + "one.png"), geom::Affinity<float>::identity());
    // On a layer that holds a drawing, setting and clearing an image leave the child count alone:
    // one before and after the set, two before and after the clear.
    EXPECT_EQ(drawing.numChildren(), 1u);
    EXPECT_FALSE(drawing.isImageLayer());
    addTriangle(drawing);
    drawing.clearLayerImage();
    EXPECT_EQ(drawing.numChildren(), 2u);
    layer.clearLayerImage();
    EXPECT_EQ(layer.numChildren(), 0u);
}

TEST(LayerTest, UpdateLayerImagePathOnlyAtAFolderBoundary) {
    const std::string root = makeFolder("rename");
    std::filesystem::create_directories(root + "old");
    std::filesystem::create_directories(root + "new");
    std::filesystem::create_directories(root + "older");
    for (const char* dir : {"old", "new", "older"}) writePng(root + dir + "/photo.png", 2, 2);
    // The second row is the boundary case: "older" begins with the text "old", but the match ends
    // in the middle of a folder name, so the path must stay unchanged.
    struct Case {
        std::string picture;
        std::string expected;
    } cases[] = {
        {root + "old/photo.png", root + "new/photo.png"},
        {root + "older/photo.png", root + "older/photo.png"},
    };
    for (const Case& c : cases) {
        Artwork artwork(Artwork::undoPolicyPerLayer);
        Layer& layer = layerAt(artwork, 0);
        layer.setLayerImage(shapes::Image::createFromFile(c.picture), geom::Affinity<float>::identity());
        layer.updateLayerImagePath(root + "old", root + "new");
        EXPECT_EQ(layer.layerImage().provider()->path(), c.expected);
    }
    // A prefix that begins neither at the first nor the second character is left alone.
    Artwork artwork(Artwork::undoPolicyPerLayer);
    Layer& layer = layerAt(artwork, 0);
    layer.setLayerImage(shapes::Image::createFromFile(root + "old/photo.png"), geom::Affinity<float>::identity());
    // The stored path does contain "old", only further in, so a plain search and replace would
    // wrongly alter it.
    layer.updateLayerImagePath("old", "new");
    EXPECT_EQ(layer.layerImage().provider()->path(), root + "old/photo.png");
}

}  // namespace
}  // namespace artwork
