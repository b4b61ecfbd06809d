/*
 * Drives the save browser through the static calls an organizer makes and checks what then reaches
 * the delegate, the screen, the alert handler and the temporary files. Fake documents supply
 * copies with known bytes, and recording delegates keep what they are told. The fixture prepares
 * the browser, points the kit at a storage double, shows the documents and settles the run loop,
 * so a test can inspect the browser straight away. The implementation, kit session, token source
 * and alert handler are shared by the whole process, so they are put back after use. The dismissal
 * test launches a whole application instead of using the fixture.
 */
#include "framework/Classes/view/assetpicker/kpx_file_save_browser_internal.h"

#include <gtest/gtest.h>

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/network/kit_session.h"
#include "assetkit/source/network/kit_session_adapter.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_file.h"
#include "framework/Classes/view/assetpicker/tavex_assetra_account_token_bridge.h"
#include "framework/Classes/view/kpx_navigation_application_delegate.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/application.h"
#include "platform/uikit/file_url.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/window.h"
#include "testing/assetkit/storage_double_token_source.h"
#include "testing/services/cloud_storage/asset_storage_double.h"

namespace save_browser_tests {

// A document whose temporary copy is a small file of its own, or cannot be made.
class CopiedDocument : public KPXFile {
public:
    CopiedDocument(std::string name, bool copyable) : name_(std::move(name)), copyable_(copyable) {}
    std::string name() const override { return name_; }
    std::optional<std::string> duplicateToTemporaryDirectory() override {
        if (!copyable_) return std::nullopt;
        // Each call needs a path of its own: one save copies several documents, and a shared path
        // would leave the last one's bytes under every name.
        const auto path = kpx::NSTemporaryFilePath(std::string("dorvo"));
        // The name goes into the contents, so "One.dorvo" gives "bytes of One.dorvo" and a test
        // can tell which document a copy came from.
        const std::string bytes = "bytes of " + name_;
        if (!ns::writeFileAtomically(path, ns::Data(bytes.begin(), bytes.end()))) return std::nullopt;
        return path;
    }

private:
    std::string name_;
    bool copyable_;
};

// Keeps the two callbacks apart. Each call with an outcome adds one entry, so comparing outcomes
// with {false} checks both the value and that it arrived exactly once.
class RecordingSaveDelegate : public KPXFileSaveBrowserDelegate {
public:
    void fileSaveBrowserDidCompleteFileSave() override { plainCalls++; }
    void fileSaveBrowserDidCompleteFileSave(bool saved) override { outcomes.push_back(saved); }
    int plainCalls = 0;
    std::vector<bool> outcomes;
};

// A delegate as the organizer's is: it knows only the call without the outcome.
class PlainSaveDelegate : public KPXFileSaveBrowserDelegate {
public:
    void fileSaveBrowserDidCompleteFileSave() override { calls++; }
    int calls = 0;
};

class FileSaveBrowserTest : public ::testing::Test {
protected:
    FileSaveBrowserTest() {
        KPXFileSaveBrowser::setImplementation(internal());
        assetra::mui::InstallKitSessionForNetwork();
        // The handler is set on the acquired session, so the kit session is installed first. It
        // captures this, which is why the destructor has to clear it before the fixture goes away.
        assetra::mui::Session::Acquire().ChangeAlertHandlerForTesting(
            [this](const std::string& message, const std::string&) { alerts.push_back(message); });
        window = host.makeWindow(cg::Rect(0, 0, 1024, 768));
        organizer = std::make_shared<ui::ViewController>();
        ui::setRootViewController(window, organizer);
        delegate = std::make_shared<RecordingSaveDelegate>();
    }
    // Closes whatever a test left on screen before the shared state is reset. Members are
    // destroyed only after this body, so work still queued on the main loop runs in the last line
    // while the host and the storage double exist.
    ~FileSaveBrowserTest() override {
        if (organizer->presentedViewController()) organizer->dismissViewControllerAnimated(false);
        host.step(1);
        assetra::mui::Session::Acquire().ChangeAlertHandlerForTesting(nullptr);
        assetra::mui::SessionSlot::setInstance(nullptr);
        AssetraChangeQISInterface(nullptr);
        KPXFileSaveBrowser::setImplementation(nullptr);
        ns::RunLoop::main().runUntilIdle();
    }
    // The same object that was given to setImplementation, so the effect of the static calls can
    // be read from its skyvaultController().
    static const std::shared_ptr<KPXFileSaveBrowserInternal>& internal() { return KPXFileSaveBrowserInternal::instance(); }

    // The organizer's two calls, with the kit then pointed at the storage double instead of an account.
    void Save(const std::vector<std::shared_ptr<KPXFile>>& files,
              std::shared_ptr<KPXFileSaveBrowserDelegate> listener = nullptr) {
        KPXFileSaveBrowser::prepareBrowserForViewController(organizer, listener ? listener : delegate);
        // Preparing installs an account token bridge as the token source, so the double must
        // replace it after that call and before the browser is shown.
        AssetraChangeQISInterface(std::make_shared<test_services::StorageDoubleTokenSource>(storage.url()));
        KPXFileSaveBrowser::showFileSaveBrowserMimeType(files, "application/vnd.tavex.dorvo");
        Settle();
    }
    // Waits in three rounds, because handling one finished request or advancing the host can start
    // further work. Each round waits for the connection to go idle, drains the loop and steps the
    // host by 0.5, so 1.5 in all.
    void Settle() {
        for (int round = 0; round < 3; ++round) {
            ns::RunLoop::main().runUntil([&] {
                // Looked up afresh at each check, since the browser can come or go while the loop
                // runs. With no browser or no connection the wait ends at once.
                auto browser = Browser();
                auto* connection = browser ? browser->connection() : nullptr;
                return !connection || !connection->GetClientConnection()->GetIsActive();
            });
            ns::RunLoop::main().runUntilIdle();
            host.step(0.5);
        }
    }
    // Null when no controller is kept, and also when the kept one is of another type.
    std::shared_ptr<TavexAssetraSVBController> Browser() const {
        const auto& kept = internal()->skyvaultController();
        return std::dynamic_pointer_cast<TavexAssetraSVBController>(kept ? kept->view_controller() : nullptr);
    }
    std::vector<std::string> Paths(const TavexAssetraSVBOptions& options) const {
        std::vector<std::string> paths;
        // A URL that yields no path becomes an empty string, so indexes still match the upload
        // list.
        for (const auto& spec : options.upload_asset_list) paths.push_back(ui::pathFromFileURL(spec->file_url()).value_or(""));
        return paths;
    }
    static bool Exists(const std::string& path) { return ns::FileManager::defaultManager()->fileExistsAtPath(path); }

    test_services::AssetStorageDouble storage;
    // Declared before the window and the controllers, so it is destroyed after them.
    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> organizer;
    std::shared_ptr<RecordingSaveDelegate> delegate;
    std::vector<std::string> alerts;
};

TEST_F(FileSaveBrowserTest, ShowsTheBrowserInUploadModeWithOneSpecificationPerDocumentInOrder) {
    Save({std::make_shared<CopiedDocument>("One.dorvo", true), std::make_shared<CopiedDocument>("Two.dorvo", true),
          std::make_shared<CopiedDocument>("Three.dorvo", true)});
    auto browser = Browser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(organizer->presentedViewController(), browser);
    const auto options = browser->options();
    ASSERT_TRUE(options && options->asset_upload_mode);
    // Fatal on a mismatch, because the loop below indexes the list and the paths up to 2.
    ASSERT_EQ(options->upload_asset_list.size(), 3u);
    const char* names[] = {"One.dorvo", "Two.dorvo", "Three.dorvo"};
    const auto paths = Paths(*options);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(options->upload_asset_list[i]->getName(), names[i]);
        EXPECT_EQ(options->upload_asset_list[i]->getType(), "application/vnd.tavex.dorvo");
        const auto bytes = ns::readFile(paths[i]);
        ASSERT_TRUE(bytes);
        // Catches a specification with the right name that points at another document's copy.
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), std::string("bytes of ") + names[i]);
    }
    EXPECT_EQ(browser->footerView()->add_button_label(), "Copy");
    EXPECT_TRUE(alerts.empty());
}

TEST_F(FileSaveBrowserTest, EachOutcomeReachesTheDelegateAndNoTemporaryCopyIsLeft) {
    const struct {
        const char* name;
        AssetraResult result;
        bool saved;
    } cases[] = {{"saved", AssetraResultSuccess, true}, {"cancelled", AssetraResultCancelled, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rounds share one delegate; without this the second would see {true, false} instead
        // of {false}.
        delegate->outcomes.clear();
        Save({std::make_shared<CopiedDocument>("A.dorvo", true), std::make_shared<CopiedDocument>("B.dorvo", true)});
        auto browser = Browser();
        ASSERT_TRUE(browser);
        const auto paths = Paths(*browser->options());
        // Checked before the outcome, so that a missing file afterwards means it was removed.
        for (const auto& path : paths) EXPECT_TRUE(Exists(path));
        // Reports the result by hand, so neither case depends on a real upload ending that way.
        browser->options()->upload_completion_handler()(c.result);
        EXPECT_EQ(delegate->outcomes, std::vector<bool>{c.saved});
        for (const auto& path : paths) EXPECT_FALSE(Exists(path)) << path;
        // Closing is requested separately from the outcome, and the host step lets the dismissal
        // finish. The controller must be gone before the next round's save.
        internal()->DataSourceShouldBeDismissed(browser);
        host.step(1);
        EXPECT_FALSE(organizer->presentedViewController());
        EXPECT_FALSE(internal()->skyvaultController());
    }
}

TEST_F(FileSaveBrowserTest, CancellingTheBrowserRemovesTheCopiesAndClosesIt) {
    Save({std::make_shared<CopiedDocument>("A.dorvo", true)});
    auto browser = Browser();
    ASSERT_TRUE(browser);
    // Taken before the cancel, while the upload list is certain to be there.
    const auto paths = Paths(*browser->options());
    browser->footer_cancel_button_clicked(nullptr);
    host.step(1);
    EXPECT_EQ(delegate->outcomes, std::vector<bool>{false});
    EXPECT_FALSE(Exists(paths.front()));
    EXPECT_FALSE(organizer->presentedViewController());
    // The next save makes a browser of its own.
    EXPECT_FALSE(internal()->skyvaultController());
}

TEST_F(FileSaveBrowserTest, AnOrganizerThatDoesNotAskForTheOutcomeStillHearsTheEnd) {
    auto plain = std::make_shared<PlainSaveDelegate>();
    Save({std::make_shared<CopiedDocument>("A.dorvo", true)}, plain);
    ASSERT_TRUE(Browser());
    Browser()->footer_cancel_button_clicked(nullptr);
    // There is no host step after the click, so the delegate must be told before the click
    // returns.
    EXPECT_EQ(plain->calls, 1);
}

TEST_F(FileSaveBrowserTest, ADocumentWithoutACopyIsLeftOutWithOneAlert) {
    Save({std::make_shared<CopiedDocument>("A.dorvo", true), std::make_shared<CopiedDocument>("Lost.dorvo", false),
          std::make_shared<CopiedDocument>("Gone.dorvo", false), std::make_shared<CopiedDocument>("C.dorvo", true)});
    auto browser = Browser();
    ASSERT_TRUE(browser);
    std::vector<std::string> names;
    for (const auto& spec : browser->options()->upload_asset_list) names.push_back(spec->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"A.dorvo", "C.dorvo"}));
    // Two of the four documents fail, yet a single alert is expected for the whole save.
    EXPECT_EQ(alerts, std::vector<std::string>{"$$$/AssetraMui/Error/NotFound=File was not found"});
    // The browser is still open with the two remaining documents, so no outcome is due yet.
    EXPECT_TRUE(delegate->outcomes.empty());
}

TEST_F(FileSaveBrowserTest, WhenNoCopyCanBeMadeNoBrowserShowsAndNothingIsSaved) {
    Save({std::make_shared<CopiedDocument>("Lost.dorvo", false)});
    EXPECT_FALSE(organizer->presentedViewController());
    EXPECT_EQ(alerts.size(), 1u);
    // The delegate hears a failed save even though no browser appeared, so the organizer is not
    // left waiting.
    EXPECT_EQ(delegate->outcomes, std::vector<bool>{false});
}

TEST_F(FileSaveBrowserTest, EveryShowGetsANewBridgeAndTheTranslationIsInstalledOnce) {
    KPXFileSaveBrowser::prepareBrowserForViewController(organizer, delegate);
    const auto first = assetra::mui::Session::Acquire().GetQISInterface();
    ASSERT_TRUE(std::dynamic_pointer_cast<TavexAssetraAccountTokenBridge>(first));
    // A translation installed since the first set-up stays: only the first one installs the save browser's.
    AssetraChangeHandler_TranslateZString([](const std::string&) { return std::string("mine"); });
    KPXFileSaveBrowser::prepareBrowserForViewController(organizer, delegate);
    const auto second = assetra::mui::Session::Acquire().GetQISInterface();
    ASSERT_TRUE(std::dynamic_pointer_cast<TavexAssetraAccountTokenBridge>(second));
    // Holding the first bridge keeps its address from being reused, so different pointers prove a
    // new object.
    EXPECT_NE(first, second);
    EXPECT_EQ(assetra::mui::Session::Acquire().GetLocalization().TranslateZString("$$$/A/B=Text"), "mine");
    // The fixture's destructor leaves the translation alone, so it is removed here.
    AssetraChangeHandler_TranslateZString(nullptr);
}

// The application as it runs: its navigation controller holds the organizer, which presents the browser.
class LaunchedApplication : public KPXNavigationApplicationDelegate {
public:
    ui::ViewControllerPtr createRootController() override { return organizer; }
    std::shared_ptr<ui::ViewController> organizer = std::make_shared<ui::ViewController>();
};

TEST(FileSaveBrowserDismissal, ClosesTheBrowserOnlyWhileItIsOnScreen) {
    host::HeadlessHost host;
    test_services::AssetStorageDouble storage;
    assetra::mui::InstallKitSessionForNetwork();
    auto application = std::make_shared<LaunchedApplication>();
    ui::Application::sharedApplication()->setDelegate(application);
    // The delegate is set before launching, since it supplies the organizer as root controller.
    ui::Application::sharedApplication()->launch();
    KPXFileSaveBrowser::setImplementation(KPXFileSaveBrowserInternal::instance());
    auto listener = std::make_shared<RecordingSaveDelegate>();

    // Nothing shown: nothing happens.
    KPXFileSaveBrowser::dismissFileSaveBrowser();
    KPXFileSaveBrowser::prepareBrowserForViewController(application->organizer, listener);
    AssetraChangeQISInterface(std::make_shared<test_services::StorageDoubleTokenSource>(storage.url()));
    KPXFileSaveBrowser::showFileSaveBrowserMimeType({std::make_shared<CopiedDocument>("A.dorvo", true)}, "application/x");
    host.step(1);
    // A reference to the kept pointer, which the dismissal clears; the browser and the copy's path
    // are therefore saved in locals first.
    const auto& kept = KPXFileSaveBrowserInternal::instance()->skyvaultController();
    ASSERT_TRUE(kept);
    const auto browser = kept->view_controller();
    EXPECT_EQ(application->navigationController()->visibleViewController()->presentedViewController(), browser);
    const auto copy = ui::pathFromFileURL(kept->options()->upload_asset_list.at(0)->file_url()).value_or("");
    ASSERT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(copy));

    // Closed from outside, the save ends as a cancelled one: the organizer hears it once and the copy goes.
    KPXFileSaveBrowser::dismissFileSaveBrowser();
    host.step(1);
    EXPECT_FALSE(application->organizer->presentedViewController());
    EXPECT_FALSE(KPXFileSaveBrowserInternal::instance()->skyvaultController());
    EXPECT_EQ(listener->outcomes, std::vector<bool>{false});
    EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(copy));
    // With nothing on screen a second dismissal must stay silent; another notification would make
    // the outcomes {false, false}.
    KPXFileSaveBrowser::dismissFileSaveBrowser();
    EXPECT_EQ(listener->outcomes, std::vector<bool>{false});

    KPXFileSaveBrowser::setImplementation(nullptr);
    AssetraChangeQISInterface(nullptr);
    assetra::mui::SessionSlot::setInstance(nullptr);
    ui::Application::sharedApplication()->setDelegate(nullptr);
    ns::RunLoop::main().runUntilIdle();
}

}  // namespace save_browser_tests
