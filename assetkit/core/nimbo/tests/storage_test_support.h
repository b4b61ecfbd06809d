#pragma once
// What the client's request tests share: a provider pointed at a loopback service with a fixed token,
// running a blocking request on a worker (the HTTP loader refuses the main thread), and whole files.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "assetkit/core/nimbo/resource_provider.h"
#include "assetkit/core/nimbo/result.h"

namespace nimbo_test {

// A refresh never brings a fresh token.
class FixedResourceProvider : public assetra::nimbo::ResourceProvider {
public:
    FixedResourceProvider(std::string baseUrl, std::string token) : mBaseUrl(std::move(baseUrl)), mToken(std::move(token)) {}

    std::string GetAccessToken() const override { return mToken; }
    bool CreateAccessToken() override { return false; }
    std::string GetBaseUrl() const override { return mBaseUrl; }
    std::string GetApiKey() const override { return "key-42"; }

private:
    std::string mBaseUrl;
    std::string mToken;
};

inline assetra::nimbo::Result OnWorker(const std::function<assetra::nimbo::Result()>& request) {
    assetra::nimbo::Result result = assetra::nimbo::kResultNotFinished;
    std::thread worker([&] { result = request(); });
    worker.join();
    return result;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace nimbo_test
