#pragma once
// A region fill as a model task. The setup step (main thread) picks the active layer and opens its
// undoable edit at once, so that from then until the fill ends no other edit, undo or layer change of
// the page can start; the long preparation runs on a background operation under a progress check that
// a cancel breaks off; the generate step (main thread) changes the layer and closes the edit as one
// undo step. A cancel or a failure drops the edit and leaves the layer as it was.
//
// The responder gets {"didFillRegion": BOOL, "point": [x, y] in drawing coordinates}, with
// didFillRegion YES after a cancel (there is nothing to show for it), or a fault with the region-fill
// or region-erase message.

#include <memory>
#include <optional>

#include "app/Classes/control/commands/auto_undoable_edits_group.h"
#include "app/Classes/model/page_edit_state.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "platform/foundation/error.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill.h"

class RegionFillTask : public KPXModelTask {
public:
    static constexpr float kWindow = 1024.0f;
    static constexpr const char* kFillFailedText = "$$$/RegionFillCommandFailed/Failed=Could not fill region";
    static constexpr const char* kEraseFailedText = "$$$/RegionEraseCommandFailed/Failed=Could not erase region";
    static constexpr const char* kDidFillRegionKey = "didFillRegion";
    static constexpr const char* kPointKey = "point";

    static std::shared_ptr<RegionFillTask> taskWithResponder(std::shared_ptr<KPXCommandResponder> responder,
                                                             std::shared_ptr<PageEditState> editState,
                                                             const geom::Vector<4, float>* color,
                                                             const geom::Vector<2, float>* location, float tolerance,
                                                             float scale);
    RegionFillTask() = default;
    ~RegionFillTask() override;

    void start() override;
    void prepareFillerStep();
    // Background when queued; on the calling thread when run to completion.
    void prepareFiller();
    void generateFillStep();
    void finishFillStep();

    const std::shared_ptr<KPXCommandResponder>& responder() const { return responder_; }
    const std::shared_ptr<PageEditState>& editState() const { return editState_; }
    const geom::Vector<4, float>& color() const { return color_; }
    const geom::Vector<2, float>& location() const { return location_; }
    float tolerance() const { return tolerance_; }
    float window() const { return window_; }
    float scale() const { return scale_; }
    const ns::ErrorPtr& error() const { return error_; }
    bool didFillRegion() const { return didFillRegion_; }
    // The fill's undoable edit is open (from setup until generate ends).
    bool holdsEdit() const { return edit_.has_value() && edit_->isOpen(); }

private:
    operators::RegionFill filler_;
    std::shared_ptr<KPXCommandResponder> responder_;
    std::shared_ptr<PageEditState> editState_;
    geom::Vector<4, float> color_{0.0f, 0.0f, 0.0f, 0.0f};
    geom::Vector<2, float> location_{0.0f, 0.0f};
    float tolerance_ = 0;
    float window_ = kWindow;
    float scale_ = 1;
    ns::ErrorPtr error_;
    bool didFillRegion_ = false;
    // The page or layer no longer allowed the fill when the task came to start it.
    bool skipped_ = false;
    // The edit of the layer the filler was set up on.
    std::optional<AutoUndoableEditsGroup> edit_;
};
