#pragma once
// Progress accounting of an offset job. The stages register sub-tasks and tick them, and a sub-task can be
// attached to a planarizer so that its sweeps tick it too. Nothing is reported to the client: the client's
// progress object is kept but never called, so the accounting has no visible effect.

#include <memory>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/planarmap/src/planarmap/pm/pm_progress.h"

namespace offsetpath {

// The client's progress receiver; the library only keeps the pointer.
class CQRBProgress {
public:
    virtual ~CQRBProgress();
};

// Base of the library's objects that take part in progress accounting.
class CQRBClientBase {
public:
    virtual ~CQRBClientBase();
};

class QRBClientProgress {
public:
    virtual ~QRBClientProgress();
    virtual int Update() = 0;
};

// The step divisor and the total of a sub-task of n steps.
struct SubTaskSteps {
    long divisor;
    long total;
};
SubTaskSteps SubTaskStepsFor(long steps);

class SubTaskProg : public TPMProgress, public CQRBClientBase, public TOffsetProgressTask {
public:
    explicit SubTaskProg(long steps);
    // Completes the sub-task: the counter jumps to the total and ticks once more.
    ~SubTaskProg() override;

    void DoProgress() override;
    long StepDivisor() const override { return steps_.divisor; }
    long Total() const { return steps_.total; }
    long Count() const { return count_; }
    long Ticks() const { return ticks_; }

private:
    SubTaskSteps steps_;
    long count_ = 0;
    long ticks_ = 0;
};

class TeeProgress : public QRBClientProgress {
public:
    static constexpr int kMaxSubTasks = 4;

    explicit TeeProgress(const CQRBProgress* client) : client_(client) {}

    // Registers a sub-task of the given weight (at most four; an assertion guards it) and returns its index.
    int AddSubTask(float weight);
    // Starts the current sub-task with a number of steps; it replaces the one before.
    SubTaskProg* StartSubTask(long steps);
    void EndSubTask();
    int Update() override { return 0; }

    int SubTaskCount() const { return static_cast<int>(weights_.size()); }
    SubTaskProg* Current() const { return current_.get(); }
    const CQRBProgress* Client() const { return client_; }

private:
    std::unique_ptr<SubTaskProg> current_;
    std::vector<float> weights_;
    int index_ = -1;
    const CQRBProgress* client_;
};

}  // namespace offsetpath
