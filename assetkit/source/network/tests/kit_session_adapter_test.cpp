/*
 * Checks that the network code sees the download folder set through the kit's public call, turned
 * from a file URL into a plain path. SetUp installs the adapter session in SessionSlot, and each
 * case then changes the folder and reads it back through that slot or through
 * GetDownloadLocationURL.
 */
#include "assetkit/source/network/kit_session_adapter.h"

#include <gtest/gtest.h>

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/network/kit_session.h"
#include "assetkit/source/network/utilities.h"
#include "platform/foundation/paths.h"

namespace {

// The kit's session is one per process: every case puts the download folder back.
class KitSessionAdapterTest : public ::testing::Test {
protected:
    void SetUp() override { assetra::mui::InstallKitSessionForNetwork(); }
    // The folder is the kit's own state and the slot is the network side's, so both have to be
    // reset or the next test would inherit them.
    void TearDown() override {
        AssetraChangeDownloadLocation(std::nullopt);
        assetra::mui::SessionSlot::setInstance(nullptr);
    }
};

TEST_F(KitSessionAdapterTest, TheNetworkSideReadsTheKitsDownloadFolderAsAPath) {
    const struct {
        std::optional<std::string> folderURL;
        std::string path;
    } cases[] = {
        {std::nullopt, ""},
        {"file:///home/ada/Downloads", "/home/ada/Downloads"},
        {"file://localhost/tmp/picker%20files", "/tmp/picker files"},
        {"/tmp/not-a-url", ""},
        {"https://example.com/tmp", ""},
        {"file://elsewhere.example.com/tmp", ""},
    };
    for (const auto& c : cases) {
        // The session was installed before this change, so it must look the folder up on each
        // call.
        AssetraChangeDownloadLocation(c.folderURL);
        EXPECT_EQ(assetra::mui::SessionSlot::Acquire()->GetDownloadLocation(), c.path)
            << c.folderURL.value_or("(none)");
    }
}

TEST_F(KitSessionAdapterTest, DownloadsLandBelowTheKitsFolderAndNowhereWithoutOne) {
    const std::string folder = ns::paths::temporaryDirectory() + "/kit-downloads";
    AssetraChangeDownloadLocation("file://" + folder);
    EXPECT_EQ(assetra::mui::GetDownloadLocationURL("Flickr", "photo.jpg"), folder + "/Flickr/photo.jpg");
    AssetraChangeDownloadLocation(std::nullopt);
    // Without a folder the result is empty, not a relative "Flickr/photo.jpg" that would land in
    // the working directory.
    EXPECT_EQ(assetra::mui::GetDownloadLocationURL("Flickr", "photo.jpg"), "");
    EXPECT_EQ(assetra::mui::SessionSlot::Acquire()->GetMaximumConcurrentNetworkTasks(), 10u);
}

}  // namespace
