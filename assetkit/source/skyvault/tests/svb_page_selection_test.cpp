// The page chooser the cloud browser slides in for multi-page assets downloaded as renditions.
#include <gtest/gtest.h>

#include "assetkit/source/skyvault/tavex_assetra_page_selection_tile.h"
#include "assetkit/source/skyvault/tests/svb_browser_fixture.h"

namespace svb_page_selection_tests {

using namespace svb_fixture;
using test_services::AssetStorageDouble;

// The fixture stores five assets with two, three or five pages and downloads them as renditions
// with a preferred longest edge of 500, the size that the full page requests then carry.
// Multi-selection is on, so one Add can lead through several assets in turn.
class SVBPageSelectionTest : public SVBBrowserTest {
protected:
    SVBPageSelectionTest() {
        storage.putAsset("menu.pdf", "application/pdf", "%PDF menu", {{"pages", 3}});
        storage.putAsset("two.pdf", "application/pdf", "%PDF two", {{"pages", 2}});
        storage.putAsset("five.pdf", "application/pdf", "%PDF five", {{"pages", 5}});
        storage.putAsset("board.vec", "application/vectrane", "vectrane", {{"pages", 2}});
        // This asset has both pages and a layer tree, so a test can tell which of the two
        // questions the browser asks.
        storage.putAsset("layered.pdf", "application/pdf", "%PDF layered",
                         {{"pages", 2}, {"layer", AssetStorageDouble::LayerTree({{"Ink", 0}, {"Paper", 1}})}});
        options->allow_multi_selection = true;
        options->download_options = [](const std::shared_ptr<TavexAssetraSVBAsset>&) {
            return TavexAssetraSVBDownloadOptions::optionsWithTypePreferredLongestEdge(1, 500);
        };
    }

    // The pointer may be null, which ChooserShown checks for. The other helpers dereference it at
    // once, so a test asserts ChooserShown before it uses them.
    const std::shared_ptr<TavexAssetraPageSelectionController>& Chooser() const { return browser->pageSelector(); }
    bool ChooserShown() const {
        // The chooser slides in sideways, so it counts as shown only when it exists, is not hidden
        // and has come to rest at x 0.
        return Chooser() && !Chooser()->view()->isHidden() && Chooser()->view()->frame().origin.x == 0;
    }
    std::vector<std::string> TileLabels() const {
        std::vector<std::string> labels;
        for (const auto& page : Chooser()->itemList()) {
            auto tile = std::dynamic_pointer_cast<TavexAssetraPageSelectionTile>(
                Chooser()->gridView()->getTileForIdentifier(ns::Variant(page)));
            labels.push_back(tile ? tile->tileLabel()->text() : "(no tile)");
        }
        return labels;
    }
    std::string ChooserTitle() const { return Chooser()->headerView()->header_title_button()->titleForState(0); }
    void ChoosePages(const std::vector<int>& pages) {
        // Pages are zero-based indexes into the item list, and at() throws for one the asset does
        // not have. The add handler is called directly, so the enabled state of the button plays
        // no part and is checked separately.
        for (int page : pages) Chooser()->gridView()->select(ns::Variant(Chooser()->itemList().at(page)));
        Chooser()->footer_add_button_clicked(nullptr);
        Settle();
    }
};

TEST_F(SVBPageSelectionTest, AThreePagePdfShowsItsPagesAndTheChosenOnesAreDownloadedTogether) {
    Present();
    Select({"menu.pdf"});
    Add();
    ASSERT_TRUE(ChooserShown());
    EXPECT_EQ(Chooser()->view()->superview(), browser->view());
    EXPECT_EQ(TileLabels(), (std::vector<std::string>{"Page 1", "Page 2", "Page 3"}));
    EXPECT_EQ(ChooserTitle(), "Choose Page from menu.pdf");
    // With no page chosen there is nothing to add yet.
    EXPECT_FALSE(Chooser()->footerView()->add_button()->isEnabled());
    const std::string menu = AssetStorageDouble::identifierOf("menu.pdf");
    for (int page = 0; page < 3; ++page) {
        // Requests count pages from zero while the labels count from one, so page=0 belongs to the
        // tile "Page 1". Each thumbnail is fetched once, at size 120.
        EXPECT_EQ(RequestsFor(menu + "/:rendition;size=120;page=" + std::to_string(page)), 1u) << page;
        EXPECT_TRUE(Chooser()->itemList()[page]->thumbnail) << page;
    }
    EXPECT_TRUE(completions.empty());

    // The middle page is left out on purpose, so the check for page=1 below shows that only chosen
    // pages are fetched at full size.
    ChoosePages({0, 2});
    EXPECT_FALSE(ChooserShown());
    EXPECT_TRUE(Chooser()->view()->isHidden());
    EXPECT_EQ(RequestsFor(menu + "/:rendition;size=500;page=0"), 1u);
    EXPECT_EQ(RequestsFor(menu + "/:rendition;size=500;page=2"), 1u);
    EXPECT_EQ(RequestsFor(menu + "/:rendition;size=500;page=1"), 0u);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, AssetraResultSuccess);
    // A missing asset list reads as an empty one here and stops the test before the list is
    // dereferenced below.
    ASSERT_EQ(completions[0].assets.value_or(TavexAssetraAssetArray{}).size(), 2u);
    for (const auto& record : *completions[0].assets) {
        EXPECT_EQ(record->sv_asset_id(), menu);
        EXPECT_EQ(record->asset_type(), "application/pdf");
    }
    // Both records carry the same asset id and type, so separate file paths are what keeps one
    // page from overwriting the other.
    EXPECT_NE(completions[0].assets->at(0)->file_path(), completions[0].assets->at(1)->file_path());
    EXPECT_EQ(delegate->dismissals.size(), 1u);
}

TEST_F(SVBPageSelectionTest, TwoPdfsAreWorkedThroughFromTheLastToTheFirst) {
    Present();
    // The grid lists its selection in the order it was made.
    Select({"two.pdf", "five.pdf"});
    Add();
    ASSERT_TRUE(ChooserShown());
    // The selection is two.pdf, then five.pdf, and the chooser takes it from the back, so five.pdf
    // comes first.
    EXPECT_EQ(Chooser()->currentAsset(), Listed("five.pdf"));
    EXPECT_EQ(TileLabels().size(), 5u);
    ChoosePages({4});
    ASSERT_TRUE(ChooserShown()) << "the same chooser moves on";
    EXPECT_EQ(Chooser()->currentAsset(), Listed("two.pdf"));
    EXPECT_EQ(TileLabels(), (std::vector<std::string>{"Page 1", "Page 2"}));
    // The chooser is reused for the next asset. A selection carried over would be wrong here:
    // index 4 does not exist in a document of two pages.
    EXPECT_TRUE(Chooser()->gridView()->selectedTiles().empty());
    EXPECT_FALSE(Chooser()->footerView()->add_button()->isEnabled());
    EXPECT_TRUE(completions.empty());
    ChoosePages({1});
    EXPECT_FALSE(ChooserShown());
    // Each asset keeps its own zero-based choice until the whole round is answered. The braces
    // make a vector with the single element 4, not one of four elements.
    EXPECT_EQ(Listed("five.pdf")->downloadInfo.renditionSelection, std::vector<unsigned>{4});
    EXPECT_EQ(Listed("two.pdf")->downloadInfo.renditionSelection, std::vector<unsigned>{1});
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].assets.value_or(TavexAssetraAssetArray{}).size(), 2u);
}

TEST_F(SVBPageSelectionTest, VectraneDocumentsHaveArtboards) {
    Present();
    Select({"board.vec"});
    Add();
    ASSERT_TRUE(ChooserShown());
    // The stored content type decides the wording: the same kind of page count gives "Artboard"
    // here and "Page" for a PDF, in the tiles as well as in the title.
    EXPECT_EQ(TileLabels(), (std::vector<std::string>{"Artboard 1", "Artboard 2"}));
    EXPECT_EQ(ChooserTitle(), "Choose Artboard from board.vec");
    Chooser()->footer_cancel_button_clicked(nullptr);
    Settle();
}

TEST_F(SVBPageSelectionTest, AnAssetWithPagesAndLayersOpensThePageChooserOnly) {
    Present();
    Select({"layered.pdf"});
    Add();
    ASSERT_TRUE(ChooserShown());
    ChoosePages({0});
    EXPECT_EQ(Listed("layered.pdf")->downloadInfo.resultType, 2);
    ASSERT_EQ(completions.size(), 1u) << "no layer chooser followed";
    EXPECT_EQ(completions[0].assets.value_or(TavexAssetraAssetArray{}).size(), 1u);
}

// The result is handed straight to the browser's handler with page number 4, which a document of
// two pages lacks whether pages are counted from zero or from one.
TEST_F(SVBPageSelectionTest, ALateThumbnailForAPageTheAssetLacksIsDropped) {
    Present();
    Select({"two.pdf"});
    Add();
    ASSERT_TRUE(ChooserShown());
    const auto before = Chooser()->itemList();
    std::vector<ui::ImagePtr> thumbnails;
    // The copied list shares its page objects with the chooser, so a replaced thumbnail would
    // change in both. The image pointers are therefore copied on their own.
    for (const auto& page : before) thumbnails.push_back(page->thumbnail);
    const std::uint8_t pixels[16] = {};
    // Two rows of two pixels at four bytes each give 8 bytes a row and the 16 bytes above.
    auto stray = std::make_shared<ui::Image>(cg::Image::fromPixels(pixels, 2, 2, 8, cg::PixelFormat::RGBAPremultiplied));
    std::shared_ptr<assetra::mui::cloud::Item> item = Listed("two.pdf")->getItemPtr();
    browser->handleGetPageThumbnailResultTypeItemPageNumberKindImage(999, assetra::mui::cloud::NetworkTask::kResultSuccess,
                                                                     item, 4, assetra::mui::cloud::Rendition::ClassKind(2),
                                                                     stray);
    ASSERT_EQ(Chooser()->itemList().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(Chooser()->itemList()[i]->thumbnail, thumbnails[i]);
}

TEST_F(SVBPageSelectionTest, CancelKeepsTheSelectionAndTheNextAddStartsAfresh) {
    Present();
    Select({"menu.pdf", "two.pdf"});
    Add();
    ASSERT_TRUE(ChooserShown());
    // This answers two.pdf, the last one selected, and moves the chooser on to menu.pdf. The
    // cancel below thus comes when one asset is decided and the other is not.
    ChoosePages({0});
    ASSERT_TRUE(ChooserShown());
    EXPECT_TRUE(Listed("two.pdf")->downloadInfo.requestResolved);
    const std::size_t thumbnailsBefore = RequestsFor(":rendition;size=120");
    Chooser()->footer_cancel_button_clicked(nullptr);
    Settle();
    EXPECT_FALSE(ChooserShown());
    EXPECT_FALSE(browser->downloading());
    EXPECT_EQ(browser->selectedIdentifiers().size(), 2u);
    // Cancelling also takes back the answer already given for two.pdf, not just the open question
    // for menu.pdf.
    for (const auto& name : {"menu.pdf", "two.pdf"}) {
        EXPECT_FALSE(Listed(name)->downloadInfo.requestResolved) << name;
        EXPECT_EQ(Listed(name)->downloadInfo.resultType, 0) << name;
    }
    EXPECT_TRUE(completions.empty());
    // Only the chooser closes. The browser stays up with its selection, which is what lets Add be
    // pressed again below.
    EXPECT_TRUE(delegate->dismissals.empty());
    EXPECT_FALSE(Chooser()->connection()) << "a chooser between uses holds no connection";
    EXPECT_TRUE(Chooser()->itemList().empty());
    (void)thumbnailsBefore;

    Add();
    ASSERT_TRUE(ChooserShown());
    EXPECT_EQ(Chooser()->currentAsset(), Listed("two.pdf")) << "the last asset first again";
}

TEST_F(SVBPageSelectionTest, GridMetricsByDeviceAndOrientation) {
    struct Row {
        bool pad;
        cg::Size size;
        int columns, side, end;
        float columnWidth, rowHeight;
    };
    // The column width is the tile plus the gap beside it. On an upright pad four tiles of 145,
    // three gaps of 40 and two side borders of 34 make exactly 768; on an upright phone 3 * 85 + 2
    // * 16 + 2 * 16 makes 319 of 320.
    const std::vector<Row> rows = {
        {false, {320, 480}, 3, 16, 12, 85 + 16, 85 + 34},   {false, {480, 320}, 4, 17, 12, 85 + 29, 85 + 34},
        {true, {768, 1024}, 4, 34, 42, 145 + 40, 145 + 64}, {true, {1024, 768}, 5, 42, 42, 145 + 53, 145 + 64},
    };
    for (const auto& row : rows) {
        // The idiom is a global setting and has to be in place before the chooser is made and
        // measured.
        assetra::mui::SetPadIdiom(row.pad);
        auto chooser = TavexAssetraPageSelectionController::initWithMimeType("image/jpeg");
        // The metrics follow from the size of the view, so the frame is set before they are
        // computed.
        chooser->view()->setFrame(cg::Rect(0, 0, row.size.width, row.size.height));
        chooser->setGridMetrics();
        const auto m = chooser->gridView()->gridMetrics();
        const int t = row.pad ? 145 : 85;
        EXPECT_EQ(m.gridColumns, row.columns);
        EXPECT_EQ(m.gridLeftBorder, row.side);
        EXPECT_EQ(m.gridRightBorder, row.side);
        EXPECT_EQ(m.gridTopBorder, row.end);
        EXPECT_EQ(m.gridBottomBorder, row.end);
        EXPECT_EQ(m.tileWidth, t);
        EXPECT_EQ(m.tileHeight, t);
        EXPECT_FLOAT_EQ(m.columnWidth, row.columnWidth);
        EXPECT_FLOAT_EQ(m.rowHeight, row.rowHeight);
        EXPECT_TRUE(m.variableRows);
        EXPECT_EQ(m.gridRows, 0);
    }
    // Later tests would otherwise inherit the pad setting of the last row. The checks in the loop
    // are all EXPECTs, which do not return, so a failed one still leads here.
    assetra::mui::SetPadIdiom(false);
}

}  // namespace svb_page_selection_tests
