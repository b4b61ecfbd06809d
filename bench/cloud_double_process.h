#pragma once
// The loopback cloud double in a child process of its own, so that what it keeps in memory is not counted
// as the benchmark's, with a main bundle in this process pointing the cloud settings at it. Fork it before
// the benchmark starts any thread. The benchmark can ask the child what it holds at a path (length and
// digest) to check a transfer's bytes without the double keeping them.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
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
        int askPipe[2];
        int answerPipe[2];
        if (pipe(portPipe) != 0 || pipe(askPipe) != 0 || pipe(answerPipe) != 0) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            close(portPipe[0]);
            close(askPipe[1]);
            close(answerPipe[0]);
            {
                test_services::CloudStorageDouble cloud(token);
                if (fill) fill(cloud);
                const int port = cloud.server().port();
                if (write(portPipe[1], &port, sizeof port) != sizeof port) _exit(1);
                // Each line asked is a path; the answer is "<size> <sha256>" or "-". The parent's end of the
                // pipe closing ends the child.
                std::string line;
                char byte;
                while (read(askPipe[0], &byte, 1) > 0) {
                    if (byte != '\n') {
                        line += byte;
                        continue;
                    }
                    const auto summary = cloud.fileSummary(line);
                    const std::string answer =
                        summary ? std::to_string(summary->size) + " " + summary->sha256 + "\n" : std::string("-\n");
                    if (write(answerPipe[1], answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
                        _exit(1);
                    line.clear();
                }
            }
            _exit(0);
        }
        close(portPipe[1]);
        close(askPipe[0]);
        close(answerPipe[1]);
        if (read(portPipe[0], &port_, sizeof port_) != sizeof port_) std::abort();
        close(portPipe[0]);
        ask_ = askPipe[1];
        answer_ = answerPipe[0];
    }
    ~CloudDoubleProcess() {
        close(ask_);
        close(answer_);
        waitpid(pid_, nullptr, 0);
    }

    int port() const { return port_; }

    // The length and SHA-256 of the file the double holds at `path`.
    std::optional<test_services::CloudStorageDouble::ContentSummary> summaryOf(const std::string& path) const {
        const std::string question = path + "\n";
        if (write(ask_, question.data(), question.size()) != static_cast<ssize_t>(question.size())) return std::nullopt;
        std::string line;
        char byte;
        while (read(answer_, &byte, 1) > 0 && byte != '\n') line += byte;
        test_services::CloudStorageDouble::ContentSummary summary;
        std::istringstream fields(line);
        if (!(fields >> summary.size >> summary.sha256)) return std::nullopt;
        return summary;
    }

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
    int ask_ = -1;
    int answer_ = -1;
    int port_ = 0;
};

}  // namespace bench
