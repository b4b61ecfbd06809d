// "New From" in the organizer with a document of the application's own kind in cloud storage: signed in,
// the import menu's Skyvault lists the cloud, the document is picked and fetched unchanged, and the organizer
// opens it as a new page under the cloud document's name.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"
#include "app/tests/journeys/signing_in.h"
#include "framework/Classes/model/kpx_document.h"
#include "testing/browser/scripted_browser.h"
#include "testing/services/cloud_storage/asset_storage_double.h"
#include "testing/services/cloud_storage_profile.h"
#include "testing/services/identity_service.h"

namespace journeys {
namespace {

using namespace screens;
using test_services::AssetStorageDouble;
using test_services::IdentityService;

// The cloud browser: the first tile of the root, and Add in its footer.
constexpr cg::Point kFirstCloudTile{112, 166};
constexpr cg::Point kAdd{587, 737};

RegisteredScript newFromCloud("new-from-cloud", [](JourneyDriver& d) {
    d.waitForIdle();
    d.check(isSignedIn(), "the account is still signed in");
    if (upsellShows(d)) d.click(kNoThanks, "no thanks");
    d.click(kOrganizerNewFrom, "new from");
    d.click(kImportMenuSkyvault, "skyvault");
    runUntil(d, [&] { return !isPaper(colourAt(d.screen(), kFirstCloudTile)) && colourAt(d.screen(), kFirstCloudTile)[1] > 150; },
             "the cloud's root lists its items");
    d.click(kFirstCloudTile, "the cloud document");
    d.click(kAdd, "add");
    const bool opened = runUntil(d, [] { return bool(openDocument()); }, "the picked document opens as a page");
    d.waitForIdle();
    d.picture("opened");
    if (!opened) return;
    d.check(openDocument()->name() == "Garden Walk", "the new page has the cloud document's name less its extension");
    d.click(kBack, "back to the organizer");
    d.check(isPaper(colourAt(d.screen(), organizerTile(1))), "the organizer holds the first page and the imported one");
});

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class FileImportCloudJourney : public JourneyTest {
protected:
    void TearDown() override {
        unsetenv("DORVO_RESOURCES");
        std::filesystem::remove_all(resources_);
        JourneyTest::TearDown();
    }
    // The page package the first launch made, as the organizer keeps it.
    std::string firstPagePackage() {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home()))
            if (entry.path().extension() == ".dorvo" && entry.is_regular_file()) return fileBytes(entry.path());
        return {};
    }

    IdentityService identity_;
    AssetStorageDouble storage_{IdentityService::accessToken(1)};
    std::filesystem::path resources_;
};

TEST_F(FileImportCloudJourney, NewFromACloudDocumentGivesTheOrganizerTheOriginalAndItsName) {
    // The account's profile and quota live beside the files on the same service.
    const test_http::HeaderFields json{{"Content-Type", "application/json"}};
    storage_.script("/profile/quota",
                    test_http::Answer::text(200, test_services::CloudStorageProfileService::kQuotaJSON, json), 1000);
    storage_.script("/profile",
                    test_http::Answer::text(200, test_services::CloudStorageProfileService::kProfileJSON, json), 1000);
    resources_ = resourcesWithSettings(home(), identitySettings(identity_, storage_.url() + "/"));
    setenv("DORVO_RESOURCES", resources_.c_str(), 1);

    // Signed in on the first launch, which also made the first page; its package goes to the cloud.
    ASSERT_EQ(runApp("sign-in-and-quit", home()).exitCode, 0);
    const std::string package = firstPagePackage();
    ASSERT_FALSE(package.empty());
    storage_.putAsset("Garden Walk.dorvo", "application/vnd.tavex.dorvo", package);
    storage_.putAsset("sky.png", "image/png", "png");
    // The relaunch keeps only the device token; the access token it works with is the next one issued.
    storage_.acceptToken(IdentityService::accessToken(identity_.tokensIssued() + 1));
    EXPECT_EQ(runApp("new-from-cloud", home()).exitCode, 0);
    // The document itself was fetched, never a rendition of it.
    int fileFetches = 0, renditions = 0;
    const std::string document = "/" + AssetStorageDouble::identifierOf("Garden Walk.dorvo");
    for (const auto& request : storage_.requests()) {
        const std::string& target = request.target;
        if (target.find(document) == std::string::npos) continue;
        fileFetches += target.ends_with(document);
        renditions += target.find(":rendition") != std::string::npos && target.find("size=120") == std::string::npos;
    }
    EXPECT_EQ(fileFetches, 1);
    EXPECT_EQ(renditions, 0);
}

}  // namespace
}  // namespace journeys
