#pragma once
// The open page as the layers panel and its rows see it.

#include <memory>

class PageEditState;
namespace artwork {
class Layers;
class Layer;
}  // namespace artwork

namespace layers_panel {

// The edit state of the page open for editing; null when none is.
std::shared_ptr<PageEditState> editState();
// That page's drawing's layers; null without a page or a drawing.
artwork::Layers* pageLayers();
// The child index of a layer in the open page's drawing; -1 without a page, for a null layer or one that is
// not a child.
int indexOfLayer(const artwork::Layer* layer);
// The number of layers in all (photo layer included); 0 without a page.
int layerCount();
bool isPad();

}  // namespace layers_panel
