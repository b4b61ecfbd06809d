/*
 * Runs a region fill as a chain of steps: prepareFillerStep checks the page and opens the edit,
 * prepareFiller does the long search, generateFillStep changes the layer, and finishFillStep
 * answers the responder. Each step schedules the next, and each early exit leads to
 * finishFillStep, so the task is finished on those paths too. The steps share edit_, error_ and
 * skipped_: later steps read them to decide whether there is work left and what to report.
 */
#include "app/Classes/control/commands/region_fill_task.h"

#include <exception>
#include <utility>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/model/model.h"
#include "framework/Classes/model/kpx_errors.h"
#include "platform/foundation/operation_queue.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

namespace {

// Breaks the preparation off once its task is cancelled.
class Progress : public operators::RegionFill::Progress {
public:
    // Not derived from std::exception, so prepareFiller can tell a cancel from a real failure and
    // leave error_ unset.
    struct Cancel {};
    explicit Progress(const KPXModelTask& task) : task_(task) {}
    void checkProgress() override {
        if (task_.isCancelled()) throw Cancel();
    }

private:
    const KPXModelTask& task_;
};

}  // namespace

std::shared_ptr<RegionFillTask> RegionFillTask::taskWithResponder(std::shared_ptr<KPXCommandResponder> responder,
                                                                  std::shared_ptr<PageEditState> editState,
                                                                  const geom::Vector<4, float>* color,
                                                                  const geom::Vector<2, float>* location,
                                                                  float tolerance, float scale) {
    auto task = std::make_shared<RegionFillTask>();
    task->responder_ = std::move(responder);
    task->editState_ = std::move(editState);
    // A null colour or location keeps the member's default, which is all zeros.
    if (color) task->color_ = *color;
    if (location) task->location_ = *location;
    task->tolerance_ = tolerance;
    task->scale_ = scale;
    return task;
}

RegionFillTask::~RegionFillTask() = default;

void RegionFillTask::start() { performStep(&RegionFillTask::prepareFillerStep); }

void RegionFillTask::prepareFillerStep() {
    // Cancelled before any edit was opened, so there is nothing to undo.
    if (isCancelled()) {
        performStep(&RegionFillTask::finishFillStep);
        return;
    }
    // The task may start after other work on the queue: the page and layer must still allow the fill.
    const ModelPtr model = Model::instance();
    // The state is compared with the model's current one by pointer: if another page was opened
    // while the task waited, the two differ and the fill is skipped rather than applied to a page
    // no longer shown.
    artwork::Layer* layer = editState_ ? editState_->activeLayer() : nullptr;
    if (!model || model->sketchEditingState() != editState_ || !layer || !editState_->isDrawingLayerActive() ||
        !layer->visible() || editState_->editInProgress()) {
        skipped_ = true;
        performStep(&RegionFillTask::finishFillStep);
        return;
    }
    try {
        // Opened here and held until generate ends: nothing else may edit the page meanwhile.
        edit_.emplace(editState_, *layer);
        filler_.setup(*layer, location_);
    } catch (const std::exception& e) {
        // The edit goes first, so the page is free again before the responder hears of the fault.
        edit_.reset();
        error_ = base::NSErrorWithException(e);
        performStep(&RegionFillTask::finishFillStep);
        return;
    }
    // Run to completion, the preparation happens right here; when queued, generateFillStep is set
    // to follow the background operation, so the two never use the filler at the same time.
    if (isSynchronous()) {
        prepareFiller();
        performStep(&RegionFillTask::generateFillStep);
        return;
    }
    performStepAfter(&RegionFillTask::generateFillStep, ns::BlockOperation::make([this] { prepareFiller(); }));
}

// Exceptions end here and become error_, because in the queued case they would otherwise leave a
// background operation with nobody to catch them. generateFillStep checks error_ before it touches
// the layer.
void RegionFillTask::prepareFiller() {
    Progress progress(*this);
    try {
        filler_.prepare(location_, color_, tolerance_, window_, scale_, progress);
    } catch (const Progress::Cancel&) {
        // Cancelled: the later steps skip their work.
    } catch (const std::exception& e) {
        error_ = base::NSErrorWithException(e);
    }
}

void RegionFillTask::generateFillStep() {
    // After a cancel or an error the filler may be only partly prepared, so generate must not run
    // on it.
    if (!isCancelled() && !error_ && holdsEdit()) {
        try {
            // A return of 0 means nothing changed: didFillRegion_ stays false and finish(false) is
            // called.
            didFillRegion_ = filler_.generate(location_, color_) > 0;
            // A fill that changed nothing leaves no empty undo step behind.
            edit_->finish(didFillRegion_);
        } catch (const std::exception& e) {
            error_ = base::NSErrorWithException(e);
        }
    }
    // Closes the edit on every path, including cancel and failure, before the responder is called;
    // an answer that starts another edit then finds the page free.
    edit_.reset();
    performStep(&RegionFillTask::finishFillStep);
}

void RegionFillTask::finishFillStep() {
    edit_.reset();
    if (responder_) {
        if (error_) {
            const ModelPtr model = Model::instance();
            const bool eraser = model && model->appData() && model->appData()->toolSelected() == kEraser;
            responder_->fault(kpx::NSCommandFailed(eraser ? kEraseFailedText : kFillFailedText, error_));
        } else {
            // A skipped fill is reported like a cancelled one. Only a fill that ran and changed
            // nothing gives false: generate returning 0 reports false, while a cancel before it
            // reports true.
            const bool nothingToShow = isCancelled() || skipped_;
            responder_->result(ns::Value(ns::Dictionary{
                {kDidFillRegionKey, ns::Value(nothingToShow || didFillRegion_)},
                {kPointKey, ns::Value(ns::Array{ns::Value(location_[0]), ns::Value(location_[1])})}}));
        }
    }
    finish();
}
