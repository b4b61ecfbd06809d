// The picker's cloud model's speed target: the layer list of a file with 2,000 layers in 50 nested
// sections is built in under 2 ms.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "assetkit/core/nimbo/asset_impl.h"
#include "assetkit/core/serialize/json_decode.h"
#include "assetkit/source/network/asset.h"

namespace {

namespace nimbo = assetra::nimbo;

// 50 sections, each inside the one before, with 40 layers in each.
std::string LayeredMetadata(int sections, int layersPerSection) {
    std::string layers;
    // Works from the innermost section outwards: section 49 is made first, and each later one
    // takes the text so far as its last child, so section 0 ends up outermost. Sections whose
    // number divides by 7 are hidden.
    for (int s = sections - 1; s >= 0; --s) {
        std::string section = "{\"index\": " + std::to_string(layersPerSection) + ", \"name\": \"Group " +
                              std::to_string(s) + "\", \"type\": \"layerSection\", \"visible\": " +
                              (s % 7 ? "true" : "false") + ", \"layers\": [";
        for (int l = 0; l < layersPerSection; ++l)
            section += "{\"index\": " + std::to_string(l) + ", \"name\": \"Layer " + std::to_string(s) + "." +
                       std::to_string(l) + "\", \"type\": \"layer\", \"visible\": true, \"editable\": " +
                       (l % 3 ? "true" : "false") + "}, ";
        // Each layer above ends in a comma, so one more entry must follow. That is the nested
        // section, or in the innermost one an extra nameless layer: with 50 sections of 40, the
        // text holds 2,001 layers and 50 sections.
        section += layers.empty() ? std::string("{\"index\": 0, \"type\": \"layer\"}") : layers;
        layers = section + "]}";
    }
    return "{\"name\": \"poster.psd\", \"type\": \"image/vnd.adobe.photoshop\", \"layer\": {\"layerstree\": [" +
           layers + "]}}";
}

void BM_LayerListOf2000LayersIn50Sections(benchmark::State& state) {
    assetra::serialize::JsonValue value;
    assetra::serialize::JsonParseError error;
    std::istringstream stream(LayeredMetadata(50, 40));
    // Decoding happens once, ahead of the loop, and stays out of the measured time.
    if (!assetra::serialize::JsonDecode(value, stream, error, 0, 0)) {
        state.SkipWithError("the metadata does not decode");
        return;
    }
    auto record = nimbo::AssetImpl::Create("files/poster.psd", nimbo::Item::kMetadataFromService, value.GetMap());
    auto asset = assetra::mui::cloud::CastToAsset(assetra::mui::cloud::Item::Create(record));
    std::size_t layers = 0;
    for (auto _ : state) {
        // The reset sits inside the timed loop, so its cost counts together with that of reading
        // the list.
        asset->UpdateMetadata();  // back to unread
        layers = asset->GetLayerInfoList().size();
        benchmark::DoNotOptimize(layers);
    }
    // The length of the list from the last iteration, shown so that a run over a shorter list than
    // intended can be noticed.
    state.counters["layers"] = static_cast<double>(layers);
}
BENCHMARK(BM_LayerListOf2000LayersIn50Sections)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
