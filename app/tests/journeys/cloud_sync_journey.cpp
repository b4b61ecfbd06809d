// The application's start-up gives the sync facade its job side; the application itself never starts the
// facade. A test starts it on the running application's sync root, against the cloud double: the first
// page goes up, a page from the cloud comes down, and the organizer shows it beside the first.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/tests/journeys/dorvo_screens.h"
#include "app/tests/journeys/journey_driver.h"
#include "app/tests/journeys/journey_runner.h"
#include "app/tests/journeys/screen_reading.h"
#include "sync/tse_sync_engine.h"
#include "testing/services/cloud_storage/cloud_storage_double.h"

namespace journeys {
namespace {

using namespace screens;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

RegisteredScript cloudSync("cloud-sync", [](JourneyDriver& d) {
    pastTheUpsell(d);
    auto engine = tse::TSESyncEngine::get();
    d.check(engine->isInitialized(), "the synchronised file system initialised the facade");
    d.check(engine->syncEngineBridge() != nullptr, "the start-up gave the facade its engine bridge");
    d.check(!engine->isStarted(), "the application does not start the facade");

    // The first page's package, as the organizer keeps it, goes to the cloud under another name too.
    std::filesystem::path firstPage;
    for (const auto& entry : std::filesystem::directory_iterator(engine->filesDirectory())) {
        if (entry.path().extension() == ".dorvo") firstPage = entry.path();
    }
    d.check(!firstPage.empty(), "the first page is in the synchronised tree");
    const std::string package = fileText(firstPage);

    d.check(!isPaper(colourAt(d.screen(), organizerTile(1))), "one page in the organizer before the job");
    test_services::CloudStorageDouble cloud("token-1");
    cloud.putFile("/From the cloud.dorvo", package);
    engine->setServerEndpoint("127.0.0.1:" + std::to_string(cloud.server().port()));
    engine->setUserId(std::string("user-1"));
    engine->setAccessToken(std::string("token-1"));
    engine->start();
    const std::filesystem::path arrived = std::filesystem::path(engine->filesDirectory()) / "From the cloud.dorvo";
    for (int second = 0; second < 60 && (engine->isSynchronizing() || !std::filesystem::exists(arrived)); ++second) {
        d.wait(1);
    }
    d.waitForIdle();
    d.check(std::filesystem::exists(arrived), "the cloud's page came down");
    d.check(cloud.fileContent("/" + firstPage.filename().string()) == package, "the first page went up whole");
    d.check(engine->lastSuccessfulSync().has_value(), "the job finished cleanly");
    // The organizer hears of the new page, then draws its thumbnail in the background.
    for (int second = 0; second < 20 && !isPaper(colourAt(d.screen(), organizerTile(1))); ++second) d.wait(1);
    d.check(isPaper(colourAt(d.screen(), organizerTile(1))), "the organizer shows the page from the cloud");

    engine->stop();
    for (int second = 0; second < 30 && engine->isStarted(); ++second) d.wait(1);
    d.check(!engine->isStarted(), "the facade stopped");
});

class CloudSyncJourney : public JourneyTest {};

TEST_F(CloudSyncJourney, AStartedFacadeSynchronisesTheRunningApplicationsPages) {
    EXPECT_EQ(runApp("cloud-sync", home()).exitCode, 0);
}

}  // namespace
}  // namespace journeys
