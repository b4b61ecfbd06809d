// The layer chooser the cloud browser slides in for layered assets downloaded as renditions.
#include <gtest/gtest.h>

#include "assetkit/source/skyvault/tavex_assetra_layer_selection_tile.h"
#include "assetkit/source/skyvault/tests/svb_browser_fixture.h"

namespace svb_layer_selection_tests {

using namespace svb_fixture;
using test_services::AssetStorageDouble;
using Layer = AssetStorageDouble::Layer;

// Stores two layered assets and asks for renditions of them, the combination that brings up the
// layer chooser. The number beside each layer name is its index, which comes back in
// `renditionSelection` once the chooser is confirmed. A section such as "Group" has an index too
// but gets no row of its own.
class SVBLayerSelectionTest : public SVBBrowserTest {
protected:
    SVBLayerSelectionTest() {
        // Five layers, three visible: "Sketch" is hidden, and so is "Shade" inside the hidden section.
        storage.putAsset("art.psd", "image/vnd.adobe.photoshop", "psd art",
                         {{"layer", AssetStorageDouble::LayerTree({{"Ink", 4},
                                                                   {"Sketch", 3, false},
                                                                   {"Colour", 2},
                                                                   {"Group", 5, false, {{"Shade", 1}}},
                                                                   {"Paper", 0}})}});
        storage.putAsset("logo.psd", "image/vnd.adobe.photoshop", "psd logo",
                         {{"layer", AssetStorageDouble::LayerTree({{"Mark", 1}, {"Ground", 0, false}})}});
        options->allow_multi_selection = true;
        options->download_options = [](const std::shared_ptr<TavexAssetraSVBAsset>&) {
            return TavexAssetraSVBDownloadOptions::optionsWithTypePreferredLongestEdge(2, 500);
        };
    }

    // Null until the browser has needed a chooser. After that the object stays even when it is
    // closed, so its presence says nothing about being visible.
    const std::shared_ptr<TavexAssetraLayerSelectionController>& Chooser() const { return browser->layerSelector(); }
    bool ChooserShown() const {
        // The chooser slides in from the side, so besides not being hidden it must have reached x
        // = 0. Call this after Settle, when the slide is over.
        return Chooser() && !Chooser()->view()->isHidden() && Chooser()->view()->frame().origin.x == 0;
    }
    // The names are sorted because the grid's order of selected tiles is not what the tests
    // compare.
    std::vector<std::string> Ticked() const {
        std::vector<std::string> names;
        for (const auto& value : Chooser()->gridView()->selectedTiles())
            names.push_back(value.objectAs<TavexAssetraLayerSelectionItemIdentifier>()->getName());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The row, scrolled into view first.
    std::shared_ptr<TavexAssetraLayerSelectionTile> Row(const std::string& name) {
        const auto& grid = Chooser()->gridView();
        const auto& list = Chooser()->itemList();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i]->getName() != name) continue;
            // The furthest offset that still fills the grid with rows, or 0 when the content is
            // shorter than the grid. It keeps the last rows from being scrolled past the end.
            const double most = std::max(0.0, grid->contentSize().height - grid->bounds().size.height);
            // With one column the index is also the row number: at a row height of 105, index 3
            // asks for offset 315, cut down to `most` if that is smaller.
            grid->setContentOffset({0, std::min(most, i * static_cast<double>(grid->gridMetrics().rowHeight))});
            // The layout has to run after the scroll and before the lookup, so that the grid has a
            // tile for the row now in view.
            grid->layoutIfNeeded();
            return std::dynamic_pointer_cast<TavexAssetraLayerSelectionTile>(grid->getTileForIdentifier(ns::Variant(list[i])));
        }
        return nullptr;
    }
    // Takes a point in the row's own coordinates. Converting to a null view gives window
    // coordinates, which the host's tap needs, so the touch passes through real hit testing and
    // the row's tap area is tested too.
    void TapRowAt(const std::string& name, cg::Point inRow) {
        auto row = Row(name);
        ASSERT_TRUE(row) << name;
        host.tap(window, row->convertPointToView(inRow, nullptr));
        Settle();
    }
    void TapBox(const std::string& name) {
        auto row = Row(name);
        ASSERT_TRUE(row) << name;
        // The box's frame is relative to its row, so its centre can be passed on as it is.
        const cg::Rect box = row->checkboxNormal()->frame();
        TapRowAt(name, {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
    }
};

// Follows one layered asset from Add through the chooser to the delivered file. The ticks start
// from the visibility stored in the layer tree, and confirming the chooser is what resolves the
// download and lets it begin.
TEST_F(SVBLayerSelectionTest, TheVisibleLayersStartTickedAndAddDownloadsTheRendition) {
    Present();
    Select({"art.psd"});
    Add();
    ASSERT_TRUE(ChooserShown());
    EXPECT_FALSE(browser->pageSelector()) << "no pages, no page chooser";
    ASSERT_EQ(Chooser()->itemList().size(), 5u);
    // "Sketch" is hidden itself and "Shade" sits in a hidden section, so both are listed but start
    // without a tick.
    EXPECT_EQ(Ticked(), (std::vector<std::string>{"Colour", "Ink", "Paper"}));
    EXPECT_TRUE(Chooser()->addCompButton()->isEnabled());
    EXPECT_EQ(Chooser()->previewPaneTitle()->text(), "Preview Comp of art.psd ");
    EXPECT_EQ(Chooser()->layersPaneTitle()->text(), "Visible Layers");
    EXPECT_TRUE(Chooser()->preview()->image()) << "the asset's thumbnail stands for the composition";
    EXPECT_FALSE(Chooser()->activityIndicator()->isAnimating());
    ASSERT_TRUE(Row("Shade"));
    EXPECT_EQ(Row("Shade")->labelText(), "Shade");
    EXPECT_TRUE(Row("Shade")->checkboxSelected()->isHidden());
    EXPECT_FALSE(Row("Ink")->checkboxSelected()->isHidden());

    // A hidden layer can be added by hand. The tick changes the selection without starting any
    // loading, as the idle indicator shows.
    TapBox("Shade");
    EXPECT_EQ(Ticked(), (std::vector<std::string>{"Colour", "Ink", "Paper", "Shade"}));
    EXPECT_FALSE(Chooser()->activityIndicator()->isAnimating()) << "nothing is awaited";
    Chooser()->addCompButtonClicked(nullptr);
    Settle();
    EXPECT_FALSE(ChooserShown());
    const auto art = Listed("art.psd");
    EXPECT_EQ(art->downloadInfo.resultType, 1);
    EXPECT_TRUE(art->downloadInfo.requestResolved);
    // Layer indices 4, 2, 0 and 1 in the grid's order; "Shade" stands for itself and its section (5).
    std::vector<unsigned> rendition = art->downloadInfo.renditionSelection;
    std::sort(rendition.begin(), rendition.end());
    EXPECT_EQ(rendition, (std::vector<unsigned>{0, 1, 2, 4, 5}));
    // The service has no rendition of chosen layers: the whole rendition of the asked type and size.
    EXPECT_EQ(RequestsFor(AssetStorageDouble::identifierOf("art.psd") + "/:rendition;size=500"), 1u);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, AssetraResultSuccess);
    ASSERT_EQ(completions[0].assets.value_or(TavexAssetraAssetArray{}).size(), 1u);
    EXPECT_EQ(completions[0].assets->front()->asset_type(), "image/vnd.adobe.photoshop");
    EXPECT_EQ(FileContent(*completions[0].assets->front()->file_path()).substr(1, 3), "PNG");
    EXPECT_EQ(delegate->dismissals.size(), 1u);
}

// An empty composition can't be added: with no tick left, the preview image goes and the button is
// disabled. One new tick brings both back.
TEST_F(SVBLayerSelectionTest, UntickingEveryLayerClearsThePreviewAndDisablesAdd) {
    Present();
    Select({"art.psd"});
    Add();
    ASSERT_TRUE(ChooserShown());
    // These three are the layers ticked at the start, so one tap on each empties the selection.
    for (const auto& name : {"Ink", "Colour", "Paper"}) TapBox(name);
    EXPECT_TRUE(Ticked().empty());
    EXPECT_FALSE(Chooser()->addCompButton()->isEnabled());
    EXPECT_FALSE(Chooser()->preview()->image());
    EXPECT_FALSE(Chooser()->activityIndicator()->isAnimating());
    TapBox("Paper");
    EXPECT_TRUE(Chooser()->addCompButton()->isEnabled());
    EXPECT_TRUE(Chooser()->preview()->image());
}

// The row reacts to touches on the box and the picture, but not on the label beside them.
TEST_F(SVBLayerSelectionTest, ATapOnARowsLabelDoesNotToggleIt) {
    Present();
    Select({"art.psd"});
    Add();
    ASSERT_TRUE(ChooserShown());
    auto row = Row("Ink");
    ASSERT_TRUE(row);
    const cg::Rect label = row->tileLabel()->frame();
    // The tap area must end where the label begins or before it, otherwise the point 10 to the
    // right of the label's edge would prove nothing.
    EXPECT_GE(label.origin.x, row->validTapArea().size.width);
    TapRowAt("Ink", {label.origin.x + 10, label.origin.y + label.size.height / 2});
    EXPECT_EQ(Ticked(), (std::vector<std::string>{"Colour", "Ink", "Paper"}));
    const cg::Rect picture = row->tileBorder()->frame();
    // The same row, now touched in the middle of the picture: "Ink" loses its tick, so the earlier
    // tap failed because of its position and not because the row was dead.
    TapRowAt("Ink", {picture.origin.x + picture.size.width / 2, picture.origin.y + picture.size.height / 2});
    EXPECT_EQ(Ticked(), (std::vector<std::string>{"Colour", "Paper"})) << "the picture toggles";
}

// One chooser serves the layered picks one after the other, starting from the end of the
// selection: logo.psd, then art.psd. Nothing is handed over until the last one is confirmed, and
// then both arrive in a single completion.
TEST_F(SVBLayerSelectionTest, TwoLayeredAssetsAreHandledLastFirst) {
    Present();
    Select({"art.psd", "logo.psd"});
    Add();
    ASSERT_TRUE(ChooserShown());
    EXPECT_EQ(Chooser()->currentAsset(), Listed("logo.psd"));
    EXPECT_EQ(Ticked(), std::vector<std::string>{"Mark"});
    Chooser()->addCompButtonClicked(nullptr);
    Settle();
    ASSERT_TRUE(ChooserShown());
    // The chooser must have been refilled completely: asset, rows, ticks and title all belong to
    // art.psd, with nothing left of logo.psd.
    EXPECT_EQ(Chooser()->currentAsset(), Listed("art.psd"));
    EXPECT_EQ(Chooser()->itemList().size(), 5u);
    EXPECT_EQ(Ticked(), (std::vector<std::string>{"Colour", "Ink", "Paper"}));
    EXPECT_EQ(Chooser()->previewPaneTitle()->text(), "Preview Comp of art.psd ");
    // "Mark" has index 1 and was the one visible layer; "Ground", index 0, is hidden and stays
    // out.
    EXPECT_EQ(Listed("logo.psd")->downloadInfo.renditionSelection, std::vector<unsigned>{1});
    EXPECT_TRUE(completions.empty());
    Chooser()->addCompButtonClicked(nullptr);
    Settle();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].assets.value_or(TavexAssetraAssetArray{}).size(), 2u);
}

// A single page leaves nothing to choose among pages, so the page chooser is not even created, but
// the layers still have to be picked.
TEST_F(SVBLayerSelectionTest, ASinglePageLayeredAssetGoesToTheLayerChooserNotThePageChooser) {
    storage.putAsset("one.pdf", "application/pdf", "%PDF one",
                     {{"pages", 1}, {"layer", AssetStorageDouble::LayerTree({{"Text", 0}, {"Art", 1, false}})}});
    Present();
    Select({"one.pdf"});
    Add();
    EXPECT_FALSE(browser->pageSelector());
    ASSERT_TRUE(ChooserShown());
    EXPECT_EQ(Chooser()->currentAsset(), Listed("one.pdf"));
    EXPECT_EQ(Ticked(), std::vector<std::string>{"Text"});
    Chooser()->addCompButtonClicked(nullptr);
    Settle();
    EXPECT_EQ(Listed("one.pdf")->downloadInfo.resultType, 1);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].assets.value_or(TavexAssetraAssetArray{}).size(), 1u);
}

// Cancelling the chooser gives up this Add and not the visit: the pick stays selected and the
// caller is told nothing.
TEST_F(SVBLayerSelectionTest, CancelLeavesTheBrowserWithItsSelection) {
    Present();
    Select({"logo.psd"});
    Add();
    ASSERT_TRUE(ChooserShown());
    Chooser()->cancelButtonClicked(nullptr);
    Settle();
    EXPECT_FALSE(ChooserShown());
    EXPECT_FALSE(browser->downloading());
    EXPECT_EQ(browser->selectedIdentifiers().size(), 1u);
    EXPECT_TRUE(completions.empty());
    // The chooser object lives on after closing, so it has to let go of its connection and its
    // rows itself.
    EXPECT_FALSE(Chooser()->connection());
    EXPECT_TRUE(Chooser()->itemList().empty());
}

// Checks the two panes in three states: stacked in halves, with the preview folded away, and side
// by side. In each, the selection pane takes the room the preview leaves.
TEST_F(SVBLayerSelectionTest, ThePreviewFoldsToItsTitleBarInPortraitAndSplitsTheWidthInLandscape) {
    Present();
    Select({"logo.psd"});
    Add();
    ASSERT_TRUE(ChooserShown());
    const cg::Size main = Chooser()->mainView()->bounds().size;
    // The first part holds for portrait, so the test stops here if the main view is not taller
    // than it is wide.
    ASSERT_LT(main.width, main.height);
    EXPECT_FALSE(Chooser()->showHidePreviewButton()->isHidden());
    EXPECT_DOUBLE_EQ(Chooser()->previewPane()->frame().size.height, main.height / 2);

    Chooser()->showHidePreviewPaneClicked(nullptr);
    Settle();
    // The folded pane keeps the height of its title bar plus 3. The selection pane must start
    // exactly there and reach down to the bottom edge.
    const double folded = Chooser()->previewTitleView()->frame().size.height + 3;
    EXPECT_TRUE(Chooser()->previewPaneHidden());
    EXPECT_EQ(Chooser()->previewPane()->frame(), cg::Rect(0, 0, main.width, folded));
    EXPECT_EQ(Chooser()->selectionPane()->frame(), cg::Rect(0, folded, main.width, main.height - folded));
    EXPECT_TRUE(Chooser()->preview()->isHidden());

    Chooser()->showHidePreviewPaneClicked(nullptr);
    Settle();
    EXPECT_FALSE(Chooser()->previewPaneHidden());
    EXPECT_FALSE(Chooser()->preview()->isHidden());
    EXPECT_DOUBLE_EQ(Chooser()->previewPane()->frame().size.height, main.height / 2);

    host.resizeWindow(window, {480, 320});
    // The view is resized along with the window and laid out at once, since the frames below are
    // read without another turn of the run loop.
    Chooser()->view()->setFrame(cg::Rect(0, 0, 480, 320));
    Chooser()->view()->layoutIfNeeded();
    const cg::Size wide = Chooser()->mainView()->bounds().size;
    // Side by side there is nothing to fold, so the button for it is hidden, and so is the shadow
    // view.
    EXPECT_TRUE(Chooser()->showHidePreviewButton()->isHidden());
    EXPECT_TRUE(Chooser()->shadowView()->isHidden());
    EXPECT_EQ(Chooser()->previewPane()->frame(), cg::Rect(0, 0, wide.width / 2, wide.height));
    EXPECT_EQ(Chooser()->selectionPane()->frame(), cg::Rect(wide.width / 2, 0, wide.width / 2, wide.height));
    const auto m = Chooser()->gridView()->gridMetrics();
    EXPECT_EQ(m.gridColumns, 1);
    // The tile is half the main view's width less 40: were the main view the full 480 wide, that
    // would be 240 - 40 = 200.
    EXPECT_EQ(m.tileWidth, static_cast<int>(std::lround(wide.width / 2 - 40)));
    EXPECT_FLOAT_EQ(m.rowHeight, 85 + 20);
}

// Lays out a single tile without any browser. The positions are worked out from the sizes of the
// tile's own images, so the checks hold for other artwork as well.
TEST_F(SVBLayerSelectionTest, TheRowLaysOutBoxPictureAndLabel) {
    auto tile = TavexAssetraLayerSelectionTile::init();
    tile->setFrame(cg::Rect(0, 0, 280, 85));
    const cg::Size box = tile->checkboxNormal()->image()->size();
    const cg::Size frame = tile->tileBorder()->image()->size();
    // The box stands at the left edge, centred over the height of 85, and the selected version
    // lies exactly on top of it, so that switching between them moves nothing.
    EXPECT_EQ(tile->checkboxNormal()->frame(), cg::Rect(0, std::round((85 - box.height) / 2), box.width, box.height));
    EXPECT_EQ(tile->checkboxSelected()->frame(), tile->checkboxNormal()->frame());
    // From left to right come box, gap of 40, picture, gap of 40, label. With a box 20 wide and a
    // picture 100 wide, x1 would be 60 and x2 200, leaving 80 of the 280 for the label.
    const double x1 = std::round(box.width + 40), x2 = std::round(box.width + 40 + frame.width + 40);
    EXPECT_EQ(tile->tileBorder()->frame(), cg::Rect(x1, 0, frame.width, frame.height));
    EXPECT_EQ(tile->background()->frame(), tile->tileBorder()->frame());
    // The label has a fixed height of 29, so it starts at (85 - 29) / 2 = 28 from the top.
    EXPECT_EQ(tile->tileLabel()->frame(), cg::Rect(x2, std::round((85 - 29) / 2.0), std::round(280 - x2), 29));
    // The tap area reaches from the left edge to x2, gaps included, and stops where the label
    // starts.
    EXPECT_EQ(tile->validTapArea(), cg::Rect(0, 0, x2, frame.height));
    // The argument does not say whether the tile is selected: with false, too, the method's name
    // decides which of the two boxes is shown.
    tile->showTileAsSelected(false);
    EXPECT_TRUE(tile->checkboxNormal()->isHidden());
    EXPECT_FALSE(tile->checkboxSelected()->isHidden());
    tile->showTileAsNormal(false);
    EXPECT_FALSE(tile->checkboxNormal()->isHidden());
    EXPECT_TRUE(tile->checkboxSelected()->isHidden());
}

}  // namespace svb_layer_selection_tests
