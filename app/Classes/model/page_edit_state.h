#pragma once
// The editing state of the one open page: the active layer and the drawing layer that was active
// before the photo layer was chosen, the layers held aside by a merge awaiting confirmation, the view
// transform, the edit mode, the flags the drawing screen sets while stroking or transforming the view,
// and the undo groups over the drawing's per-layer journals with the counts the toolbar shows.
// Main thread only.
//
// Observable keys: "page", "activeLayer" and "previousDrawLayer" (the layer's address as an integer,
// nil when none; layers are no platform objects), "editInProgress", "isStroking",
// "viewBeingTransformed", "viewTransform" (an array a, b, c, d, tx, ty), "undoCount" and "redoCount".

#include <cstdint>
#include <functional>
#include <memory>

#include "app/Classes/model/i_page_instance.h"
#include "app/Classes/model/page_contents_observer.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/graphics/affine_transform.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/graphics/handle.h"

class PageEditState : public ns::Object, public PageContentsObserver {
public:
    // The edit modes.
    enum : std::int32_t {
        kEditModeNone = 0,
        // An undoable edit of one layer is open.
        kEditModeEditing = 1,
        // A merge of two layers awaits confirmation; its sources are held.
        kEditModeMergePending = 2,
    };
    // Undo steps kept per layer.
    static constexpr int kMaximumUndoSteps = 50;

    explicit PageEditState(std::weak_ptr<IPageInstance> page);
    static std::shared_ptr<PageEditState> make(std::weak_ptr<IPageInstance> page);

    std::shared_ptr<IPageInstance> page() const { return page_.lock(); }

    // --- View -----------------------------------------------------------------------------------
    const cg::AffineTransform& viewTransform() const { return viewTransform_; }
    // Stores and announces only a transform that differs from the current one.
    void setViewTransform(const cg::AffineTransform& transform);
    bool viewBeingTransformed() const { return viewBeingTransformed_; }
    void setViewBeingTransformed(bool value);
    bool isStroking() const { return isStroking_; }
    void setIsStroking(bool value);

    // --- Edit mode ------------------------------------------------------------------------------
    std::int32_t editMode() const { return editMode_; }
    // Announces "editInProgress" when the mode changes; the same mode again does nothing.
    void setEditMode(std::int32_t mode);
    bool editInProgress() const { return editMode_ != kEditModeNone; }
    std::int32_t undoCount() const { return undoCount_; }
    void setUndoCount(std::int32_t count);
    std::int32_t redoCount() const { return redoCount_; }
    void setRedoCount(std::int32_t count);

    // The layers taken out of the drawing by a pending merge, kept alive so the merge can be rolled
    // back. Null empties a slot.
    artwork::Layer* mergeSourceLayer1() const;
    void setMergeSourceLayer1(artwork::Layer* layer);
    artwork::Layer* mergeSourceLayer2() const;
    void setMergeSourceLayer2(artwork::Layer* layer);

    // --- Layers ---------------------------------------------------------------------------------
    artwork::Layer* activeLayer() const { return activeLayer_.get(); }
    // Changes the layer (not the stored index) and recounts undo and redo.
    void setActiveLayer(artwork::Layer* layer);
    artwork::Layer* previousDrawLayer() const { return previousDrawLayer_.get(); }
    void setPreviousDrawLayer(artwork::Layer* layer);
    // With a drawing installed, the stored index is first brought up to date from the layer (-1 when
    // there is none); without one, the stored index as it is.
    std::int32_t activeLayerIndex() const;
    std::int32_t previousDrawLayerIndex() const;
    // The photo layer (the drawing's bottom layer); null without a drawing.
    artwork::Layer* imageLayer() const;
    bool isPhotoLayerActive() const { return activeLayer() == imageLayer(); }
    bool isDrawingLayerActive() const { return !isPhotoLayerActive(); }
    // Activates the layer; a drawing layer also becomes the previous drawing layer.
    void makeLayerActive(artwork::Layer* layer);
    // Stores both indices and resolves them in the drawing, if there is one.
    void setIndexOfActiveLayerPreviousDrawLayer(std::int32_t activeIndex, std::int32_t previousIndex);
    // Out-of-range indices give the topmost layer; the photo layer is never the previous drawing layer.
    void updateLayersFromIndices();

    // --- Edits and undo (page_edit_state_undo.cpp) ----------------------------------------------
    // An undoable edit of one layer; a second begin while one is open is ignored.
    ns::ErrorPtr beginEditingCanUndo(artwork::Layer* layer, bool canUndo);
    // Rolls back what the open edit changed and starts it afresh.
    ns::ErrorPtr revertEditing();
    ns::ErrorPtr endEditing();
    ns::ErrorPtr abortEditing();
    // On the active layer only.
    ns::ErrorPtr undoChanges();
    ns::ErrorPtr redoChanges();
    // The layer commands bracket their changes of the layer list with these.
    ns::ErrorPtr beginLayersEdits() { return nullptr; }
    ns::ErrorPtr endLayersEdits();

    ns::ErrorPtr beginUndoGroupCanUndo(artwork::Partition& partition, bool canUndo);
    ns::ErrorPtr revertUndoGroup(artwork::Partition& partition);
    ns::ErrorPtr endUndoGroup(artwork::Partition& partition);
    ns::ErrorPtr abortUndoGroup(artwork::Partition& partition);

    // The active layer's steps while it is visible, else 0 and 0.
    void updateUndoRedoCounts();
    // On a memory warning: the active layer keeps the newer half of its undo steps (at least one),
    // every other layer forgets its history.
    void freeUpMemory();

    // --- Saved state ----------------------------------------------------------------------------
    // The view transform or the active layer index differs from what was last saved or read.
    bool hasUnsavedChanges() const;
    void clearHasUnsavedChanges();
    // What a save wrote, which may be older than what the page shows now.
    void setSavedState(const cg::AffineTransform& viewTransform, std::int32_t activeLayerIndex);
    // The view turned by a quarter (or more) since it was last saved or read.
    bool hasViewOrientationChanged() const;

    // PageContentsObserver: a new drawing re-resolves the layers from the stored indices.
    void willChangeArtwork() override;
    void didChangeArtwork() override;

private:
    artwork::Artwork* artwork() const;
    // Ends the open edit with `closeGroup` (end or abort), then recounts.
    ns::ErrorPtr closeEditing(ns::ErrorPtr (PageEditState::*closeGroup)(artwork::Partition&));
    // Journal work on the active layer, then a recount; nothing without an active layer.
    ns::ErrorPtr onActiveJournal(const std::function<void(artwork::Journal&)>& work);
    // The drawing whose layers the stored indices may be refreshed from; none while the drawing is
    // being replaced, when the handles still name layers of the old one.
    artwork::Artwork* settledArtwork() const;

    // Zeros, so that a fresh state counts as unsaved until its page clears it.
    cg::AffineTransform savedViewTransform_{0, 0, 0, 0, 0, 0};
    std::int32_t savedActiveLayer_ = 0;
    mutable std::int32_t activeLayerIndex_ = -1;
    graphics::Handle<artwork::Layer> activeLayer_;
    mutable std::int32_t previousDrawLayerIndex_ = -1;
    graphics::Handle<artwork::Layer> previousDrawLayer_;
    // Weak, so that a layer deleted while its edit is open cannot be reached afterwards.
    graphics::Handle<artwork::Layer> editingLayer_;
    std::shared_ptr<graphics::Graphic> mergeSourceLayer1_;
    std::shared_ptr<graphics::Graphic> mergeSourceLayer2_;
    bool viewBeingTransformed_ = false;
    bool isStroking_ = false;
    std::weak_ptr<IPageInstance> page_;
    std::int32_t editMode_ = kEditModeNone;
    std::int32_t undoCount_ = 0;
    std::int32_t redoCount_ = 0;
    cg::AffineTransform viewTransform_;
    bool artworkChanging_ = false;
};
