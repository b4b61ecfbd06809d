/*
 * Checks how layer and page information is read from an asset's metadata: which elements of a
 * layer tree count, how section paths and visibility reach the leaves, and when the asset reads
 * again. Most cases wrap a service record in a picker asset and query that. The last one feeds
 * random trees straight to ReadLayerInfoList and compares the outcome with leaves that
 * LayerTreeWriter worked out while writing the JSON.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assetkit/source/network/asset.h"
#include "assetkit/source/network/tests/cloud_fixtures.h"

namespace {

using namespace assetra::mui::cloud;
using assetra::nimbo::AssetImpl;
using cloud_fixtures::MetadataFromJson;
using cloud_fixtures::ServiceAsset;
namespace nimbo = assetra::nimbo;

std::shared_ptr<Asset> PickerAsset(const std::shared_ptr<AssetImpl>& record) {
    return CastToAsset(Item::Create(record));
}

// Keeps the order of the list, so comparing names also checks the order in which the layers were
// found.
std::vector<std::string> Names(const std::vector<LayerInfo>& list) {
    std::vector<std::string> names;
    for (const LayerInfo& layer : list) names.push_back(layer.name);
    return names;
}

TEST(CloudLayerInfoTest, LeafLayersComeDepthFirstWithTheirSectionsPathsInnermostFirst) {
    auto asset = PickerAsset(ServiceAsset("files/poster.psd", cloud_fixtures::kLayeredEntry));
    ASSERT_TRUE(asset->HasLayerInfoList());
    const std::vector<LayerInfo>& layers = asset->GetLayerInfoList();
    ASSERT_EQ(Names(layers), (std::vector<std::string>{"Ink", "Notes", "Background"}));
    EXPECT_EQ(layers[0].path, (std::vector<unsigned long>{0, 0}));
    // This path shows which end is which: the layer's own index 1 comes first, then index 0 of the
    // section around it. A layer at the top level, like the next one, has a path of one number.
    EXPECT_EQ(layers[1].path, (std::vector<unsigned long>{1, 0}));
    EXPECT_EQ(layers[2].path, (std::vector<unsigned long>{1}));
    EXPECT_TRUE(layers[0].visible);
    EXPECT_FALSE(layers[1].visible);
    EXPECT_TRUE(layers[1].type == "layer" && !layers[1].editable && layers[0].editable);
    EXPECT_TRUE(layers[2].visible && layers[2].editable);
    EXPECT_EQ(asset->GetPageInfo(), 2u);
}

// The outer section is the one element marked hidden, so a false on the layers can only have come
// down from it, through a section that is itself shown. The path of "b" runs outwards: its own
// index 2, then 1, then 4.
TEST(CloudLayerInfoTest, AHiddenTopSectionHidesEveryLayerInsideIt) {
    auto asset = PickerAsset(ServiceAsset("files/hidden.psd", R"({"layer": {"layerstree": [
        {"index": 4, "type": "layerSection", "visible": false, "layers": [
            {"index": 0, "name": "a", "type": "layer", "visible": true},
            {"index": 1, "type": "layerSection", "visible": true, "layers": [
                {"index": 2, "name": "b", "type": "layer", "visible": true}]}]}]}})"));
    const std::vector<LayerInfo>& layers = asset->GetLayerInfoList();
    ASSERT_EQ(Names(layers), (std::vector<std::string>{"a", "b"}));
    for (const LayerInfo& layer : layers) EXPECT_FALSE(layer.visible) << layer.name;
    EXPECT_EQ(layers[1].path, (std::vector<unsigned long>{2, 1, 4}));
}

TEST(CloudLayerInfoTest, UnusableTreesGiveNoLayers) {
    // A section without a usable index takes its layers with it, even if their own indices are
    // fine. An index must be a number from 0 to 4294967295, so text, -1 and 4294967296 are
    // refused. A section with no layers is not reported as a layer itself.
    const char* const cases[] = {
        R"({"name": "flat.png"})",
        R"({"layer": "yes"})",
        R"({"layer": {}})",
        R"({"layer": {"layerstree": []}})",
        R"({"layer": {"layerstree": {"index": 0}}})",
        R"({"layer": {"layerstree": [{"name": "no index", "type": "layerSection", "layers": [{"index": 0}]},
                                     {"index": "0", "type": "layer"}, {"index": -1}, {"index": 4294967296}, 3, null]}})",
        R"({"layer": {"layerstree": [{"index": 0, "type": "layerSection"}]}})",
    };
    for (const char* json : cases) {
        auto asset = PickerAsset(ServiceAsset("files/x", json));
        EXPECT_FALSE(asset->HasLayerInfoList()) << json;
        EXPECT_TRUE(asset->GetLayerInfoList().empty()) << json;
    }
}

TEST(CloudLayerInfoTest, OnlyTheServicesMetadataHasLayersButAnyKindHasPages) {
    // The same entry as in the first case, but stored as local metadata: the layers vanish and the
    // page count of 2 stays.
    auto record = AssetImpl::Create("files/upload.psd", nimbo::Item::kMetadataLocal,
                                    MetadataFromJson(cloud_fixtures::kLayeredEntry));
    auto asset = PickerAsset(record);
    EXPECT_FALSE(asset->HasLayerInfoList());
    EXPECT_TRUE(asset->HasPageInfo());
    EXPECT_EQ(asset->GetPageInfo(), 2u);

    // Page counts must be numbers: text and negative values read as 0, 2.9 is cut to 2 and the
    // largest 32-bit value is kept. A count of 0 is the same as having no page information.
    const struct {
        const char* json;
        std::uint32_t pages;
    } pageCases[] = {
        {R"({"pages": 12})", 12}, {R"({"pages": "12"})", 0}, {R"({"name": "x"})", 0},
        {R"({"pages": -1})", 0},  {R"({"pages": 2.9})", 2},  {R"({"pages": 4294967295})", 4294967295u},
    };
    for (const auto& c : pageCases) {
        auto paged = PickerAsset(AssetImpl::Create("files/p.pdf", nimbo::Item::kMetadataLocal, MetadataFromJson(c.json)));
        EXPECT_EQ(paged->GetPageInfo(), c.pages) << c.json;
        EXPECT_EQ(paged->HasPageInfo(), c.pages != 0) << c.json;
    }
}

TEST(CloudLayerInfoTest, AMetadataUpdateSendsTheLayersAndPagesBackToUnread) {
    auto record = ServiceAsset("files/poster.psd", cloud_fixtures::kLayeredEntry);
    auto asset = PickerAsset(record);
    // These first reads matter: they make the asset keep the old values that the change of the
    // record is then tested against.
    ASSERT_EQ(asset->GetLayerInfoList().size(), 3u);
    ASSERT_EQ(asset->GetPageInfo(), 2u);

    // Read once: a change of the record alone is not seen.
    record->ReplaceMetadata(nimbo::Item::kMetadataFromService,
                            std::make_shared<const nimbo::Metadata>(MetadataFromJson(
                                R"({"pages": 5, "layer": {"layerstree": [{"index": 9, "name": "only", "type": "layer"}]}})")));
    EXPECT_EQ(asset->GetLayerInfoList().size(), 3u);
    EXPECT_EQ(asset->GetPageInfo(), 2u);

    asset->UpdateMetadata();
    EXPECT_EQ(Names(asset->GetLayerInfoList()), std::vector<std::string>{"only"});
    EXPECT_EQ(asset->GetLayerInfoList()[0].path, std::vector<unsigned long>{9});
    EXPECT_EQ(asset->GetPageInfo(), 5u);

    // A failed read stays empty until the next update.
    record->ReplaceMetadata(nimbo::Item::kMetadataLocal, record->GetMetadata());
    asset->UpdateMetadata();
    // This call does the read that fails, and the asset keeps that outcome. The record is put
    // right on the next line, yet the answer stays false until UpdateMetadata() is called again.
    EXPECT_FALSE(asset->HasLayerInfoList());
    record->ReplaceMetadata(nimbo::Item::kMetadataFromService, record->GetMetadata());
    EXPECT_FALSE(asset->HasLayerInfoList());
    asset->UpdateMetadata();
    EXPECT_TRUE(asset->HasLayerInfoList());
}

// Random layer trees, written as JSON while the expected leaves are worked out from the tree as it is
// made: elements of every kind the walk must skip, hidden and shown sections, sections without layers,
// indices at the edges of the unsigned range and deep nesting.
class LayerTreeWriter {
public:
    // The seed fixes the random sequence, so a failing tree can be made again from the number in
    // the message.
    explicit LayerTreeWriter(unsigned seed) : mRandom(seed) {}

    // Returns the JSON and appends the leaves a correct reader must find, in reading order. The
    // budget is set anew here and shared by all levels of the tree.
    std::string Tree(std::vector<LayerInfo>& expected) {
        mBudget = 400;
        return "{\"layer\": {\"layerstree\": " + Section(0, {}, true, &expected) + "}}";
    }

private:
    // Gives a number from 0 to count - 1, so count must be at least 1.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(mRandom); }

    // `expected` is null inside a skipped element.
    std::string Section(int depth, const std::vector<unsigned long>& parentPath, bool parentVisible,
                        std::vector<LayerInfo>* expected) {
        std::string text = "[";
        // Below depth 6 a list has at most one element and may be empty, which lets the tree reach
        // deep without growing wide.
        const int count = depth > 6 ? Pick(2) : 1 + Pick(6);
        // An element is charged after it has been written, so its nested elements are charged
        // first. Once the budget is gone, the open lists on every level just close.
        for (int i = 0; i < count && mBudget > 0; ++i, --mBudget) {
            if (i) text += ", ";
            text += Element(depth, parentPath, parentVisible, expected);
        }
        return text + "]";
    }

    // Writes one element and works out what the reader should make of it. Leaves are added to
    // `expected`; sections pass it on to their layers, or pass null if they are to be skipped.
    std::string Element(int depth, const std::vector<unsigned long>& parentPath, bool parentVisible,
                        std::vector<LayerInfo>* expected) {
        // The last entry is a list with a proper layer inside. It still has to be skipped whole,
        // because it is not an object.
        static const char* const kNotObjects[] = {"3", "\"layer\"", "null", "[{\"index\": 0, \"type\": \"layer\"}]"};
        if (Pick(10) == 0) return kNotObjects[Pick(4)];

        // The index: usable ones (with what they stand for) and ones that make the element skipped.
        static const struct {
            const char* text;
            long long value;  // -1: not usable
        } kIndices[] = {{"0", 0}, {"1", 1}, {"7", 7}, {"4294967295", 4294967295LL}, {"2.5", 2}, {"1e-300", 0},
                        {"-1", -1}, {"4294967296", -1}, {"\"3\"", -1}, {"true", -1}, {nullptr, -1}};
        // Pick's argument has to match the number of rows in the table. The row with a null text
        // leaves the "index" key out.
        const auto& index = kIndices[Pick(11)];
        // False as well when an outer element is skipped, since `expected` is then null; a good
        // index does not bring a layer back.
        const bool usable = index.value >= 0 && expected;

        const bool section = Pick(5) < 2;
        const int visibleChoice = Pick(4);  // 0 false, 1 true, 2 absent, 3 not a boolean
        const int editableChoice = Pick(3);  // 0 false, 1 true, 2 absent
        // The number runs on through the whole tree, so a name in a failure message points at one
        // element of the JSON.
        const std::string name = "n" + std::to_string(mNext++);

        std::string text = "{";
        if (index.text) text += std::string("\"index\": ") + index.text + ", ";
        text += "\"name\": \"" + name + "\", ";
        text += std::string("\"type\": ") + (section ? "\"layerSection\"" : (Pick(8) == 0 ? "5" : "\"layer\""));
        if (visibleChoice < 2) text += std::string(", \"visible\": ") + (visibleChoice ? "true" : "false");
        if (visibleChoice == 3) text += ", \"visible\": \"no\"";
        if (editableChoice < 2) text += std::string(", \"editable\": ") + (editableChoice ? "true" : "false");

        LayerInfo info;
        info.name = name;
        // Looks for the type that was just written. This has to happen before the nested layers
        // are appended, or a "type": 5 further inside would match too. A type that is not text is
        // expected to read as empty.
        info.type = section ? "layerSection" : (text.find("\"type\": 5") != std::string::npos ? "" : "layer");
        // For an unusable index of -1 the cast gives a meaningless number, which does no harm
        // here: the element is not recorded and its layers are written with a null list.
        info.index = static_cast<std::uint32_t>(index.value);
        // Only a plain false hides a layer. A missing value or the text "no" counts as visible,
        // but nothing is visible inside a hidden parent.
        info.visible = parentVisible && visibleChoice != 0;
        info.editable = editableChoice != 0;
        // The own index goes in front of the parent's path, which gives the innermost first order:
        // 2 inside {1, 4} becomes {2, 1, 4}.
        info.path.push_back(static_cast<unsigned long>(index.value));
        info.path.insert(info.path.end(), parentPath.begin(), parentPath.end());

        // Sections hold layers; now and then a plain layer carries "layers" too, which nobody walks.
        const int layersChoice = Pick(6);  // 0: none, 1: not a list, else a list
        if (layersChoice == 1) {
            text += ", \"layers\": {}";
        } else if (layersChoice >= 2 && (section || Pick(4) == 0)) {
            // Layers under a plain layer are written too, but with a null list, because the reader
            // must not go into them.
            text += ", \"layers\": " + Section(depth + 1, info.path, info.visible, usable && section ? expected : nullptr);
        }
        // A section leaves only its layers behind.
        if (usable && !section) expected->push_back(info);
        return text + "}";
    }

    std::mt19937 mRandom;
    int mBudget = 0;
    int mNext = 0;
};

TEST(CloudLayerInfoTest, RandomTreesMatchTheLeavesWorkedOutWhileWritingThem) {
    std::size_t hidden = 0, shown = 0, nested = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::vector<LayerInfo> expected;
        const std::string json = LayerTreeWriter(seed).Tree(expected);
        for (const LayerInfo& layer : expected) {
            (layer.visible ? shown : hidden)++;
            // Counts layers with at least two sections around them, as the path holds the layer's
            // own index as well.
            nested += layer.path.size() > 2;
        }
        const std::vector<LayerInfo> actual = ReadLayerInfoList(MetadataFromJson(json));
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(actual.size(), expected.size()) << "seed " << seed << ": " << json;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " layer " + expected[i].name);
            EXPECT_EQ(actual[i].name, expected[i].name);
            EXPECT_EQ(actual[i].type, expected[i].type);
            EXPECT_EQ(actual[i].index, expected[i].index);
            EXPECT_EQ(actual[i].visible, expected[i].visible);
            EXPECT_EQ(actual[i].editable, expected[i].editable);
            EXPECT_EQ(actual[i].path, expected[i].path);
        }
    }
    // The trees reach what they are meant to.
    EXPECT_GT(hidden, 100u);
    // Without these minimum counts, a writer that produced nearly empty trees would let every
    // comparison above pass while testing very little.
    EXPECT_GT(shown, 100u);
    EXPECT_GT(nested, 40u);
}

}  // namespace
