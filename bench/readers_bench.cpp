// Reading a page.xml whose text holds tens of thousands of entity references, and binary property lists
// holding long arrays: both must take time in proportion to their size.

#include <benchmark/benchmark.h>

#include <string>

#include "framework/Classes/model/kpx_xml_document_parser.h"
#include "platform/foundation/property_list.h"

namespace {

// Measures how two readers scale with the size of their input. Each benchmark builds its input in
// memory before the loop, reads it repeatedly and reports throughput, which stays about level
// across the sizes if the time is linear.
std::string EntityHeavyPage(int references) {
    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<page><palette>";
    // Numeric and named references alternate, both five bytes long, so 10,000 of them make 50,000
    // bytes of text.
    for (int i = 0; i < references; ++i) document += (i % 2 ? "&amp;" : "&#60;");
    document += "</palette></page>";
    return document;
}

void BM_ParseEntityHeavyXml(benchmark::State& state) {
    const std::string document = EntityHeavyPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        KPXXMLElementPtr root = KPXXMLDocumentParser::parseInput(std::string_view(document));
        if (!root) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
// Each size is four times the last: linear time grows about fourfold, quadratic time sixteenfold.
BENCHMARK(BM_ParseEntityHeavyXml)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);

void BM_ReadBinaryPropertyListArray(benchmark::State& state) {
    ns::Array items;
    // The strings all differ, so the writer cannot store one object for several entries.
    for (std::int64_t i = 0; i < state.range(0); ++i) items.push_back(ns::Value(std::to_string(i)));
    const auto data = ns::dataFromPropertyList(ns::Value(items), ns::PropertyListFormat::Binary);
    if (!data) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        auto value = ns::propertyListFromData(*data);
        if (!value) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadBinaryPropertyListArray)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
