/*
 * Steps are counted for one running sub-task at a time. Starting another destroys the one before,
 * so pointers returned earlier become invalid.
 */
#include "xplat/libs/offsetpath/src/offsetpath/offset_progress.h"

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {

CQRBProgress::~CQRBProgress() = default;
CQRBClientBase::~CQRBClientBase() = default;
QRBClientProgress::~QRBClientProgress() = default;

SubTaskSteps SubTaskStepsFor(long steps) {
    if (steps <= 74) return {1, steps};
    // Longer tasks are thinned to about 50 ticks: 200 steps give divisor 225 / 50 = 4 and total
    // 202 / 4 = 50, while 74 steps keep divisor 1.
    long divisor = (steps + 25) / 50;
    return {divisor, (steps + (steps + 25) / 100) / divisor};
}

SubTaskProg::SubTaskProg(long steps) : steps_(SubTaskStepsFor(steps)) { interval = steps_.divisor; }

SubTaskProg::~SubTaskProg() {
    count_ = steps_.total;
    ++ticks_;
}

void SubTaskProg::DoProgress() {
    ++count_;
    ++ticks_;
    counter = count_;
}

int TeeProgress::AddSubTask(float weight) {
    SSAssert(weights_.size() < kMaxSubTasks, "too many progress sub-tasks");
    weights_.push_back(weight);
    return static_cast<int>(weights_.size()) - 1;
}

SubTaskProg* TeeProgress::StartSubTask(long steps) {
    ++index_;
    current_ = std::make_unique<SubTaskProg>(steps);
    return current_.get();
}

void TeeProgress::EndSubTask() { current_.reset(); }

}  // namespace offsetpath
