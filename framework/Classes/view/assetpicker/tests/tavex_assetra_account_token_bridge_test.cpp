/*
 * Checks that the bridge forwards token, refresh, address and key calls to the account token it
 * was given, and that it gives empty answers when it was given none. A scripted token plays the
 * account: a test sets its answers, calls the bridge, then compares the results with what the
 * token recorded. The last test stands apart and pins the fields of an asset made from an image
 * alone.
 */
#include "framework/Classes/view/assetpicker/tavex_assetra_account_token_bridge.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/Classes/view/kpx_file_import_seams.h"

namespace {

// An account token that answers what the test tells it and records how it was asked to refresh.
class ScriptedAccountToken : public KPXAccountToken {
public:
    std::optional<std::string> token = "access-1";
    bool refreshAnswer = true;
    std::vector<bool> showUIFlags;
    // Kept instead of run, so that the test decides when and with what result a refresh finishes.
    std::function<void(bool)> completion;

    std::optional<std::string> getToken() override { return token; }
    bool refresh(bool) override { return false; }
    bool refreshAsyncShowUI(std::function<void(bool)> done, bool showUI) override {
        showUIFlags.push_back(showUI);
        completion = std::move(done);
        return refreshAnswer;
    }
    std::string baseURL() override { return "https://cloud.example/api/"; }
    std::string apiKey() override { return "key-1"; }
};

TEST(TavexAssetraAccountTokenBridge, PassesTheKitsCallsToTheAccountToken) {
    auto token = std::make_shared<ScriptedAccountToken>();
    auto bridge = std::make_shared<TavexAssetraAccountTokenBridge>(token);
    EXPECT_EQ(bridge->kpx_account_token(), token);
    EXPECT_EQ(bridge->getToken(), std::optional<std::string>("access-1"));
    // Clearing the token after a first read shows that the bridge asks again on the next call and
    // does not keep the earlier answer.
    token->token.reset();
    EXPECT_EQ(bridge->getToken(), std::nullopt);
    EXPECT_EQ(bridge->baseURL(), "https://cloud.example/api/");
    EXPECT_EQ(bridge->apiKey(), "key-1");
}

TEST(TavexAssetraAccountTokenBridge, RefreshPassesTheShowFlagAndReturnsTheTokensAnswer) {
    auto token = std::make_shared<ScriptedAccountToken>();
    TavexAssetraAccountTokenBridge bridge(token);
    std::vector<bool> heard;
    const struct {
        bool flag;
        bool answer;
    } cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
    // All four pairs are tried so that flag and answer cannot be mixed up: {true, false} must
    // record true in showUIFlags and still return false.
    for (const auto& c : cases) {
        token->refreshAnswer = c.answer;
        EXPECT_EQ(bridge.RefreshAsyncCompletionHandler(c.flag, [&](bool ok) { heard.push_back(ok); }), c.answer);
        EXPECT_EQ(token->showUIFlags.back(), c.flag);
        // The block reaches the token unchanged.
        token->completion(c.answer);
    }
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
}

TEST(TavexAssetraAccountTokenBridge, WithoutATokenNothingIsAvailable) {
    TavexAssetraAccountTokenBridge bridge(nullptr);
    EXPECT_EQ(bridge.getToken(), std::nullopt);
    // FAIL() sits in the block itself, so a refused refresh must return false and also leave the
    // block uncalled.
    EXPECT_FALSE(bridge.RefreshAsyncCompletionHandler(false, [](bool) { FAIL(); }));
    EXPECT_EQ(bridge.baseURL(), "");
    EXPECT_EQ(bridge.apiKey(), "");
}

TEST(TavexAssetraAccountTokenBridge, AddressAndKeyMayBeReadFromManyThreads) {
    auto token = std::make_shared<ScriptedAccountToken>();
    auto bridge = std::make_shared<TavexAssetraAccountTokenBridge>(token);
    std::vector<std::thread> readers;
    // One counter for each thread, so no two threads write the same element.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                if (bridge->baseURL() != "https://cloud.example/api/" || bridge->apiKey() != "key-1") ++wrong[t];
        });
    // The counters are read only after the joins, when no reader can still be writing.
    for (auto& r : readers) r.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(KPXFileImportMenuAsset, TheFrameworksImageRecordHasNoType) {
    auto image = std::make_shared<ui::Image>(nullptr);
    const auto asset = KPXFileImportMenuAsset::assetWithImage(image);
    EXPECT_EQ(asset.image, image);
    EXPECT_EQ(asset.asset_type, "");
    EXPECT_FALSE(asset.file_path);
    EXPECT_EQ(asset.al_asset, nullptr);
    EXPECT_EQ(asset.sv_asset_id, "");
    EXPECT_EQ(asset.flickr_license, 0);
    EXPECT_FALSE(asset.flickr_public_url);
    EXPECT_FALSE(asset.google_unescaped_url);
    EXPECT_FALSE(asset.google_original_context_url);
    EXPECT_FALSE(asset.google_original_not_found);
}

}  // namespace
