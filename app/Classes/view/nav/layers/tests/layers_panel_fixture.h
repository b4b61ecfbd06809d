#pragma once
// The stage of the layers panel tests: the toolbar tests' page (the photo layer and two drawing layers, the
// top one active) and window, and a panel made from its interface file, anchored in the window, filled and
// shown.

#include <memory>
#include <vector>

#include "app/Classes/view/nav/layers/draw_layer_view.h"
#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/layers/layers_panel_row_data.h"
#include "app/Classes/view/nav/layers/layers_panel_table_header.h"
#include "app/Classes/view/nav/layers/layers_panel_table_view.h"
#include "app/Classes/view/nav/layers/photo_layer_view.h"
#include "app/Classes/view/nav/tests/toolbar_fixture.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/paths.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/drawing_files.h"

class LayersPanelTest : public ToolbarTest {
protected:
    void TearDown() override {
        panel.reset();
        ToolbarTest::TearDown();
    }

    void showPanel(bool pad = true) {
        setLayout(pad, true);
        panel = LayersPanel::createPanel();
        ASSERT_TRUE(panel);
        ground->addSubview(panel);
        panel->setMaximumHeight(pad ? 680 : 400);
        panel->setAnchorPoint({100, 720});
        panel->setThumbnailExtent(768);
        panel->reloadAllLayers();
        panel->setPanelDisplayedAnimated(true, false);
        settle();
    }

    // The next turns of the run loop and the animations they start.
    void settle() {
        host.runUntilIdle();
        host.step(0.5);
    }

    // The layer of each row, top row first.
    std::vector<artwork::Layer*> rowLayers() const {
        std::vector<artwork::Layer*> out;
        for (const auto& row : panel->panelRows()) out.push_back(row->layer());
        return out;
    }
    // The page's layers in the rows' order: top first, the photo layer last.
    std::vector<artwork::Layer*> pageOrder() {
        std::vector<artwork::Layer*> out;
        const int n = static_cast<int>(drawing().layers().numChildren());
        for (int i = n - 1; i >= 0; --i) out.push_back(&layer(i));
        return out;
    }
    int expandedRow() const {
        const auto& rows = panel->panelRows();
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r]->expanded()) return static_cast<int>(r);
        return -1;
    }

    std::shared_ptr<LayersPanelTableView> table() const { return panel->tableView(); }
    template <class Cell = LayersPanelCell>
    std::shared_ptr<Cell> cellAt(int row) const {
        return std::dynamic_pointer_cast<Cell>(table()->cellForRowAtIndexPath(ui::IndexPath::forRowInSection(row, 0)));
    }
    LayersPanelTableHeader& header() const { return *panel->tableHeader(); }

    // A small picture in the photo layer.
    void putPhoto() {
        const std::string folder = ns::paths::temporaryDirectory() + "/photo";
        ns::FileManager::defaultManager()->createDirectoryAtPath(folder, true, {});
        const std::string photo = graphics::testing::writePng(folder + "/photo.png", 4, 4);
        layer(0).setLayerImage(shapes::Image::createFromFile(photo), geom::Affinity<float>::identity());
    }

    std::shared_ptr<LayersPanel> panel;
};
