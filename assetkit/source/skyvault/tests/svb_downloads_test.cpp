// Add in the cloud browser: the metadata round, the file requests, the records handed to the caller, the
// counting of answers and the progress panel's Cancel.
#include <gtest/gtest.h>

#include "assetkit/source/core/session.h"
#include "assetkit/source/skyvault/tests/svb_browser_fixture.h"

namespace svb_downloads_tests {

using namespace svb_fixture;
using test_services::AssetStorageDouble;

// Three assets of different types with different contents, so the delivered bytes alone tell which
// asset arrived. They are stored before a test calls Present, which is when the browser lists
// them.
class SVBDownloadsTest : public SVBBrowserTest {
protected:
    SVBDownloadsTest() {
        storage.putAsset("a.jpg", "image/jpeg", "jpeg bytes a", {{"width", 400}, {"height", 300}});
        storage.putAsset("b.png", "image/png", "png bytes b");
        storage.putAsset("c.txt", "text/plain", "text c");
        options->allow_multi_selection = true;
    }
};

// The plain path of Add: with no download blocks set, every pick resolves to the file at once.
// Metadata is asked for again per asset, the files follow, and the caller gets one completion with
// both.
TEST_F(SVBDownloadsTest, WithoutBlocksEachAssetIsDownloadedAsTheFileAndHandedOverTogether) {
    Present();
    Select({"a.jpg", "b.png"});
    // The counts are taken just before Add, so requests made while the browser was being presented
    // stay out of the comparison.
    const std::size_t metadataBefore = RequestsFor(":metadata");
    const std::size_t renditionsBefore = RequestsFor(":rendition");
    Add();
    EXPECT_EQ(RequestsFor(":metadata"), metadataBefore + 2) << "one each for the download";
    EXPECT_EQ(RequestsFor(":rendition"), renditionsBefore) << "no rendition, no chooser";
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, AssetraResultSuccess);
    ASSERT_TRUE(completions[0].assets.has_value());
    EXPECT_EQ(DeliveredFiles(completions[0]), (std::vector<std::string>{"jpeg bytes a", "png bytes b"}));
    // Keyed by the service's identifier, because the order of the delivered assets is not part of
    // what is tested.
    std::map<std::string, std::string> types;
    for (const auto& asset : *completions[0].assets) {
        EXPECT_NE(asset->file_path()->find("/Skyvault/"), std::string::npos) << *asset->file_path();
        types[asset->sv_asset_id()] = asset->asset_type();
    }
    EXPECT_EQ(types, (std::map<std::string, std::string>{{AssetStorageDouble::identifierOf("a.jpg"), "image/jpeg"},
                                                         {AssetStorageDouble::identifierOf("b.png"), "image/png"}}));
    ASSERT_EQ(delegate->dismissals.size(), 1u);
    EXPECT_EQ(delegate->dismissals[0], browser);
    EXPECT_FALSE(PanelShown());
    // The two counters keep their final values after the handover, while the list of open requests
    // and the list of arrived assets are emptied.
    EXPECT_EQ(browser->transfers().assetsToTransferCount(), 2u);
    EXPECT_EQ(browser->transfers().transferredAssetsCount(), 2u);
    EXPECT_TRUE(browser->transfers().requestedAssetsList().empty());
    EXPECT_TRUE(browser->transfers().assetList().empty()) << "handed over, not kept for the next pick";
}

// Each row: which of the three files fail, then what the caller gets and how many alerts show.
TEST_F(SVBDownloadsTest, EveryFileAnswerCountsAndFailuresDropOnlyTheirAsset) {
    // `failing` names the files answered with status 500. Some failures still give a success with
    // the remaining files; when every file fails, the caller gets a cancel without a list.
    struct Case {
        std::vector<std::string> failing;
        AssetraResult result;
        std::vector<std::string> delivered;
    };
    const std::vector<Case> cases = {
        {{}, AssetraResultSuccess, {"jpeg bytes a", "png bytes b", "text c"}},
        {{"b.png"}, AssetraResultSuccess, {"jpeg bytes a", "text c"}},
        {{"a.jpg", "b.png", "c.txt"}, AssetraResultCancelled, {}},
    };
    HearAlerts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing.size());
        // The rounds share one browser and one fixture, so the records of the round before have to
        // go before anything is counted.
        completions.clear();
        alerts.clear();
        delegate->dismissals.clear();
        for (const auto& name : c.failing) storage.scriptFile(name, AssetStorageDouble::Status(500));
        Present();
        Select({"a.jpg", "b.png", "c.txt"});
        Add();
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_EQ(completions[0].result, c.result);
        EXPECT_EQ(completions[0].assets.has_value(), c.result == AssetraResultSuccess)
            << "nothing arrived reads as nothing picked, not as an empty success";
        EXPECT_EQ(DeliveredFiles(completions[0]), c.delivered);
        // Three failing files still raise one alert. The third round gets an alert of its own
        // although the second already had one, because the browser was dismissed and presented
        // again in between.
        EXPECT_EQ(alerts.size(), c.failing.empty() ? 0u : 1u) << "one alert per presentation";
        EXPECT_EQ(delegate->dismissals.size(), 1u);
        EXPECT_FALSE(PanelShown());
        Dismiss();
    }
}

// Metadata that can't be fetched again does not stop the pick: the answer is counted, the user is
// told once, and the file request goes out as usual.
TEST_F(SVBDownloadsTest, AFailedMetadataAnswerStillCountsAndTheDownloadGoesOn) {
    HearAlerts();
    Present();
    Select({"a.jpg"});
    // Scripted after Present and Select, so that the 404 meets the metadata request made by Add
    // and not one made while listing.
    storage.script(AssetStorageDouble::identifierOf("a.jpg") + "/:metadata", AssetStorageDouble::Status(404));
    Add();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].result, AssetraResultSuccess);
    EXPECT_EQ(DeliveredFiles(completions[0]), (std::vector<std::string>{"jpeg bytes a"}));
    EXPECT_EQ(alerts.size(), 1u);
}

// Holds the browser in the middle of a download: one file is done, the other hangs, and a progress
// report is fed in by hand.
TEST_F(SVBDownloadsTest, ThePanelShowsTheProgressOfTheTransfersUntilTheLastAnswers) {
    Present();
    Select({"a.jpg", "b.png"});
    storage.scriptFile("b.png", AssetStorageDouble::StallAfter("png", 100));
    // Add() can't be used here: it ends in Settle, which waits for an idle connection, and the
    // stalled transfer keeps the connection busy. The loop runs just until the first file is
    // counted.
    browser->footer_add_button_clicked(nullptr);
    ns::RunLoop::main().runUntil([&] { return browser->transfers().transferredAssetsCount() == 1; });
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(completions.empty()) << "one transfer is still out";
    ASSERT_EQ(browser->transfers().requestedAssetsList().size(), 1u);
    // With a.jpg finished, the one request still open must be that of b.png.
    const unsigned long stalled = browser->transfers().requestedAssetsList()[0];
    // The finished transfer counts whole, the stalled one by its bytes.
    browser->handleTaskProgressInfoCurrentBytesExpectedBytes(stalled, 50, 100);
    const auto* calculator = browser->transfers().progressCalculator().get();
    ASSERT_TRUE(calculator);
    // The bar must show what the calculator says. The bounds below are loose: one file complete
    // and the other at 50 of 100 bytes has to be more than a quarter and less than the whole,
    // whatever the exact weighting.
    EXPECT_FLOAT_EQ(browser->progressView()->progressBar()->progress(), calculator->Fraction());
    EXPECT_GT(calculator->Fraction(), 0.25f);
    EXPECT_LT(calculator->Fraction(), 1.0f);
    // Ends the stalled transfer, which would otherwise still be open when the fixture is torn
    // down.
    browser->cancelProgressView(nullptr);
}

// Cancel has to clear two kinds of state: the request that is still open and the file that has
// already arrived. If a.jpg stayed in the list, the next Add would hand it over together with
// c.txt.
TEST_F(SVBDownloadsTest, CancelFromThePanelCancelsEveryTransferAndTheNextAddDeliversOnlyItsOwn) {
    Present();
    Select({"a.jpg", "b.png"});
    storage.scriptFile("b.png", AssetStorageDouble::Stall());
    browser->footer_add_button_clicked(nullptr);
    ns::RunLoop::main().runUntil([&] { return browser->transfers().transferredAssetsCount() == 1; });
    ASSERT_EQ(browser->transfers().assetList().size(), 1u) << "a.jpg arrived before the cancel";
    ASSERT_EQ(browser->transfers().requestedAssetsList().size(), 1u);

    browser->cancelProgressView(nullptr);
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(browser->downloading());
    EXPECT_TRUE(browser->transfers().requestedAssetsList().empty());
    EXPECT_TRUE(browser->transfers().assetList().empty());
    EXPECT_FALSE(browser->transfers().progressCalculator());
    // Cancelling the panel stops the download and not the picking, so the caller hears nothing yet
    // and the user can try again.
    EXPECT_TRUE(completions.empty());
    EXPECT_TRUE(delegate->dismissals.empty()) << "the browser stays";
    EXPECT_EQ(browser->selectedIdentifiers().size(), 2u) << "with its selection";

    // The cancel kept both picks. Without this, the second Add would download a.jpg and b.png
    // again beside c.txt.
    browser->gridView()->clearTileSelectionSet();
    Select({"c.txt"});
    Add();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(DeliveredFiles(completions[0]), (std::vector<std::string>{"text c"}));
    EXPECT_EQ(delegate->dismissals.size(), 1u);
}

// In upload mode the same button ends the whole visit: the cancel goes to the upload handler and
// the browser is dismissed, whereas cancelling a download keeps it open. No transfer is needed, so
// the panel is put up by hand.
TEST_F(SVBDownloadsTest, CancelInUploadModeReportsTheUploadCancelAndDismisses) {
    std::vector<AssetraResult> uploads;
    options->setUpload_completion_handler([&](AssetraResult result) { uploads.push_back(result); });
    options->asset_upload_mode = true;
    Present();
    browser->showProgressView(true);
    browser->cancelProgressView(nullptr);
    EXPECT_EQ(uploads, std::vector<AssetraResult>{AssetraResultCancelled});
    EXPECT_EQ(delegate->dismissals.size(), 1u);
    EXPECT_FALSE(PanelShown());
}

TEST_F(SVBDownloadsTest, TheDownloadTypeBlockAsksARenditionOfTheBucketsEdge) {
    // 300 lies above 120 and not above 500, so it falls into the 500 bucket. That is why the
    // request below carries size=500 and not size=300.
    assetra::mui::Session::Acquire().ChangeMaxRenditionLongestEdgeForTesting(300);
    std::vector<std::string> asked;
    options->download_type = [&](const std::string& name, const std::string& type, const ns::Value&) {
        asked.push_back(name + " " + type);
        return 2;
    };
    Present();
    Select({"a.jpg"});
    Add();
    // Put back before the checks, so that a failing ASSERT can't leave the session at 300.
    assetra::mui::Session::Acquire().ChangeMaxRenditionLongestEdgeForTesting(1200);
    EXPECT_EQ(asked, std::vector<std::string>{"a.jpg image/jpeg"});
    EXPECT_EQ(RequestsFor(AssetStorageDouble::identifierOf("a.jpg") + "/:rendition;size=500"), 1u);
    ASSERT_EQ(completions.size(), 1u);
    ASSERT_EQ(completions[0].assets.value_or(TavexAssetraAssetArray{}).size(), 1u);
    const auto& record = completions[0].assets->front();
    EXPECT_EQ(record->asset_type(), "image/jpeg") << "the cloud type, also for a rendition";
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the letters are looked
    // for from position 1. The content is the rendition even though the record still says
    // image/jpeg.
    EXPECT_EQ(FileContent(*record->file_path()).substr(1, 3), "PNG");
}

// Three pages and a layer tree would call for a choice if a rendition were asked for. Type 0 asks
// for the file, so the request is resolved at once and Add runs through without a chooser to
// answer.
TEST_F(SVBDownloadsTest, AnOptionsAnswerOfTheFileResolvesAPagedLayeredAssetWithoutAChooser) {
    storage.putAsset("deck.pdf", "application/pdf", "%PDF deck",
                     {{"pages", 3}, {"layer", AssetStorageDouble::LayerTree({{"Ink", 0}, {"Paper", 1}})}});
    options->download_options = [](const std::shared_ptr<TavexAssetraSVBAsset>&) {
        return TavexAssetraSVBDownloadOptions::optionsWithType(0);
    };
    Present();
    Select({"deck.pdf"});
    Add();
    // The decision is stored on the listed identifier itself, which is why it can be read back
    // after the download.
    const auto deck = Listed("deck.pdf");
    ASSERT_TRUE(deck);
    EXPECT_TRUE(deck->downloadInfo.requestResolved);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(DeliveredFiles(completions[0]), std::vector<std::string>{"%PDF deck"});
}

}  // namespace svb_downloads_tests
