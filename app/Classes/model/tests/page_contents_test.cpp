/*
 * Checks how a page's contents get their drawing and keep count of its changes. Opening installs
 * an empty two-layer drawing at once; a fetcher then reads the drawing file from the page folder,
 * possibly on another thread, and finishFetch puts the result in place of the empty one. If there
 * is no drawing file or reading fails, the empty drawing stays. Installing a drawing sets
 * touchCount to 1 with nothing unsaved, and later edits raise the count and mark the contents
 * changed.
 */
#include "app/Classes/model/page_contents.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/Classes/model/page_contents_fetcher.h"
#include "app/Classes/model/tests/page_test_drawings.h"
#include "platform/foundation/key_value_observing.h"
#include "testing/app/fake_page_instance.h"

namespace {

using namespace page_testing;
using graphics::testing::makeFolder;
using graphics::testing::writeText;

// One fill inside nested groups; the table below expects it to load as two layers with a single
// figure on the topmost.
const std::string kLegacyDrawing =
    "<group><group><fill><color r=\"1\" a=\"1\"/><pts>0 0 5 0 5 5</pts></fill></group></group>";

// A drawing file of `layers` layers with `figures` figures on the topmost.
void writeFXG(const std::string& path, int layers, int figures) {
    auto drawing = drawingWithLayers(layers);
    for (int i = 0; i < figures; ++i) addFigure(*layerAt(*drawing, layers - 1));
    drawing->saveAsFXG(path, 0);
}

// The path from makeFolder ends with a slash, so file() can simply append the name.
struct Folder {
    std::string path = makeFolder("page");
    std::string file(const std::string& name) const { return path + name; }
};

// Follows open, repeated open, close and repeated close, and counts the notices after each. Only
// the first open and the first close change the drawing, and each of them adds four notices.
TEST(PageContentsTest, OpenInstallsAnEmptySavedDrawingOnce) {
    auto page = FakePageInstance::make();
    auto contents = page->contents();
    EXPECT_EQ(contents->artwork(), nullptr);
    EXPECT_EQ(contents->touchCount(), 0);
    EXPECT_FALSE(contents->hasUnsavedChanges());
    std::vector<std::string> seen;
    auto token = ns::observeKeyPath(contents, "artwork", ns::NSKeyValueObservingOptionNew | ns::NSKeyValueObservingOptionPrior,
                                    [&](const ns::KeyValueChange& change) {
                                        seen.push_back(change.isPrior ? "prior" : "changed");
                                        // The observer writes into the page's own list of notices,
                                        // so one list shows how the page's calls and the key-value
                                        // announcements interleave.
                                        page->notices.push_back(change.isPrior ? "artwork prior" : "artwork changed");
                                    });

    ASSERT_EQ(contents->open(), nullptr);
    artwork::Artwork* drawing = contents->artwork();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->layers().numChildren(), 2u);
    EXPECT_FALSE(contents->hasUnsavedChanges());
    EXPECT_EQ(contents->touchCount(), 1);
    // The page's will and did calls enclose both key-value announcements, so the page hears of the
    // change before any observer of the artwork key and again after them.
    EXPECT_EQ(page->notices,
              (std::vector<std::string>{"willChangeArtwork", "artwork prior", "artwork changed", "didChangeArtwork"}));
    // Read by key, the drawing appears as its address in an integer, and as nil once the contents
    // are closed.
    EXPECT_EQ(contents->valueForKey("artwork").integerValue(), static_cast<long long>(reinterpret_cast<std::uintptr_t>(drawing)));
    // Each layer has its own journal.
    EXPECT_NE(layerAt(*drawing, 0)->collective(), layerAt(*drawing, 1)->collective());
    // The edit state followed: the topmost layer is active.
    EXPECT_EQ(page->editState()->activeLayer(), layerAt(*drawing, 1));

    ASSERT_EQ(contents->open(), nullptr);
    ASSERT_EQ(contents->openAndFetch(), nullptr);
    EXPECT_EQ(contents->artwork(), drawing);
    EXPECT_EQ(page->notices.size(), 4u);

    contents->close();
    EXPECT_EQ(contents->artwork(), nullptr);
    EXPECT_TRUE(contents->valueForKey("artwork").isNil());
    EXPECT_EQ(page->notices.size(), 8u);
    // Two changes, the open and the close, each with a prior and a changed announcement, make
    // four.
    EXPECT_EQ(seen.size(), 4u);
    contents->close();
    EXPECT_EQ(page->notices.size(), 8u);
}

TEST(PageContentsTest, TouchesAreCountedAndMarkTheDrawingChanged) {
    auto page = FakePageInstance::make();
    auto contents = page->contents();
    ASSERT_EQ(contents->open(), nullptr);
    int announced = 0;
    auto token = ns::observeKeyPath(contents, "touchCount", ns::NSKeyValueObservingOptionNew,
                                    [&](const ns::KeyValueChange&) { ++announced; });
    stroke(*page->editState(), *layerAt(*contents->artwork(), 1));
    // Installing the drawing counted as 1, so one whole stroke adds a single touch and a single
    // announcement.
    EXPECT_EQ(contents->touchCount(), 2);
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(contents->hasUnsavedChanges());
    // Touches are not limited to figures: a change of a layer's visibility counts as well, from 2
    // to 3.
    layerAt(*contents->artwork(), 1)->setVisible(false);
    EXPECT_EQ(contents->touchCount(), 3);

    // A replacing drawing starts the count again; the old one no longer reaches the contents.
    contents->setArtwork(drawingWithLayers(3));
    EXPECT_EQ(contents->touchCount(), 1);
    EXPECT_FALSE(contents->hasUnsavedChanges());
    addFigure(*layerAt(*contents->artwork(), 2));
    EXPECT_EQ(contents->touchCount(), 2);
    EXPECT_TRUE(contents->hasUnsavedChanges());
}

// The bounds do not depend on a drawing being present: they are the same square before and after
// open, from -1800 to 1800 on both axes.
TEST(PageContentsTest, DrawingBoundsAreTheDrawingSpace) {
    auto page = FakePageInstance::make();
    const cg::Rect expected(-1800, -1800, 3600, 3600);
    EXPECT_EQ(page->contents()->drawingBounds(), expected);
    ASSERT_EQ(page->contents()->open(), nullptr);
    EXPECT_EQ(page->contents()->drawingBounds(), expected);
}

// Each row sets up a folder and states what is installed afterwards. The FXG file wins over a
// legacy one, another XML file can serve as the drawing, and page.xml is not taken for one. A
// folder without a drawing, or no folder at all, is no error; a damaged file is.
TEST(PageContentsFetcherTest, DrawingFileTable) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> legacyFiles;  // file name, contents
        bool fxg;               // an "artwork.fxg" of 4 layers, 2 figures on top
        bool removeFolder;
        bool error;
        int layers;             // of the installed drawing
        std::size_t topFigures;
    } cases[] = {
        {"fxg over xml", {{"artwork.xml", kLegacyDrawing}}, true, false, false, 4, 2},
        {"legacy artwork", {{"artwork.xml", kLegacyDrawing}, {"page.xml", "<page/>"}}, false, false, false, 2, 1},
        {"another xml", {{"page.xml", "<page/>"}, {"sketch.xml", kLegacyDrawing}}, false, false, false, 2, 1},
        {"only page.xml", {{"page.xml", "<page/>"}}, false, false, false, 2, 0},
        {"empty folder", {}, false, false, false, 2, 0},
        {"missing folder", {}, false, true, false, 2, 0},
        {"damaged legacy drawing", {{"artwork.xml", "<group><group>"}}, false, false, true, 2, 0},
    };
    for (const auto& c : cases) {
        Folder folder;
        for (const auto& [name, text] : c.legacyFiles) writeText(folder.file(name), text);
        if (c.fxg) writeFXG(folder.file("artwork.fxg"), 4, 2);
        std::string path = folder.path;
        // Names a subfolder that was not created, so the fetcher meets a missing directory.
        if (c.removeFolder) path += "gone";
        auto page = FakePageInstance::make(path);
        auto contents = page->contents();
        // The empty drawing is installed before the fetch; its 2 layers and 0 figures are what the
        // rows without a readable drawing expect to find.
        ASSERT_EQ(contents->open(), nullptr);
        auto fetcher = PageContentsFetcher::fetcherFor(contents);
        EXPECT_EQ(fetcher->dirPath(), path);
        const auto error = fetcher->fetchContents();
        EXPECT_EQ(error != nullptr, c.error) << c.name;
        if (!error) fetcher->finishFetch();
        artwork::Artwork* drawing = contents->artwork();
        ASSERT_NE(drawing, nullptr) << c.name;
        EXPECT_EQ(drawing->layers().numChildren(), std::size_t(c.layers)) << c.name;
        EXPECT_EQ(drawing->layers().lastLayer()->numChildren(), c.topFigures) << c.name;
        // The count is 1 in each row, whether the fetched drawing was installed or the empty one
        // stayed, so loading does not look like an edit.
        EXPECT_EQ(contents->touchCount(), 1) << c.name;
        EXPECT_FALSE(contents->hasUnsavedChanges()) << c.name;
        EXPECT_NE(layerAt(*drawing, 0)->collective(), drawing->layers().lastLayer()->collective()) << c.name;
    }
}

TEST(PageContentsFetcherTest, DamagedDrawingGivesTheReadersErrorAndKeepsTheEmptyDrawing) {
    Folder folder;
    writeText(folder.file("artwork.fxg"), "<Graphic><Group><Path data=\"M0 0\"/><Path data=\"M0,0\"/></Group></Graphic>");
    auto page = FakePageInstance::make(folder.path);
    auto contents = page->contents();
    ASSERT_EQ(contents->open(), nullptr);
    artwork::Artwork* empty = contents->artwork();
    auto fetcher = PageContentsFetcher::fetcherFor(contents);
    const auto error = fetcher->fetchContents();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), "SketchError");
    // A failed read leaves the fetcher without a drawing, so the finish below has nothing to put
    // in place of the empty one.
    EXPECT_EQ(fetcher->artwork(), nullptr);
    // Even a finish after the failure installs nothing.
    fetcher->finishFetch();
    EXPECT_EQ(contents->artwork(), empty);

    auto again = FakePageInstance::make(folder.path);
    // The combined call reports the read error as well, yet still leaves a usable drawing of two
    // layers.
    EXPECT_NE(again->contents()->openAndFetch(), nullptr);
    ASSERT_NE(again->contents()->artwork(), nullptr);
    EXPECT_EQ(again->contents()->artwork()->layers().numChildren(), 2u);
}

TEST(PageContentsFetcherTest, FetchRunsOffTheMainThreadAndFinishesOnIt) {
    Folder folder;
    writeFXG(folder.file("artwork.fxg"), 3, 5);
    writeText(folder.file("page.xml"), "<page><editState><activeLayer>1</activeLayer></editState></page>");
    auto page = FakePageInstance::make(folder.path);
    auto contents = page->contents();
    PageEditState& state = *page->editState();
    // As the page is read and opened: indices first, then the empty drawing, then the fetch.
    state.setIndexOfActiveLayerPreviousDrawLayer(1, 1);
    state.clearHasUnsavedChanges();
    ASSERT_EQ(contents->open(), nullptr);
    auto fetcher = PageContentsFetcher::fetcherFor(contents);
    ns::ErrorPtr error;
    // The thread writes error by reference, and it is read only after join, so the two threads do
    // not touch it at the same time.
    std::thread background([&] { error = fetcher->fetchContents(); });
    background.join();
    ASSERT_EQ(error, nullptr);
    // The fetch has built its three-layer drawing, but the contents still show the empty one until
    // finishFetch runs on this thread.
    EXPECT_EQ(contents->artwork()->layers().numChildren(), 2u);
    fetcher->finishFetch();
    // Finishing hands the drawing over, so the fetcher no longer holds it.
    EXPECT_EQ(fetcher->artwork(), nullptr);
    artwork::Artwork* drawing = contents->artwork();
    ASSERT_EQ(drawing->layers().numChildren(), 3u);
    EXPECT_EQ(layerAt(*drawing, 2)->numChildren(), 5u);
    // The index 1, set before any drawing existed, has survived both installations: first the
    // empty drawing, then the fetched one. Neither marked the state as changed.
    EXPECT_EQ(state.activeLayer(), layerAt(*drawing, 1));
    EXPECT_FALSE(state.hasUnsavedChanges());
    EXPECT_EQ(contents->touchCount(), 1);
    EXPECT_FALSE(contents->hasUnsavedChanges());

    // The first stroke raises both.
    stroke(state, *layerAt(*drawing, 1));
    EXPECT_EQ(contents->touchCount(), 2);
    EXPECT_TRUE(contents->hasUnsavedChanges());
    EXPECT_EQ(state.undoCount(), 1);
}

TEST(PageContentsFetcherTest, ReleasedFetcherDestroysWhatItBuilt) {
    Folder folder;
    writeFXG(folder.file("artwork.fxg"), 3, 1);
    auto page = FakePageInstance::make(folder.path);
    ASSERT_EQ(page->contents()->open(), nullptr);
    artwork::Artwork* empty = page->contents()->artwork();
    {
        // The fetcher leaves this scope without finishing, so the drawing it built is never
        // installed and the contents keep the empty one.
        auto fetcher = PageContentsFetcher::fetcherFor(page->contents());
        ASSERT_EQ(fetcher->fetchContents(), nullptr);
        EXPECT_NE(fetcher->artwork(), nullptr);
    }
    EXPECT_EQ(page->contents()->artwork(), empty);
}

}  // namespace
