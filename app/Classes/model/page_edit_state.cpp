/*
 * Keeps the active and the previous drawing layer in two forms, a handle to the layer and its
 * index in the drawing, and derives one from the other as drawings come and go. With a drawing in
 * place the index getters refresh the stored index from the handle. Between willChangeArtwork and
 * didChangeArtwork they leave it alone, and afterwards the stored indices pick the layers of the
 * new drawing. Observable values change inside changeValueForKey, and saved copies of the view
 * transform and the active index show whether anything is unsaved.
 */
#include "app/Classes/model/page_edit_state.h"

#include "app/Classes/model/page_contents.h"
#include "framework/Classes/iosplus/kpx_geometry_functions.h"
#include "platform/foundation/value.h"

namespace {

ns::Variant addressOf(const void* pointer) {
    if (!pointer) return ns::Variant();
    return ns::Variant(static_cast<long long>(reinterpret_cast<std::uintptr_t>(pointer)));
}

artwork::Layer* layerAt(artwork::Layers& layers, int index) {
    // The cast gives null for a child that is not a layer, and the callers then store an empty
    // handle. The index must already be within the list.
    return dynamic_cast<artwork::Layer*>(&layers.childAt(index));
}

// The layer's position in the drawing, -1 when there is no layer or it is not in the drawing.
std::int32_t indexOfLayer(artwork::Artwork& artwork, const artwork::Layer* layer) {
    return layer ? artwork.layers().indexOfChild(*layer) : -1;
}

}  // namespace

// The page owns this state, so the pointer back is weak; a strong one would keep both alive for
// good. The property lambdas read the fields when they run and hold no values of their own.
PageEditState::PageEditState(std::weak_ptr<IPageInstance> page) : page_(std::move(page)) {
    declareProperty("page", [this] { return ns::Variant(page_.lock()); });
    declareProperty("activeLayer", [this] { return addressOf(activeLayer()); });
    declareProperty("previousDrawLayer", [this] { return addressOf(previousDrawLayer()); });
    declareProperty("editInProgress", [this] { return ns::Variant(editInProgress()); });
    declareProperty("isStroking", [this] { return ns::Variant(isStroking_); });
    declareProperty("viewBeingTransformed", [this] { return ns::Variant(viewBeingTransformed_); });
    declareProperty("viewTransform", [this] {
        const auto& t = viewTransform_;
        return ns::Variant(ns::Array{ns::Value(t.a), ns::Value(t.b), ns::Value(t.c), ns::Value(t.d),
                                     ns::Value(t.tx), ns::Value(t.ty)});
    });
    declareProperty("undoCount", [this] { return ns::Variant(static_cast<long long>(undoCount_)); });
    declareProperty("redoCount", [this] { return ns::Variant(static_cast<long long>(redoCount_)); });
}

std::shared_ptr<PageEditState> PageEditState::make(std::weak_ptr<IPageInstance> page) {
    return std::make_shared<PageEditState>(std::move(page));
}

artwork::Artwork* PageEditState::artwork() const {
    auto page = page_.lock();
    if (!page) return nullptr;
    // The drawing is borrowed from the contents, which may replace it, so callers fetch it anew
    // for each use and do not store the pointer.
    auto contents = page->contents();
    return contents ? contents->artwork() : nullptr;
}

artwork::Artwork* PageEditState::settledArtwork() const { return artworkChanging_ ? nullptr : artwork(); }

void PageEditState::willChangeArtwork() { artworkChanging_ = true; }

void PageEditState::didChangeArtwork() {
    // Cleared first, so that index getters called while the layers are being resolved work on the
    // new drawing again.
    artworkChanging_ = false;
    updateLayersFromIndices();
}

void PageEditState::setViewTransform(const cg::AffineTransform& transform) {
    if (transform == viewTransform_) return;
    changeValueForKey("viewTransform", [&] { viewTransform_ = transform; });
}

void PageEditState::setViewBeingTransformed(bool value) {
    changeValueForKey("viewBeingTransformed", [&] { viewBeingTransformed_ = value; });
}

void PageEditState::setIsStroking(bool value) {
    changeValueForKey("isStroking", [&] { isStroking_ = value; });
}

void PageEditState::setEditMode(std::int32_t mode) {
    // The test is on the mode, not on the flag: going from kEditModeEditing to
    // kEditModeMergePending announces "editInProgress" although it stays true.
    if (mode == editMode_) return;
    changeValueForKey("editInProgress", [&] { editMode_ = mode; });
}

void PageEditState::setUndoCount(std::int32_t count) {
    changeValueForKey("undoCount", [&] { undoCount_ = count; });
}

void PageEditState::setRedoCount(std::int32_t count) {
    changeValueForKey("redoCount", [&] { redoCount_ = count; });
}

namespace {

void holdMergeSource(std::shared_ptr<graphics::Graphic>& slot, artwork::Layer* layer) {
    if (!layer) {
        slot.reset();
    } else if (slot.get() != layer) {
        // Shares ownership, so the layer outlives its removal from the drawing. The layer must
        // already be owned by a shared_ptr.
        slot = layer->shared_from_this();
    }
}

}  // namespace

artwork::Layer* PageEditState::mergeSourceLayer1() const {
    return dynamic_cast<artwork::Layer*>(mergeSourceLayer1_.get());
}

void PageEditState::setMergeSourceLayer1(artwork::Layer* layer) { holdMergeSource(mergeSourceLayer1_, layer); }

artwork::Layer* PageEditState::mergeSourceLayer2() const {
    return dynamic_cast<artwork::Layer*>(mergeSourceLayer2_.get());
}

void PageEditState::setMergeSourceLayer2(artwork::Layer* layer) { holdMergeSource(mergeSourceLayer2_, layer); }

void PageEditState::setActiveLayer(artwork::Layer* layer) {
    if (layer == activeLayer()) return;
    changeValueForKey("activeLayer", [&] { activeLayer_ = graphics::Handle<artwork::Layer>(layer); });
    // Each layer has its own undo history, so the counts of the former layer no longer apply.
    updateUndoRedoCounts();
}

void PageEditState::setPreviousDrawLayer(artwork::Layer* layer) {
    if (layer == previousDrawLayer()) return;
    changeValueForKey("previousDrawLayer", [&] { previousDrawLayer_ = graphics::Handle<artwork::Layer>(layer); });
}

std::int32_t PageEditState::activeLayerIndex() const {
    // If the active layer is the third child, 2 is stored and returned; while the drawing is being
    // replaced, that 2 is returned without asking the old handle.
    if (auto* drawing = settledArtwork()) activeLayerIndex_ = indexOfLayer(*drawing, activeLayer());
    return activeLayerIndex_;
}

std::int32_t PageEditState::previousDrawLayerIndex() const {
    if (auto* drawing = settledArtwork()) previousDrawLayerIndex_ = indexOfLayer(*drawing, previousDrawLayer());
    return previousDrawLayerIndex_;
}

artwork::Layer* PageEditState::imageLayer() const {
    auto* drawing = artwork();
    return drawing ? drawing->layers().image() : nullptr;
}

void PageEditState::makeLayerActive(artwork::Layer* layer) {
    if (layer == activeLayer()) return;
    setActiveLayer(layer);
    // Must follow setActiveLayer, because isPhotoLayerActive() looks at the layer active now.
    // Choosing the photo layer thus leaves the previous drawing layer as it was.
    if (!isPhotoLayerActive()) setPreviousDrawLayer(layer);
}

void PageEditState::setIndexOfActiveLayerPreviousDrawLayer(std::int32_t activeIndex, std::int32_t previousIndex) {
    // Stored even without a drawing, which is the case when a page is read before its drawing is
    // opened; didChangeArtwork resolves them later.
    activeLayerIndex_ = activeIndex;
    previousDrawLayerIndex_ = previousIndex;
    updateLayersFromIndices();
}

void PageEditState::updateLayersFromIndices() {
    auto* drawing = artwork();
    if (!drawing) return;
    // The stored indices as they are: the layers behind the handles may belong to a drawing that is gone.
    artwork::Layers& layers = drawing->layers();
    const auto n = static_cast<std::int32_t>(layers.numChildren());
    // Copied before setActiveLayer announces its change: an observer calling
    // previousDrawLayerIndex() at that point would refresh the stored index from the old handle,
    // and the second lookup below would miss its layer.
    const std::int32_t active = activeLayerIndex_;
    const std::int32_t previous = previousDrawLayerIndex_;
    // With three children, active index 1 gives child 1, while -1 and 3 both give the last layer.
    // For the previous layer 0 is out of range too, since child 0 is the photo layer.
    setActiveLayer(active >= 0 && active < n ? layerAt(layers, active) : layers.lastLayer());
    setPreviousDrawLayer(previous >= 1 && previous < n ? layerAt(layers, previous) : layers.lastLayer());
}

bool PageEditState::hasUnsavedChanges() const {
    // The index is compared, not the layer, so moving the active layer within the list counts as a
    // change as well.
    return !(viewTransform_ == savedViewTransform_) || savedActiveLayer_ != activeLayerIndex();
}

void PageEditState::clearHasUnsavedChanges() { setSavedState(viewTransform_, activeLayerIndex()); }

void PageEditState::setSavedState(const cg::AffineTransform& viewTransform, std::int32_t activeLayerIndex) {
    savedViewTransform_ = viewTransform;
    savedActiveLayer_ = activeLayerIndex;
}

bool PageEditState::hasViewOrientationChanged() const {
    // Only the orientations are compared; two different transforms of the same orientation give
    // false here, though hasUnsavedChanges() reports them.
    return kpx::CGAffineTransformGetOrientation(savedViewTransform_) !=
           kpx::CGAffineTransformGetOrientation(viewTransform_);
}
