#pragma once
// What the search sources' screen tests share: a presenter and a completion record, serving the screen's
// queue to its end, and writing a picture for a person to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "assetkit/source/core/tavex_assetra_options.h"
#include "assetkit/source/network/network_queue.h"
#include "assetkit/source/views/tavex_assetra_mui_grid_view.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/window.h"

namespace search_source_testing {

class RecordingPresenter : public TavexAssetraDataSourceControllerDelegate {
public:
    void DataSourceShouldBeDismissed(const ui::ViewControllerPtr&) override { ++dismissals; }
    int dismissals = 0;
};

struct Completion {
    AssetraResult result;
    std::optional<TavexAssetraAssetArray> assets;
};

// Serves the main loop until the queue has nothing left.
inline void SettleQueue(assetra::mui::cloud::NetworkQueue* queue) {
    if (queue) ns::RunLoop::main().runUntil([&] { return queue->GetQueue()->operationCount() == 0; });
    ns::RunLoop::main().runUntilIdle();
}

// The tile of `identifier` once the grid has laid it out. A paging answer that comes in meanwhile reloads
// the grid, whose tiles come back at the next layout; null when they never do.
inline TavexAssetraMuiGridViewTilePtr LaidOutTile(host::HeadlessHost& host, assetra::mui::cloud::NetworkQueue* queue,
                                                  const TavexAssetraMuiGridView& grid, const ns::Variant& identifier) {
    for (int pass = 0; pass < 20; ++pass) {
        if (auto tile = grid.getTileForIdentifier(identifier)) return tile;
        host.step(0.1);
        SettleQueue(queue);
    }
    return nullptr;
}

// Writes the window to DORVO_SNAPSHOT_DIR/name when that is set.
inline void WriteSnapshot(host::HeadlessHost& host, const std::shared_ptr<ui::Window>& window, const std::string& name) {
    const char* dir = std::getenv("DORVO_SNAPSHOT_DIR");
    if (!dir) return;
    auto png = host.snapshot(window)->pngData();
    ASSERT_TRUE(png);
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

}  // namespace search_source_testing
