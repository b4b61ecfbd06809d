// Sorts a listing of 5,000 items (one in ten a collection) by name, file type, size and creation date, each
// in ascending order; the target is under 30 ms per sort.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/nimbo/item_impl.h"
#include "assetkit/source/skyvault/cloud_browser_sort.h"

namespace {

// JSON numbers are stored from doubles here, which hold whole numbers exactly up to 2^53, far
// above the sizes drawn below.
assetra::nimbo::Metadata Entry(const std::string& name, const std::string& type, std::uint64_t size,
                               const std::string& created) {
    assetra::nimbo::Metadata m;
    m["name"] = assetra::serialize::JsonValue(name);
    m["type"] = assetra::serialize::JsonValue(type);
    m["size"] = assetra::serialize::JsonValue(static_cast<double>(size));
    m["created"] = assetra::serialize::JsonValue(created);
    return m;
}

std::vector<TavexAssetraSVBItemIdentifierPtr> Listing() {
    // The fixed seed repeats the same draws on each run, so timings of one build compare like with
    // like.
    std::mt19937 random(11);
    const char* types[] = {"image/png", "image/jpeg", "application/pdf", "application/x-custom", "text/html"};
    std::vector<TavexAssetraSVBItemIdentifierPtr> items;
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "Item " + std::to_string(random() % 100000);
        // Months run from 01 to 09 and days from 10 to 19, so remainders of 3 and 5 give
        // 2014-04-15T12:00:00Z. With 90 possible dates for 4,500 assets, the date sort meets many
        // equal keys.
        const std::string created = "2014-0" + std::to_string(1 + random() % 9) + "-1" + std::to_string(random() % 10) +
                                    "T12:00:00Z";
        std::shared_ptr<assetra::nimbo::Item> record;
        // Indexes 0, 10 and so on up to 4990 become the 500 collections, which all carry size 0
        // and an empty date.
        if (i % 10 == 0)
            record = assetra::nimbo::CollectionImpl::Create("files/" + std::to_string(i),
                                                            assetra::nimbo::Item::kMetadataFromService,
                                                            Entry(name, "application/vnd.tavex.driftcell.collection", 0, ""));
        else
            record = assetra::nimbo::AssetImpl::Create("files/" + std::to_string(i),
                                                       assetra::nimbo::Item::kMetadataFromService,
                                                       Entry(name, types[random() % 5], random() % 10'000'000, created));
        items.push_back(std::make_shared<TavexAssetraSVBItemIdentifier>(assetra::mui::cloud::Item::Create(record)));
    }
    return items;
}

void BM_SortListing(benchmark::State& state) {
    const auto listing = Listing();
    assetra::mui::Localization localization;
    const ColumnSort sort{static_cast<std::uint32_t>(state.range(0)), ColumnSort::kAscending};
    for (auto _ : state) {
        state.PauseTiming();
        // The sort reorders the vector in place, so each round needs a fresh unsorted copy, made
        // while the clock is stopped. Only the pointers are copied; the rounds share the items.
        auto items = listing;
        state.ResumeTiming();
        assetra::mui::SortItemIdentifiers(localization, items, sort);
        benchmark::DoNotOptimize(items.data());
    }
}
// One run for each column number from 0 to 3.
BENCHMARK(BM_SortListing)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
