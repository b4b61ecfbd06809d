// The picker's cloud data connection's speed targets: a cached listing of 1,000 items answered (its handler
// called) in under 1 ms, and a memory warning over 10,000 cached thumbnails in under 5 ms. The listings
// come once from the loopback cloud-storage double.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "assetkit/core/nimbo/item_impl.h"
#include "assetkit/source/network/cloud_data_connection.h"
#include "assetkit/source/network/kit_session.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/image.h"
#include "testing/services/cloud_storage/asset_storage_double.h"

namespace {

using namespace assetra::mui::cloud;
using test_services::AssetStorageDouble;

class TokenSource : public TavexAssetraAccountTokenProvider {
public:
    explicit TokenSource(std::string url) : mUrl(std::move(url)) {}
    std::optional<std::string> getToken() override { return std::string("test-token"); }
    // Starts no refresh and drops the handler, so the fixed token above is the only one a request
    // can get.
    bool RefreshAsyncCompletionHandler(bool, std::function<void(bool)>) override { return false; }
    std::string baseURL() override { return mUrl; }
    std::string apiKey() override { return "key-42"; }

private:
    std::string mUrl;
};

class Session : public assetra::mui::ISession {
public:
    explicit Session(std::shared_ptr<TavexAssetraAccountTokenProvider> source) : mSource(std::move(source)) {}
    std::shared_ptr<TavexAssetraAccountTokenProvider> GetQISInterface() const override { return mSource; }

private:
    std::shared_ptr<TavexAssetraAccountTokenProvider> mSource;
};

class Receiver : public CloudDataNotifications {
public:
    void HandleCollectionGetMembers(unsigned long, ResultType, std::shared_ptr<Collection>&,
                                    std::vector<std::shared_ptr<Item>>& members) override {
        ++answers;
        // Keeps the address of the caller's vector, not a copy, so the list is usable only while
        // its owner keeps that vector alive and in place.
        list = &members;
    }
    int answers = 0;
    std::vector<std::shared_ptr<Item>>* list = nullptr;
};

// A connection whose cache holds the listing of a folder of `count` files.
struct Listed {
    explicit Listed(int count) {
        for (int i = 0; i < count; ++i) storage.putAsset("Many/file" + std::to_string(i) + ".png", "image/png");
        // The connection's constructor is given no address, so the session holding the double's
        // URL goes into the slot before the connection is made.
        assetra::mui::SessionSlot::setInstance(std::make_shared<Session>(std::make_shared<TokenSource>(storage.url())));
        connection = std::make_unique<CloudDataConnection>(receiver);
        auto record = assetra::nimbo::CollectionImpl::Create(AssetStorageDouble::identifierOf("Many"),
                                                             assetra::nimbo::Item::kMetadataLocal, {});
        folder = Collection::Create(record);
        connection->RequestCollectionGetMembers(folder);
        // The first answer has to come from the double, so the main run loop turns until it
        // arrives. Later requests for this folder can be answered from the cache.
        ns::RunLoop::main().runUntil([&] { return receiver.answers == 1; });
    }
    // The connection goes first, while the receiver, the double and the session still exist.
    // Clearing the slot then leaves no session naming a double that is about to stop.
    ~Listed() {
        connection.reset();
        assetra::mui::SessionSlot::setInstance(nullptr);
    }

    AssetStorageDouble storage;
    Receiver receiver;
    std::unique_ptr<CloudDataConnection> connection;
    std::shared_ptr<Collection> folder;
};

void BM_CachedListingOf1000Items(benchmark::State& state) {
    Listed listed(1000);
    // The pointer stays null if no answer came, so it is tested before the size.
    if (!listed.receiver.list || listed.receiver.list->size() != 1000) {
        state.SkipWithError("the listing did not arrive");
        return;
    }
    // The run loop is not turned here, so the time covers just what the request does before it
    // returns.
    for (auto _ : state) {
        listed.connection->RequestCollectionGetMembers(listed.folder);
        benchmark::DoNotOptimize(listed.receiver.answers);
    }
}
BENCHMARK(BM_CachedListingOf1000Items)->Unit(benchmark::kMicrosecond);

void BM_MemoryWarningOver10000Thumbnails(benchmark::State& state) {
    Listed listed(10000);
    if (!listed.receiver.list || listed.receiver.list->size() != 10000) {
        state.SkipWithError("the listing did not arrive");
        return;
    }
    const std::uint32_t pixel = 0xff336699u;
    // The same single-pixel image is handed to all 10,000 items, so preparing a round creates no
    // further images here.
    auto image = std::make_shared<ui::Image>(cg::Image::fromPixels(&pixel, 1, 1, 4, cg::PixelFormat::XRGB));
    Rendition thumbnail;
    thumbnail.ChangeClassKind(Rendition::kThumbnail);
    thumbnail.ChangeMimeType("image/png");
    thumbnail.ChangeImage(image);
    for (auto _ : state) {
        // Each warning should find a thumbnail on every item, so they are put back before each
        // round with the clock stopped. Otherwise later rounds could time a warning with nothing
        // left to drop.
        state.PauseTiming();
        for (const auto& item : *listed.receiver.list) item->ChangeThumbnail(thumbnail);
        state.ResumeTiming();
        listed.connection->HandleMemoryWarning();
    }
}
BENCHMARK(BM_MemoryWarningOver10000Thumbnails)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Downloads and caches land in a home of the benchmark's own.
    const auto home = std::filesystem::temp_directory_path() / "dorvo-cloud-data-bench";
    // The last argument of 0 in the next call keeps a DORVO_HOME the caller has already set; this
    // folder is then made and removed without serving as the home.
    std::filesystem::create_directories(home);
    ::setenv("DORVO_HOME", home.c_str(), 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}
