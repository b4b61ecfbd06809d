#pragma once
// What the theme sync tests share: the application model over an in-memory store, the colour-theme
// service double named in a fresh Info.plist with its token and key, an account token the test scripts,
// the real engine installed in the slot, analytics and the error presenter recorded, and the main run
// loop on a manual clock.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Classes/model/color_themes.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/model_storage.h"
#include "app/Classes/model/tintra_theme_sync_engine.h"
#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_account_token.h"
#include "framework/Classes/model/kpx_model.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/run_loop.h"
#include "testing/app/recording_analytic_service.h"
#include "testing/bundle_with_info.h"
#include "testing/app/recording_error_presenter.h"
#include "testing/services/color_theme_service.h"
#include "testing/thread_gate.h"

namespace theme_sync_testing {

// An account token whose access token and refresh outcome the test sets. A refresh answers on the main
// run loop, as the account service's does.
class ScriptedAccountToken : public KPXAccountToken {
public:
    std::optional<std::string> getToken() override { return token; }
    bool refresh(bool) override { return false; }
    bool refreshAsyncShowUI(std::function<void(bool)> completion, bool showUI) override {
        ++refreshes;
        lastShowUI = showUI;
        if (!refreshCanStart) return false;
        if (refreshSucceeds && tokenAfterRefresh) token = tokenAfterRefresh;
        ns::RunLoop::main().post([completion = std::move(completion), ok = refreshSucceeds] { completion(ok); });
        return true;
    }
    std::string baseURL() override { return {}; }
    std::string apiKey() override { return {}; }

    // A token holding `now` whose refresh answers `succeeds` and, when it does, leaves `after`.
    static std::shared_ptr<ScriptedAccountToken> refreshing(std::optional<std::string> now,
                                                            std::optional<std::string> after, bool succeeds) {
        auto scripted = std::make_shared<ScriptedAccountToken>();
        scripted->token = std::move(now);
        scripted->tokenAfterRefresh = std::move(after);
        scripted->refreshSucceeds = succeeds;
        return scripted;
    }

    std::optional<std::string> token = std::string("theme-token");
    std::optional<std::string> tokenAfterRefresh;
    bool refreshCanStart = true;
    bool refreshSucceeds = true;
    int refreshes = 0;
    bool lastShowUI = true;
};

inline constexpr const char* kAppKey = "theme-app-key";

class ThemeSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        clock = ns::RunLoop::main().useManualClock(10000);
        writeInfo(service.baseURL(), kAppKey);
        storage = ModelStorage::createStorageInMemory();
        model = Model::createWithStorage(storage);
        Model::setInstance(model);
        account = std::make_shared<KPXAccountModel>();
        account->setAuthenticationState(KPXAccountModel::kSignedIn);
        account->setNetworkState(KPXAccountModel::kWiFi);
        framework = std::make_shared<KPXModel>();
        framework->setAccountData(account);
        KPXModel::setInstance(framework);
        engine = TintraThemeSyncEngine::install();
        engine->setPauseBetweenAdds([] {});
        removeEveryTheme();
    }
    void TearDown() override {
        engine->cancelSync();
        waitForSync();
        TintraSyncEngine::setInstance(nullptr);
        engine.reset();
        KPXModel::setInstance(nullptr);
        Model::setInstance(nullptr);
        ns::Bundle::setMain(nullptr);
        ns::RunLoop::main().resetForTesting();
    }

    // Info.plist naming the service for both environments (nothing for an empty address) and the key.
    static void writeInfo(const std::string& url, const std::string& key, const ns::Dictionary& extra = {}) {
        ns::Dictionary info;
        if (!url.empty()) info["DorvoColorThemeServiceURLs"] = ns::Dictionary{{"staging", url}, {"production", url}};
        if (!key.empty()) info["DorvoColorThemeApplicationKey"] = key;
        for (const auto& [k, value] : extra) info[k] = value;
        test_support::useBundleWithInfo(info);
    }

    void initiate(int environment = 1) { engine->initiateForEnvironmentWithToken(environment, token); }

    // Lets the engine's operation end and its report reach the engine.
    void waitForSync() {
        if (engine && engine->operationQueue()) engine->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
    }

    // A new engine in the slot, initiated with `scripted`, and no theme on the device.
    std::shared_ptr<TintraThemeSyncEngine> freshEngine(std::shared_ptr<ScriptedAccountToken> scripted) {
        auto fresh = std::make_shared<TintraThemeSyncEngine>();
        TintraSyncEngine::setInstance(fresh);
        removeEveryTheme();
        fresh->initiateForEnvironmentWithToken(1, std::move(scripted));
        return fresh;
    }

    void removeEveryTheme() {
        model->colorThemes()->removeExistingThemes();
        model->colorThemes()->clearCache();
        ASSERT_EQ(model->save(), nullptr);
    }

    // A theme of five shades of one hue on the device, saved.
    ColorThemePtr addDeviceTheme(float red) {
        ColorThemePtr theme = model->colorThemes()->addTheme();
        for (int i = 0; i < 5; ++i) theme->setThemeColor(i, KPXColorValue::colorWithRedGreenBlue(red, i / 4.0f, 0.5f));
        EXPECT_EQ(model->save(), nullptr);
        return theme;
    }

    std::vector<std::string> requestLines() const { return service.requestLines(); }
    static std::string page(int start) { return test_services::ColorThemeService::pageRequestLine(start); }

    // Holds the service's answer to the next request until `release` opens; `arrived` opens when the
    // request is there.
    struct HeldRequest {
        ThreadGate arrived;
        ThreadGate release;
    };
    std::shared_ptr<HeldRequest> holdNextRequest() {
        auto held = std::make_shared<HeldRequest>();
        auto pending = std::make_shared<std::atomic<bool>>(true);
        service.setBeforeAnswer([held, pending](const test_http::RecordedRequest&) {
            if (!pending->exchange(false)) return;
            held->arrived.open();
            EXPECT_TRUE(held->release.wait());
        });
        return held;
    }
    // The device's theme ids, in the collection's order.
    std::vector<int> deviceThemeIDs() const {
        std::vector<int> ids;
        for (int i = 0; i < model->colorThemes()->numberOfThemes(); ++i)
            ids.push_back(model->colorThemes()->getThemeAtIndex(i)->themeID());
        return ids;
    }

    test_services::ColorThemeService service;
    std::shared_ptr<ns::ManualClock> clock;
    std::shared_ptr<ModelStorage> storage;
    std::shared_ptr<Model> model;
    std::shared_ptr<KPXAccountModel> account;
    std::shared_ptr<KPXModel> framework;
    std::shared_ptr<ScriptedAccountToken> token = std::make_shared<ScriptedAccountToken>();
    std::shared_ptr<TintraThemeSyncEngine> engine;
    RecordingAnalyticService::Installed analytics;
    RecordingErrorPresenter::Installed presenter;
};

}  // namespace theme_sync_testing
