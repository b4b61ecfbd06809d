#pragma once
// What the two kinds of layer cell share: the thumbnail's place and transform, the opacity slider's look,
// the row background and the cell's opacity and visibility commands.

#include <memory>

#include "framework/Classes/uikit/kpx_slider.h"
#include "platform/uikit/button.h"
#include "platform/uikit/table_view_cell.h"

class IOSBasicGraphicView;
class LayersPanel;
namespace artwork {
class Layer;
}

namespace layer_cell_parts {

// Empty tracks, the panel's thumb image and its insets (top -8 on the pad, -3 on the phone).
void styleOpacitySlider(KPXSlider& slider);
// The button's selected image also for selected and highlighted.
void keepSelectedImageWhenHighlighted(ui::Button& button);
// The active row is white, the others light grey.
void setRowBackground(ui::TableViewCell& cell, bool expanded);
// Shows the layer as the drawing screen does (pan, zoom, rotation), scaled to the thumbnail and upright.
void updateThumbnailTransform(IOSBasicGraphicView& thumbnail, const LayersPanel* panel);
// Puts the thumbnail into the container just above the checker view.
void showThumbnail(const std::shared_ptr<IOSBasicGraphicView>& thumbnail, const ui::ViewPtr& container,
                   const ui::ViewPtr& checker);
// Takes the thumbnail out when the container holds it.
void hideThumbnail(const std::shared_ptr<IOSBasicGraphicView>& thumbnail, const ui::ViewPtr& container);
// Hide or show, judged on whether the visibility button shows the layer as visible (selected).
void toggleVisibility(int index, bool shownAsVisible);

}  // namespace layer_cell_parts
