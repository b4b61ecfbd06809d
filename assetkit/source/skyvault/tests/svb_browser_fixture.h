/*
 * Gives browser tests a ready stage: a presenter in a headless window, a browser whose session
 * talks to the storage double, and vectors that collect what the browser reports. A test fills
 * `storage`, sets `options`, then calls Present, Select and Add, and reads `completions`, `alerts`
 * and the delegate's dismissals. The helpers that start work end in Settle, which runs the main
 * loop until the client is idle, so the checks after them see a finished state. The destructor
 * undoes the process-wide settings a test may have changed.
 */
#pragma once
// The cloud browser presented in a headless window against the loopback cloud-storage double, with a
// recording completion block and delegate. Each test puts the items it needs into `storage`.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/network/tests/picker_test_session.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_controller.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/alert_view.h"
#include "testing/visible_alerts.h"
#include "platform/uikit/application.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/window.h"
#include "testing/assetkit/storage_double_token_source.h"
#include "testing/services/cloud_storage/asset_storage_double.h"

namespace svb_fixture {

class RecordingDelegate : public TavexAssetraDataSourceControllerDelegate {
public:
    void DataSourceShouldBeDismissed(const ui::ViewControllerPtr& controller) override { dismissals.push_back(controller); }
    std::vector<ui::ViewControllerPtr> dismissals;
};

inline std::vector<std::string> VisibleAlertMessages() {
    std::vector<std::string> messages;
    for (const auto& alert : test_support::visibleAlerts()) messages.push_back(alert->message());
    return messages;
}

// Binary mode keeps image bytes unchanged. A path that can't be opened gives an empty string
// instead of an error, so a missing file shows up as wrong content.
inline std::string FileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `assets` keeps the difference between no list at all and an empty list, which the tests rely on
// when nothing could be delivered.
struct Completion {
    AssetraResult result;
    std::optional<TavexAssetraAssetArray> assets;
};

class SVBBrowserTest : public ::testing::Test {
protected:
    SVBBrowserTest() {
        AssetraChangeHandler_TranslateZString(nullptr);
        session.session->tokenSource = std::make_shared<test_services::StorageDoubleTokenSource>(storage.url());
        options = std::make_shared<TavexAssetraSVBOptions>();
        // Every call is appended, so a test can check that the caller was told exactly once and
        // not merely that it was told.
        options->setCompletion_handler([this](AssetraResult result, const std::optional<TavexAssetraAssetArray>& assets) {
            completions.push_back({result, assets});
        });
        delegate = std::make_shared<RecordingDelegate>();
    }
    // The order matters. The alert handler goes first because the one from HearAlerts captures
    // this fixture. The browser is then dismissed and released, and the loop is drained while the
    // other members still exist, so late callbacks find live objects. The idiom, orientation and
    // run loop are reset last, for the next test.
    ~SVBBrowserTest() override {
        assetra::mui::Session::Acquire().ChangeAlertHandlerForTesting(nullptr);
        if (presenter && presenter->presentedViewController()) presenter->dismissViewControllerAnimated(false);
        browser.reset();
        ns::RunLoop::main().runUntilIdle();
        test_support::dismissVisibleAlerts();
        assetra::mui::SetPadIdiom(false);
        ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
        ns::RunLoop::main().resetForTesting();
    }

    void DismissAlerts() {
        test_support::dismissVisibleAlerts();
        host.step(1);
    }

    // May be called again after Dismiss: window, presenter and browser are created once and
    // reused, while options and delegate are set each time. The window keeps the size of the first
    // call, so Present() followed by Present(true) changes the idiom but stays at 320 by 480.
    void Present(bool pad = false) {
        assetra::mui::SetPadIdiom(pad);
        if (!window) {
            window = host.makeWindow(pad ? cg::Rect(0, 0, 1024, 768) : cg::Rect(0, 0, 320, 480));
            presenter = std::make_shared<ui::ViewController>();
            ui::setRootViewController(window, presenter);
        }
        if (!browser) browser = std::static_pointer_cast<TavexAssetraSVBController>(TavexAssetraSVBCreate());
        browser->setOptions(options);
        browser->setDelegate(delegate);
        presenter->presentViewController(browser, false);
        Settle();
    }
    void Dismiss() {
        presenter->dismissViewControllerAnimated(false);
        Settle();
    }
    // Serves the main loop until the browser's client has nothing left to do.
    void Settle() {
        // Answers lead to layouts, layouts to new requests: three rounds bring every chain to its end.
        for (int round = 0; round < 3; ++round) {
            // The connection is looked up afresh on each check. Having no browser, or a browser
            // without a connection, counts as idle, so Settle also works after a dismissal.
            ns::RunLoop::main().runUntil([&] {
                auto* connection = browser ? browser->connection() : nullptr;
                return !connection || !connection->GetClientConnection()->GetIsActive();
            });
            ns::RunLoop::main().runUntilIdle();
            host.step(0.5);
        }
    }
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (const auto& identifier : browser->itemList()) names.push_back(identifier->getName());
        return names;
    }
    // Gives the first item of that name, or null when the list has none; callers assert on the
    // result.
    TavexAssetraSVBItemIdentifierPtr Listed(const std::string& name) const {
        for (const auto& identifier : browser->itemList())
            if (identifier->getName() == name) return identifier;
        return nullptr;
    }
    // Calls the tap handler directly instead of sending a touch. A failed ASSERT leaves this
    // helper but not the calling test.
    void Open(const std::string& name) {
        auto tile = browser->gridView()->getTileForIdentifier(ns::Variant(Listed(name)));
        ASSERT_TRUE(tile) << name;
        browser->handleNonSelectableTileTap(*tile);
        Settle();
    }
    std::string Title() const { return browser->headerView()->header_title_button()->titleForState(0); }
    // Counts the requests since the fixture was built whose target contains the text. Compare with
    // an earlier count to see what one step added. ":rendition" also matches
    // ":rendition;size=500".
    std::size_t RequestsFor(const std::string& part) const {
        std::size_t n = 0;
        for (const auto& request : storage.requests())
            if (request.target.find(part) != std::string::npos) ++n;
        return n;
    }

    // Picking.
    void Select(const std::vector<std::string>& names) {
        // Selects through the grid and not by touch. A missing name stops the loop and leaves the
        // names before it selected.
        for (const auto& name : names) {
            auto identifier = Listed(name);
            ASSERT_TRUE(identifier) << name;
            browser->gridView()->select(ns::Variant(identifier));
        }
    }
    // Waits for the downloads to finish. A test that needs to look at a transfer halfway must call
    // the button handler itself.
    void Add() {
        browser->footer_add_button_clicked(nullptr);
        Settle();
    }
    // Keeps the message and drops the second argument. The lambda captures the fixture, so the
    // destructor has to take the handler out again.
    void HearAlerts() {
        assetra::mui::Session::Acquire().ChangeAlertHandlerForTesting(
            [this](const std::string& message, const std::string&) { alerts.push_back(message); });
    }
    // The contents of the delivered files, sorted.
    static std::vector<std::string> DeliveredFiles(const Completion& completion) {
        // Sorting makes the result independent of the order in which downloads finish. Without a
        // list the result is empty; an asset without a path adds an empty string.
        std::vector<std::string> contents;
        for (const auto& asset : completion.assets.value_or(TavexAssetraAssetArray{}))
            contents.push_back(FileContent(asset->file_path().value_or("")));
        std::sort(contents.begin(), contents.end());
        return contents;
    }
    // The progress view may exist while it is off screen, so what counts is whether its content
    // view has a superview.
    bool PanelShown() const { return browser->progressView() && browser->progressView()->contentView()->superview(); }

    // Members are destroyed in reverse order, so the storage double outlives the session, the host
    // and the browser that use it.
    test_services::AssetStorageDouble storage;
    InstalledPickerSession session;
    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<TavexAssetraSVBController> browser;
    TavexAssetraSVBOptionsPtr options;
    std::shared_ptr<RecordingDelegate> delegate;
    std::vector<Completion> completions;
    std::vector<std::string> alerts;
};

}  // namespace svb_fixture
