#pragma once
// The loopback cloud double in a child process of its own, so that what it keeps in memory is not counted
// as the benchmark's, with a main bundle in this process pointing the cloud settings at it. Fork it before
// the benchmark starts any thread.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/bundle.h"
#include "platform/foundation/property_list.h"
#include "testing/services/cloud_storage/cloud_storage_double.h"

namespace bench {

class CloudDoubleProcess {
public:
    // `fill` runs in the child on the fresh double before it answers anything.
    CloudDoubleProcess(const std::string& token, const std::function<void(test_services::CloudStorageDouble&)>& fill) {
        int portPipe[2];
        int lifePipe[2];
        if (pipe(portPipe) != 0 || pipe(lifePipe) != 0) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            close(portPipe[0]);
            close(lifePipe[1]);
            {
                test_services::CloudStorageDouble cloud(token);
                if (fill) fill(cloud);
                const int port = cloud.server().port();
                if (write(portPipe[1], &port, sizeof port) != sizeof port) _exit(1);
                char byte;
                while (read(lifePipe[0], &byte, 1) > 0) {
                }
            }
            _exit(0);
        }
        close(portPipe[1]);
        close(lifePipe[0]);
        if (read(portPipe[0], &port_, sizeof port_) != sizeof port_) std::abort();
        close(portPipe[0]);
        keepAlive_ = lifePipe[1];
    }
    ~CloudDoubleProcess() {
        close(keepAlive_);
        waitpid(pid_, nullptr, 0);
    }

    int port() const { return port_; }

    // A main bundle under `folder` whose cloud and identity settings name the double.
    void pointBundleAt(const std::string& folder) const {
        std::filesystem::create_directories(folder);
        const std::string url = "http://127.0.0.1:" + std::to_string(port_);
        ns::Dictionary info{{"DorvoCloudStorageAPIURLs", ns::Dictionary{{"production", url}}},
                            {"DorvoIdentityServiceURLs", ns::Dictionary{{"production", url + "/qis"}}}};
        auto data = ns::dataFromPropertyList(ns::Value(info), ns::PropertyListFormat::Xml);
        std::ofstream(folder + "/Info.plist", std::ios::binary)
            .write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
        ns::Bundle::setMain(std::make_shared<ns::Bundle>(folder));
    }

private:
    pid_t pid_ = -1;
    int keepAlive_ = -1;
    int port_ = 0;
};

}  // namespace bench
