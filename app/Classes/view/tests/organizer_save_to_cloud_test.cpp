// The organizer's "save to cloud" from end to end: documents chosen in the organizer's save mode travel
// through the save browser installed in its slot and the cloud browser in upload mode into the
// cloud-storage double, with the account's token reaching the kit through the framework's bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/Classes/model/model.h"
#include "app/Classes/model/model_storage.h"
#include "app/Classes/model/page_instance.h"
#include "app/Classes/view/organizer_view_controller.h"
#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/network/kit_session.h"
#include "assetkit/source/network/kit_session_adapter.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/tests/kpx_model_test_support.h"
#include "framework/Classes/model/zippy/kpx_ucf_zip_container.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/view/assetpicker/kpx_file_save_browser_internal.h"
#include "framework/Classes/view/kpx_organizer_document_tile.h"
#include "framework/Classes/view/kpx_organizer_view.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/paths.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/file_url.h"
#include "platform/uikit/navigation_controller.h"
#include "testing/app/recording_account_services.h"
#include "testing/app/recording_analytic_service.h"
#include "testing/services/cloud_storage/asset_storage_double.h"

namespace organizer_save_to_cloud {

// The signed-in account's token, good for the storage double.
class StorageAccountToken : public KPXAccountToken {
public:
    explicit StorageAccountToken(std::string url) : url_(std::move(url)) {}
    // Neither refresh call succeeds, so the whole upload has to get by with this one fixed token.
    std::optional<std::string> getToken() override { return std::string("test-token"); }
    bool refresh(bool) override { return false; }
    // Returns false without ever calling the callback.
    bool refreshAsyncShowUI(std::function<void(bool)>, bool) override { return false; }
    // Sends the kit's requests to the storage double, whose address the fixture passes in.
    std::string baseURL() override { return url_; }
    std::string apiKey() override { return "key"; }

private:
    std::string url_;
};

class StorageAccountService : public RecordingAccountService {
public:
    explicit StorageAccountService(std::string url) : url_(std::move(url)) {}
    // Each call makes a new token object for the same address; the rest of the account's behaviour
    // comes from the recording service.
    std::shared_ptr<KPXAccountToken> createAccountToken() override { return std::make_shared<StorageAccountToken>(url_); }

private:
    std::string url_;
};

class OrganizerSaveToCloudTest : public kpx::testing::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Placed before build(), so that the documents are already in the tree when the model
        // comes up. Alpha and Gamma are the ones to be chosen; Beta stays behind to show that
        // nothing else is uploaded.
        placePage("/Alpha.dorvo", "alpha strokes");
        placePage("/Beta.dorvo", "beta strokes");
        placePage("/Gamma.dorvo", "gamma strokes");
        build();
        account = std::make_shared<StorageAccountService>(storage.url());
        model->accountData()->setAccountService(account);
        std::filesystem::create_directories(kpx::NSDocumentsDirectory());
        // This is the application's own model over the documents directory, separate from the
        // inherited model that carries the account.
        appModel = Model::createWithStorage(ModelStorage::createStorageAtPath(kpx::NSDocumentsDirectory()));
        Model::setInstance(appModel);
        // The target folder exists in the storage before any browser opens, because the test looks
        // it up by name in the browser's list.
        storage.putCollection("Work");
        assetra::mui::InstallKitSessionForNetwork();
        // Fills the slot through which the organizer reaches a save browser; TearDown empties it
        // again.
        KPXFileSaveBrowser::setImplementation(KPXFileSaveBrowserInternal::instance());
        window = host.makeWindow();
        host.resizeWindow(window, {1024, 768});
        organizer = OrganizerViewController::createController();
        nav = ui::NavigationController::make(organizer);
        ui::setRootViewController(window, nav);
        settle();
    }
    // Works from the screen inwards: the blocker and any presented browser go first, then a step
    // lets them finish, and only then are the shared slots cleared. Left set, the save browser,
    // kit session or model would carry over into the next test of the process. The base class
    // comes last because its model is still needed to drop the account service.
    void TearDown() override {
        KPXActivityBlocker::hide();
        if (organizer->presentedViewController()) organizer->dismissViewControllerAnimated(false);
        host.step(1);
        KPXFileSaveBrowser::setImplementation(nullptr);
        assetra::mui::SessionSlot::setInstance(nullptr);
        AssetraChangeQISInterface(nullptr);
        model->accountData()->setAccountService(nullptr);
        Model::setInstance(nullptr);
        ModelTest::TearDown();
    }

    // A document package as the page saver leaves it: a UCF container in the synchronised tree.
    static void placePage(const std::string& path, const std::string& page) {
        // The page is written to a scratch folder, packed from there into the tree, and the
        // scratch folder is then removed.
        const auto folder = ns::paths::makeUniqueDirectory("page");
        writeText(folder + "/page.xml", page);
        ns::FileManager::defaultManager()->createDirectoryAtPath(tree("/"), true);
        // A null result means that no error occurred. A failed assertion here leaves only this
        // helper; SetUp carries on after it.
        ASSERT_EQ(KPXUCFZipContainer(tree(path)).packageFilesMimetypeAtomic(folder, PageInstance::MIME_TYPE(), false),
                  nullptr);
        ns::FileManager::defaultManager()->removeItemAtPath(folder);
    }
    // An unreadable file gives a marker text, so that a comparison fails with a visible reason
    // instead of dereferencing nothing.
    static std::string bytesOf(const std::string& path) {
        const auto data = ns::readFile(path);
        return data ? std::string(data->begin(), data->end()) : std::string("<unreadable>");
    }
    // Finishing one stage can start the next, such as a file copy followed by a request and then
    // an animation, so one pass is not enough. Each of the 12 rounds drains the file queue, waits
    // for the browser's connection, runs the main loop and steps the host by 0.5, which adds up to
    // 6 seconds of host time.
    void settle() {
        for (int i = 0; i < 12; ++i) {
            KPXFileSystem::operationQueue()->waitUntilAllOperationsAreFinished();
            // Looked up again in each round, because the browser can appear or go away while
            // things settle. A browser without a connection counts as idle.
            if (auto b = browser()) {
                ns::RunLoop::main().runUntil([&] {
                    auto* connection = b->connection();
                    return !connection || !connection->GetClientConnection()->GetIsActive();
                });
            }
            ns::RunLoop::main().runUntilIdle();
            host.step(0.5);
        }
    }
    // Null when the save browser keeps no controller, which the test uses at the end to see that
    // the browser was released.
    std::shared_ptr<TavexAssetraSVBController> browser() const {
        const auto& kept = KPXFileSaveBrowserInternal::instance()->skyvaultController();
        return std::dynamic_pointer_cast<TavexAssetraSVBController>(kept ? kept->view_controller() : nullptr);
    }
    // Matches the full file name with its extension. Tiles that have no file are passed over.
    std::shared_ptr<KPXOrganizerDocumentTile> tileNamed(const std::string& name) const {
        for (const auto& sub : view()->gridView()->tileContainerView()->subviews()) {
            auto tile = std::dynamic_pointer_cast<KPXOrganizerDocumentTile>(sub);
            if (tile && tile->file() && tile->file()->name() == name) return tile;
        }
        return nullptr;
    }
    const std::shared_ptr<KPXOrganizerView>& view() const { return organizer->organizerView(); }
    // Taps the middle of the view in window coordinates through the host, so the touch has to find
    // its target as a real one would, and then waits for whatever it set off.
    void press(const std::shared_ptr<ui::View>& v) {
        ASSERT_TRUE(v);
        const cg::Rect r = v->convertRectToView(v->bounds(), nullptr);
        host.tap(window, {r.midX(), r.midY()});
        settle();
    }

    // Declared first and therefore destroyed last among these members, so it outlives the objects
    // that use its address.
    test_services::AssetStorageDouble storage;
    host::HeadlessHost host;
    RecordingAnalyticService::Installed analytics;
    std::shared_ptr<StorageAccountService> account;
    ModelPtr appModel;
    ui::WindowPtr window;
    std::shared_ptr<OrganizerViewController> organizer;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(OrganizerSaveToCloudTest, TwoChosenDocumentsArriveInTheChosenFolderWithTheirNamesTypeAndBytes) {
    // Save mode has to be on before the taps: in it, a tap on a thumbnail selects the document.
    view()->saveButtonClick({});
    ASSERT_EQ(view()->organizerMode(), KPXOrganizerView::kModeSave);
    press(tileNamed("Alpha.dorvo")->thumbnail());
    press(tileNamed("Gamma.dorvo")->thumbnail());
    ASSERT_EQ(view()->gridView()->selectedTiles().size(), 2u);
    view()->confirmSaveButtonClick({});
    settle();

    auto shown = browser();
    ASSERT_TRUE(shown);
    EXPECT_EQ(organizer->presentedViewController(), shown);
    EXPECT_EQ(shown->footerView()->add_button_label(), "Copy");
    // The paths are noted now, because the browser and its options are gone by the time the test
    // checks that these temporary copies were deleted.
    std::vector<std::string> copies;
    for (const auto& spec : shown->options()->upload_asset_list)
        copies.push_back(ui::pathFromFileURL(spec->file_url()).value_or(""));
    ASSERT_EQ(copies.size(), 2u);

    // Finds the folder's identifier by its name in the browser's list, then the grid tile that
    // belongs to it. The lambda gives a null identifier if the folder is not listed.
    auto work = shown->gridView()->getTileForIdentifier(ns::Variant([&] {
        for (const auto& identifier : shown->itemList())
            if (identifier->getName() == "Work") return identifier;
        return TavexAssetraSVBItemIdentifierPtr();
    }()));
    ASSERT_TRUE(work);
    // A folder's tile cannot be selected; tapping it goes into the folder. That is why both
    // uploads are expected below "Work/" and not at the top level.
    shown->handleNonSelectableTileTap(*work);
    settle();
    shown->footerView()->add_button()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    settle();

    const auto puts = storage.puts();
    // Counted before the paths go into a set, because a set would hide a document that was
    // uploaded twice.
    ASSERT_EQ(puts.size(), 2u);
    std::set<std::string> paths;
    for (const auto& put : puts) {
        paths.insert(put.path);
        EXPECT_EQ(put.contentType, std::optional<std::string>(PageInstance::MIME_TYPE())) << put.path;
        EXPECT_EQ(put.status, 201) << put.path;
    }
    EXPECT_EQ(paths, (std::set<std::string>{"Work/Alpha.dorvo", "Work/Gamma.dorvo"}));
    for (const char* name : {"Alpha.dorvo", "Gamma.dorvo"}) {
        SCOPED_TRACE(name);
        const auto stored = storage.content(std::string("Work/") + name);
        ASSERT_TRUE(stored);
        // The stored bytes must equal the file in the tree, so neither the temporary copy nor the
        // transfer may change the package.
        EXPECT_EQ(*stored, bytesOf(tree(std::string("/") + name)));
        // A real container: its first entry is the stored MIME type.
        EXPECT_NE(stored->find(PageInstance::MIME_TYPE()), std::string::npos);
        EXPECT_EQ(storage.typeOf(std::string("Work/") + name), std::optional<std::string>(PageInstance::MIME_TYPE()));
    }
    EXPECT_FALSE(storage.content("Work/Beta.dorvo"));

    // The browser has gone, the organizer is back to browsing and no temporary copy is left.
    EXPECT_FALSE(organizer->presentedViewController());
    // Checks more than the dismissal above: the save browser must also have let go of its
    // controller.
    EXPECT_FALSE(browser());
    EXPECT_EQ(view()->organizerMode(), KPXOrganizerView::kModeBrowsing);
    for (const auto& copy : copies) EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(copy)) << copy;
}

}  // namespace organizer_save_to_cloud
