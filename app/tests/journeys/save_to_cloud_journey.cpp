// Saving a page to cloud storage and opening it again, as a person trying the cloud does: the service doubles
// started as scripts/try-cloud-services.sh starts them, signed in through the identity double in the
// (scripted) browser, the organizer's cloud button, the page chosen, the cloud browser in upload mode over
// the organizer, a folder opened and Copy. Saved a second time into the same folder, the name is taken: the
// name-conflict panel asks, and a new name typed into it carries the copy. New From then opens that copy as a
// new page. The storage double keeps what arrived.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"
#include "app/tests/journeys/signing_in.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_controller.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/view/kpx_navigation_application_delegate.h"
#include "framework/Classes/view/kpx_organizer_view.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "platform/uikit/application.h"
#include "platform/uikit/navigation_controller.h"
#include "testing/browser/scripted_browser.h"
#include "testing/services/service_doubles.h"

namespace journeys {
namespace {

using namespace screens;

constexpr const char* kSecondName = "Second copy.dorvo";

std::shared_ptr<KPXOrganizerView> organizerView() {
    const auto app = std::dynamic_pointer_cast<KPXNavigationApplicationDelegate>(ui::Application::sharedApplication()->delegate());
    const auto& nav = app ? app->navigationController() : nullptr;
    const auto organizer = std::dynamic_pointer_cast<KPXOrganizerViewController>(nav ? nav->topViewController() : nullptr);
    return organizer ? organizer->organizerView() : nullptr;
}

// The cloud browser over the organizer: the save browser's, or the import menu's.
std::shared_ptr<TavexAssetraSVBController> cloudBrowser() {
    const auto app = std::dynamic_pointer_cast<KPXNavigationApplicationDelegate>(ui::Application::sharedApplication()->delegate());
    const auto& nav = app ? app->navigationController() : nullptr;
    const auto organizer = nav ? nav->topViewController() : nullptr;
    return std::dynamic_pointer_cast<TavexAssetraSVBController>(organizer ? organizer->presentedViewController() : nullptr);
}

// Where a view is on the screen, as a person sees it.
cg::Point middleOf(const ui::ViewPtr& view) {
    if (!view) return {-1, -1};
    const cg::Rect r = view->convertRectToView(view->bounds(), nullptr);
    return {r.midX(), r.midY()};
}

ui::ViewPtr listedTile(const std::string& name) {
    const auto browser = cloudBrowser();
    if (!browser) return nullptr;
    for (const auto& identifier : browser->itemList())
        if (identifier->getName() == name) return browser->gridView()->getTileForIdentifier(ns::Variant(identifier));
    return nullptr;
}

// From the organizer at rest to the upload browser inside the folder "Work", Copy not yet pressed.
bool toTheWorkFolder(JourneyDriver& d, const std::string& what) {
    const auto organizer = organizerView();
    if (!d.check(organizer != nullptr, "the organizer is shown")) return false;
    d.click(middleOf(organizer->cloudButton()), "the cloud button: " + what);
    d.check(organizer->organizerMode() == KPXOrganizerView::kModeSave, "the organizer asks which pages to save");
    // The organizer keeps the pages of the last save chosen, framed in blue.
    if (organizer->gridView()->selectedTiles().empty()) d.click(organizerTile(0), "choose the first page");
    d.check(organizer->gridView()->selectedTiles().size() == 1, "the first page is chosen");
    d.click(kPanelConfirm, "save it to the cloud");
    if (!runUntil(d, [] { return listedTile("Work") != nullptr; }, "the cloud browser lists the storage's root"))
        return false;
    const auto browser = cloudBrowser();
    d.check(browser->footerView()->add_button_label() == "Copy", "Add reads Copy");
    d.check(browser->footerView()->selectionCount() == 1, "the footer counts one file");
    d.check(!isPaper(colourAt(d.screen(), organizerTile(0))), "the browser covers the organizer");
    d.picture("the cloud browser in upload mode");
    d.click(middleOf(listedTile("Work")), "open Work");
    return runUntil(
        d, [] { auto b = cloudBrowser(); return b && b->collectionIDList().size() == 2 && !b->itemList().empty(); },
        "Work's listing arrives");
}

bool saveEnded(JourneyDriver& d) {
    return runUntil(
        d,
        [] {
            auto organizer = organizerView();
            return !cloudBrowser() && organizer && organizer->organizerMode() == KPXOrganizerView::kModeBrowsing;
        },
        "the save ends, the browser closes and the organizer is back");
}

RegisteredScript saveToCloud("save-to-cloud", [](JourneyDriver& d) {
    test_browser::ScriptedBrowser browser;
    browser.typedValues = {{"username", "ada"}, {"password", "pa55word"}};
    if (!signInFromMyAccount(d)) return;
    d.click(kOrganizerEmptyGrid, "close the settings panel");

    if (!toTheWorkFolder(d, "first save")) return;
    d.click(middleOf(cloudBrowser()->footerView()->add_button()), "copy");
    if (!saveEnded(d)) return;
    d.check(isPaper(colourAt(d.screen(), organizerTile(0))), "the organizer shows its page again");

    // The same page again: its name is taken in Work now.
    if (!toTheWorkFolder(d, "second save")) return;
    d.click(middleOf(cloudBrowser()->footerView()->add_button()), "copy again");
    if (!runUntil(d, [] { auto b = cloudBrowser(); return b && b->resolve_upload_view(); }, "the name-conflict panel"))
        return;
    const auto panel = cloudBrowser()->resolve_upload_view();
    d.check(panel->rename_button()->currentTitle() == "Replace", "the taken name offers Replace");
    d.picture("the name-conflict panel");
    d.click(middleOf(panel->filename_text_view()), "into the name");
    d.key('A', "", JourneyDriver::kControl, "select the name");
    d.type(kSecondName, "a new name");
    d.check(panel->rename_button()->currentTitle() == "Rename", "a free name offers Rename");
    d.picture("renamed");
    d.click(middleOf(panel->rename_button()), "rename");
    if (!saveEnded(d)) return;

    // The copy comes back as a new page.
    d.click(kOrganizerNewFrom, "new from");
    d.click(kImportMenuSkyvault, "skyvault");
    if (!runUntil(d, [] { return listedTile("Work") != nullptr; }, "the import browser lists the storage's root"))
        return;
    d.click(middleOf(listedTile("Work")), "open Work");
    if (!runUntil(d, [] { return listedTile(kSecondName) != nullptr; }, "Work lists the copy")) return;
    d.click(middleOf(listedTile(kSecondName)), "the copy");
    d.picture("the copy chosen");
    d.click(middleOf(cloudBrowser()->footerView()->add_button()), "add");
    if (!runUntil(d, [] { return bool(openDocument()); }, "the copy opens as a page")) return;
    d.picture("the copy opened");
    d.check(openDocument()->name() == "Second copy", "the page has the copy's name less its extension");
    d.click(kBack, "back to the organizer");
    d.check(isPaper(colourAt(d.screen(), organizerTile(1))), "the organizer holds the first page and the copy");
});

class SaveToCloudJourney : public JourneyTest {
protected:
    void TearDown() override {
        unsetenv("DORVO_RESOURCES");
        JourneyTest::TearDown();
    }

    // Every service, as the script starts them.
    test_services::ServiceDoubles doubles;
};

TEST_F(SaveToCloudJourney, SignedInAPageIsCopiedIntoAFolderASecondCopyIsRenamedAndOpenedAgain) {
    auto& storage = doubles.storage();
    const auto folder = resourcesWithSettings(home(), doubles.settings());
    setenv("DORVO_RESOURCES", folder.c_str(), 1);
    const AppRun run = runApp("save-to-cloud", home());
    std::filesystem::remove_all(folder);
    EXPECT_EQ(run.exitCode, 0);

    const auto puts = storage.puts();
    ASSERT_EQ(puts.size(), 2u);
    const std::string first = puts[0].path;
    EXPECT_EQ(first.rfind("Work/", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 6), ".dorvo");
    EXPECT_EQ(puts[1].path, std::string("Work/") + kSecondName);
    for (const auto& put : puts) {
        SCOPED_TRACE(put.path);
        EXPECT_EQ(put.contentType, std::optional<std::string>("application/vnd.tavex.dorvo"));
        EXPECT_FALSE(put.ifMatch);
        EXPECT_EQ(put.ifNoneMatch, std::optional<std::string>("*")) << "a copy never replaces";
        EXPECT_EQ(put.status, 201);
        // A document container: a zip whose first entry is the stored MIME type.
        EXPECT_EQ(put.body.compare(0, 2, "PK"), 0);
        EXPECT_NE(put.body.find("application/vnd.tavex.dorvo"), std::string::npos);
    }
    EXPECT_EQ(puts[0].body, puts[1].body) << "the same page both times";
    EXPECT_EQ(storage.content("Work/notes.txt"), std::optional<std::string>("notes\n"));
    // New From fetched the copy itself.
    const std::string copy = "/" + test_services::AssetStorageDouble::identifierOf(std::string("Work/") + kSecondName);
    int fetches = 0;
    for (const auto& request : storage.requests()) fetches += request.method == "GET" && request.target == copy;
    EXPECT_EQ(fetches, 1);
}

}  // namespace
}  // namespace journeys
