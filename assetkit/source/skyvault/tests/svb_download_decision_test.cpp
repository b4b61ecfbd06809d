// What is downloaded of a picked asset, row by row of the caller's blocks and the asset's facts.
#include "assetkit/source/skyvault/svb_download_decision.h"

#include <gtest/gtest.h>

#include "assetkit/source/skyvault/tavex_assetra_svb_asset.h"

namespace svb_download_decision_tests {

using assetra::mui::DecideDownload;
using assetra::mui::RenditionEdgeBucket;
using assetra::mui::RenditionFacts;
using Options = TavexAssetraSVBDownloadOptions;

// The ratio is passed separately and not computed from the sizes, so that a row can make them
// disagree, such as 800 by 600 with a ratio of 0.0005.
RenditionFacts Photo(std::uint32_t w, std::uint32_t h, float ratio) {
    RenditionFacts facts;
    facts.name = "photo";
    facts.mimeType = "image/jpeg";
    facts.width = w;
    facts.height = h;
    facts.aspectRatio = ratio;
    return facts;
}

// Has both pages and layers, so a rendition of it needs a choice by the user while the file itself
// does not. The rows use it to tell those two outcomes apart.
RenditionFacts PagedAndLayered() {
    RenditionFacts facts = Photo(800, 600, 4.0f / 3);
    facts.mimeType = "application/pdf";
    facts.pageCount = 3;
    facts.hasLayers = true;
    return facts;
}

TEST(SVBDownloadDecisionTest, TheEdgeBucketsOfTheLargestRenditionEdge) {
    // The upper bounds are inclusive: 1200 stays in the 1200 bucket, 500 in the 500 bucket.
    // Fractions count, so 500.5 is already past 500 and goes to 1200. Above 1200 the answer is 0,
    // meaning no edge is asked for, and zero or negative input falls into the smallest bucket, 30.
    const std::vector<std::pair<float, std::uint32_t>> rows = {
        {1201, 0}, {5000, 0}, {1200, 1200}, {501, 1200}, {500.5f, 1200}, {500, 500}, {121, 500},
        {120, 120},  {31, 120},  {30, 30},     {1, 30},     {0, 30},       {-5, 30}};
    for (const auto& [edge, bucket] : rows) EXPECT_EQ(RenditionEdgeBucket(edge), bucket) << edge;
}

TEST(SVBDownloadDecisionTest, TheCallersBlocksDecideTypeSizeAndWhetherAChooserRuns) {
    // One call of DecideDownload with its expected answer. A nullptr in `options` or `type` stands
    // for a block the caller did not set. `wantResolved` is false when the decision has to wait
    // for a chooser.
    struct Row {
        const char* what;
        std::function<std::shared_ptr<Options>(const std::shared_ptr<TavexAssetraSVBAsset>&)> options;
        std::function<int(const std::string&, const std::string&, const ns::Value&)> type;
        RenditionFacts facts;
        float maxEdge;
        int wantType;
        std::uint32_t wantWidth, wantHeight;
        bool wantResolved;
    };
    // Wraps a ready options object in a block that ignores the asset it is given.
    const auto answer = [](std::shared_ptr<Options> o) { return [o](const auto&) { return o; }; };
    const auto jpeg = [](const std::string&, const std::string&, const ns::Value&) { return 1; };
    // A longest edge goes to one side: 640 becomes width 640 for an 800 by 600 photo and height
    // 640 for a 600 by 800 one, with the other side left at 0. If the shape is unknown, both sides
    // get it. With download_type the edge comes from the bucket of `maxEdge`, so 501 asks for
    // 1200. A ratio below 0.001 is replaced by width divided by height in whole numbers: 800/600
    // gives 1, which is landscape, but 600/800 gives 0, which still counts as unknown, hence 500
    // by 500.
    const std::vector<Row> rows = {
        {"no blocks: the file", nullptr, nullptr, PagedAndLayered(), 1200, 0, 0, 0, true},
        {"options type 0 resolves a paged, layered asset", answer(Options::optionsWithType(0)), nullptr,
         PagedAndLayered(), 1200, 0, 0, 0, true},
        {"no answer counts as the file", [](const auto&) { return std::shared_ptr<Options>(); }, nullptr,
         PagedAndLayered(), 1200, 0, 0, 0, true},
        {"longest edge, landscape", answer(Options::optionsWithTypePreferredLongestEdge(2, 640)), nullptr,
         Photo(800, 600, 4.0f / 3), 1200, 2, 640, 0, true},
        {"longest edge, portrait", answer(Options::optionsWithTypePreferredLongestEdge(1, 640)), nullptr,
         Photo(600, 800, 0.75f), 1200, 1, 0, 640, true},
        {"longest edge, no ratio, no sizes", answer(Options::optionsWithTypePreferredLongestEdge(1, 640)), nullptr,
         Photo(0, 0, 0), 1200, 1, 640, 640, true},
        {"width and height without an edge", answer(Options::optionsWithTypePreferredWidthPreferredHeight(1, 300, 200)),
         nullptr, Photo(800, 600, 4.0f / 3), 1200, 1, 300, 200, true},
        {"width only", answer(Options::optionsWithTypePreferredWidth(1, 300)), nullptr, Photo(800, 600, 1.3f), 1200, 1,
         300, 0, true},
        {"height only", answer(Options::optionsWithTypePreferredHeight(2, 90)), nullptr, Photo(800, 600, 1.3f), 1200, 2,
         0, 90, true},
        {"a rendition of a paged asset waits", answer(Options::optionsWithTypePreferredLongestEdge(1, 500)), nullptr,
         PagedAndLayered(), 1200, 1, 500, 0, false},
        {"download_type at 1200", nullptr, jpeg, Photo(800, 600, 4.0f / 3), 1200, 1, 1200, 0, true},
        {"download_type at 501", nullptr, jpeg, Photo(800, 600, 4.0f / 3), 501, 1, 1200, 0, true},
        {"download_type at 500", nullptr, jpeg, Photo(800, 600, 4.0f / 3), 500, 1, 500, 0, true},
        {"download_type at 30", nullptr, jpeg, Photo(800, 600, 4.0f / 3), 30, 1, 30, 0, true},
        {"download_type above 1200: no edge", nullptr, jpeg, Photo(800, 600, 4.0f / 3), 1201, 1, 0, 0, true},
        {"ratio below 0.001 from wider sizes", nullptr, jpeg, Photo(800, 600, 0.0005f), 500, 1, 500, 0, true},
        {"ratio below 0.001 from taller sizes (whole numbers: 0)", nullptr, jpeg, Photo(600, 800, 0), 500, 1, 500, 500,
         true},
        {"download_type 0 is the file", nullptr, [](const auto&, const auto&, const auto&) { return 0; },
         PagedAndLayered(), 500, 0, 0, 0, true},
        {"download_options wins over download_type", answer(Options::optionsWithType(0)), jpeg, Photo(8, 6, 1.3f), 500,
         0, 0, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TavexAssetraSVBOptions options;
        options.download_options = row.options;
        options.download_type = row.type;
        // A fresh info for each row, so no size or flag carries over from the row before.
        DownloadInfo info;
        DecideDownload(options, row.facts, row.maxEdge, info);
        EXPECT_EQ(info.requestedDownloadType, row.wantType);
        EXPECT_EQ(info.preferredRenditionWidth, row.wantWidth);
        EXPECT_EQ(info.preferredRenditionHeight, row.wantHeight);
        EXPECT_EQ(info.requestResolved, row.wantResolved);
    }
}

// Captures the asset handed to the block and compares it with the facts, then checks that the
// decision overwrites what was in the info before.
TEST(SVBDownloadDecisionTest, TheBlockSeesTheAssetAsTheBrowserKnowsIt) {
    std::shared_ptr<TavexAssetraSVBAsset> seen;
    TavexAssetraSVBOptions options;
    options.download_options = [&](const std::shared_ptr<TavexAssetraSVBAsset>& asset) {
        seen = asset;
        return Options::optionsWithType(1);
    };
    // 640 by 480 would give about 1.33. The ratio of 1.25 differs on purpose, so the check below
    // proves that the given ratio is passed on and not worked out again.
    RenditionFacts facts = Photo(640, 480, 1.25f);
    facts.metadata = ns::Dictionary{{"rendition_formats", ns::Dictionary{{"jpg", "image/jpeg"}}}};
    DownloadInfo info;
    // A leftover size. The block answers with optionsWithType(1), which has no width, so the 77
    // must become 0.
    info.preferredRenditionWidth = 77;
    DecideDownload(options, facts, 1200, info);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name(), "photo");
    EXPECT_EQ(seen->type(), "image/jpeg");
    EXPECT_EQ(seen->width(), 640u);
    EXPECT_EQ(seen->height(), 480u);
    EXPECT_FLOAT_EQ(seen->aspect_ratio(), 1.25f);
    EXPECT_EQ(seen->meta_data(), facts.metadata);
    EXPECT_EQ(info.preferredRenditionWidth, 0u) << "the answer's own width (none) replaces the earlier size";
}

// Fields that a factory does not name must stay 0, because the decision takes 0 as not given: a
// stray longest edge, for instance, would change the size asked for.
TEST(SVBDownloadDecisionTest, TheFiveFactoriesFillWhatTheyName) {
    // The expected values come in the order type, width, height, longest edge. Within a call the
    // given numbers differ, so a swapped pair of fields would show.
    const auto check = [](const std::shared_ptr<Options>& o, int t, std::uint32_t w, std::uint32_t h, std::uint32_t e) {
        EXPECT_EQ(o->type, t);
        EXPECT_EQ(o->preferredWidth, w);
        EXPECT_EQ(o->preferredHeight, h);
        EXPECT_EQ(o->preferredLongestEdge, e);
    };
    check(Options::optionsWithTypePreferredWidthPreferredHeight(1, 2, 3), 1, 2, 3, 0);
    check(Options::optionsWithType(2), 2, 0, 0, 0);
    check(Options::optionsWithTypePreferredWidth(1, 5), 1, 5, 0, 0);
    check(Options::optionsWithTypePreferredHeight(2, 6), 2, 0, 6, 0);
    check(Options::optionsWithTypePreferredLongestEdge(1, 7), 1, 0, 0, 7);
}

}  // namespace svb_download_decision_tests
