#pragma once
// The cloud file system against the cloud-storage double: a bundle whose Info.plist points the cloud and
// identity settings at the double, the id cache emptied around each test, and the kit log kept in the
// test's data folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/foundation/bundle.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/property_list.h"
#include "platform/synckit/kit_log.h"
#include "sync/tavex_file_list.h"
#include "sync/tavex_fs.h"
#include "testing/services/cloud_storage/cloud_storage_double.h"

namespace tse::testing {

inline constexpr const char* kClientSecret = "0f5c1d2e-3a4b-4c5d-8e9f-a0b1c2d3e4f5";

// Runs `work` on a thread of its own, as the kit's job and monitoring threads do: the kit's exchanges never
// run on the main thread.
template <typename Work>
auto offMain(Work work) {
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        std::thread(work).join();
    } else {
        Result result{};
        std::thread([&] { result = work(); }).join();
        return result;
    }
}

// The id cache as a new process has it.
inline void resetTavexCache() {
    std::lock_guard lock(g_TavexFileList.Lock());
    g_TavexFileList.RemoveAllRefs();
    g_TavexFileList.populationInProgress = false;
    g_TavexFileList.populationErrorCode = 0;
    g_TavexFileList.populationErrorText.clear();
    g_TavexFileList.SetQuotaCache(-1, -1, -1);
}

// A main bundle whose cloud and identity settings name the double.
inline void pointBundleAtCloud(test_services::CloudStorageDouble& cloud, const std::string& clientSecret) {
    const std::string folder = ns::paths::dataRoot() + "/bundle";
    std::filesystem::create_directories(folder);
    ns::Dictionary info{
        {"DorvoCloudStorageAPIURLs", ns::Dictionary{{"production", cloud.url()}}},
        {"DorvoIdentityServiceURLs", ns::Dictionary{{"production", cloud.url() + "/qis"}}},
        {"DorvoSyncClientSecret", clientSecret},
    };
    auto data = ns::dataFromPropertyList(ns::Value(info), ns::PropertyListFormat::Xml);
    ASSERT_TRUE(data);
    std::ofstream(folder + "/Info.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    ns::Bundle::setMain(std::make_shared<ns::Bundle>(folder));
}

class TavexTest : public ::testing::Test {
protected:
    test_services::CloudStorageDouble cloud{"token-1"};

    void SetUp() override {
        resetCache();
        logFolder = ns::paths::dataRoot() + "/kitlog";
        std::filesystem::create_directories(logFolder);
        synckit::g_lf.SetFolder(logFolder);
        writeBundle(kClientSecret);
    }

    void TearDown() override {
        resetCache();
        g_TavexFileList.SetClockForTesting(nullptr);
        synckit::g_lf.SetFolder("");
        ns::Bundle::setMain(nullptr);
    }

    static void resetCache() { resetTavexCache(); }

    void writeBundle(const std::string& clientSecret) { pointBundleAtCloud(cloud, clientSecret); }

    std::string accountUrl() { return "tsvf://127.0.0.1:" + std::to_string(cloud.server().port()); }

    synckit::GsConnectInfo connectInfo(bool longPoll, const std::string& user = "token-1") {
        synckit::GsConnectInfo info;
        info.url = accountUrl();
        info.user = user;
        info.longPoll = longPoll;
        return info;
    }

    // A connection that fills the id cache the way the job runner does before a job.
    std::unique_ptr<TavexFS> populated(synckit::GsConnectInfo info) {
        auto fs = std::make_unique<TavexFS>();
        info.longPoll = true;
        synckit::SibTermErr error;
        EXPECT_TRUE(fs->ConnectFS(info, nullptr, &error)) << error.text;
        std::string text;
        EXPECT_TRUE(offMain([&] { return g_TavexFileList.PopulateAccount(*fs, nullptr, &error, &text); })) << text;
        std::lock_guard lock(g_TavexFileList.Lock());
        g_TavexFileList.populationInProgress = false;
        return fs;
    }
    std::unique_ptr<TavexFS> populated() { return populated(connectInfo(true)); }

    std::string kitLog() const {
        std::ifstream in(logFolder + "/" + synckit::kKitLogFileName);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<test_http::RecordedRequest> requestsTo(const std::string& path) {
        std::vector<test_http::RecordedRequest> found;
        for (auto& request : cloud.server().requests()) {
            if (request.path() == path) found.push_back(request);
        }
        return found;
    }

    std::string idOf(const std::string& path) {
        std::string id;
        g_TavexFileList.GetIdFromPath(path, &id);
        return id;
    }

    std::string logFolder;
};

}  // namespace tse::testing
