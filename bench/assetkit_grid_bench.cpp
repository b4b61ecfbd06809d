// Scrolls a grid of 5,000 thumbnail tiles in a 1024 × 768 window (six columns of 140-point tiles, as a pad's
// picker shows them) from top to bottom and back in 20-point steps. Each step moves the content offset and
// runs one layout pass: tiles that left the view are pooled, the cells that came into view get a tile from
// the data source, which takes it from the pool. The counters give the 99th percentile and the median of
// one pass in milliseconds.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "assetkit/source/views/tavex_assetra_browser_tile.h"
#include "assetkit/source/views/tavex_assetra_mui_grid_view.h"
#include "bench/latency.h"
#include "platform/graphics/context.h"
#include "platform/host/headless_host.h"

namespace {

constexpr int kTiles = 5000;

class ThumbnailSource : public TavexAssetraMuiGridViewDelegate {
public:
    inline static const std::string kIdentifier = "BenchTile";
    ui::ImagePtr picture;

    int getNumberOfTiles(TavexAssetraMuiGridView&) override { return kTiles; }
    TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) override {
        if (cell >= kTiles) return nullptr;
        auto tile = std::static_pointer_cast<TavexAssetraBrowserTile>(grid.dequeueReusableTileWithIdentifier(kIdentifier));
        if (!tile) tile = TavexAssetraBrowserTile::initWithThumbnailSize({140, 140});
        tile->setIdentifier(ns::Variant(static_cast<std::int64_t>(cell)));
        tile->setThumbnailImage(picture);
        tile->setLabelText("Picture " + std::to_string(cell));
        return tile;
    }
    bool isTileSelectable(TavexAssetraMuiGridViewTile&) override { return true; }
    void handleNonSelectableTileTap(TavexAssetraMuiGridViewTile&) override {}
    void singleTapOnTileAction(int) override {}
    void tapHoldReleaseOnTileAction() override {}
    void selectionClearedAction() override {}
};

void BM_GridScrollLayoutPass(benchmark::State& state) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 1024, 768});
    auto grid = TavexAssetraMuiGridView::make({0, 0, 1024, 768});
    window->addSubview(grid);
    auto source = std::make_shared<ThumbnailSource>();
    auto pixels = cg::BitmapContext::create(160, 120, cg::PixelFormat::RGBAPremultiplied);
    source->picture = std::make_shared<ui::Image>(pixels->makeImage());
    grid->setDataSource(source);
    TavexAssetraMuiGridViewMetrics m;
    m.variableRows = true;
    m.gridColumns = 6;
    m.SetHorizontalBorder(22);
    m.SetVerticalBorder(20);
    m.tileWidth = m.tileHeight = 140;
    m.columnWidth = 165;
    m.rowHeight = 190;
    grid->setGridMetrics(m);
    grid->layoutIfNeeded();
    const double bottom = grid->contentSize().height - 768;

    std::vector<double> passes;
    for (auto _ : state) {
        for (int direction : {1, -1}) {
            for (double y = 0; y <= bottom; y += 20) {
                const double offset = direction > 0 ? y : bottom - y;
                const auto t0 = bench::LatencyClock::now();
                grid->setContentOffset({0, offset});
                grid->layoutIfNeeded();
                passes.push_back(bench::msSince(t0));
            }
        }
    }
    state.counters["p99_ms"] = bench::percentile(passes, 0.99);
    state.counters["p50_ms"] = bench::percentile(passes, 0.5);
    state.counters["passes"] = static_cast<double>(passes.size());
}
BENCHMARK(BM_GridScrollLayoutPass)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
