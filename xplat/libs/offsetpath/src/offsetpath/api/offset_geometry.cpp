#include "xplat/libs/offsetpath/src/offsetpath/api/offset_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "xplat/libs/offsetpath/src/offsetpath/api/offset_callbacks.h"
#include "xplat/libs/offsetpath/src/offsetpath/geometry_lock.h"
#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_progress.h"

namespace offsetpath {

namespace {

// Input segments carry multiples of 16, leaving the four low bits to the offset filter's flags.
constexpr int kFirstTag = 16;
constexpr int kTagStep = 16;

// Switches on the job's progress accounting; nothing is ever reported through it.
const CQRBProgress& SilentProgress() {
    static const CQRBProgress progress;
    return progress;
}

// The offset may stray from the true offset by a tenth of a unit, but never by more than a fixed share of the
// distance asked: a fill grown by a hundredth to overlap the ink around it must really gain that hundredth
// along every side and around every corner. (The offset space's grid bounds the tolerance from below.)
constexpr float kTolerance = 0.1f;
constexpr float kToleranceShareOfDistance = 0.05f;

float ToleranceFor(float offset1, float offset2) {
    const float distance = std::max(std::fabs(offset1), std::fabs(offset2));
    if (!(distance > 0)) return kTolerance;
    return std::min(kTolerance, kToleranceShareOfDistance * distance);
}

OffsetParams FacadeParams(float offset1, float offset2) {
    const float tolerance = ToleranceFor(offset1, offset2);
    return OffsetParams(kOffsetArea, offset1, offset2, kCapRound, kJoinRound, 0, static_cast<VNMOffsetWNRule>(2), 0, 0,
                        0, tolerance, nullptr, 0, 1.0, false, tolerance, false);
}

}  // namespace

class IOffsetGeometry::Impl {
public:
    Impl(float offset1, float offset2) : params(FacadeParams(offset1, offset2)) {}

    OffsetParams params;
    std::unique_ptr<TOffsetObject> object;
    std::unique_ptr<TGeometryStream> entry;
    int tag = kFirstTag;
    float xOffset = 0, yOffset = 0, scale = 1;
    bool finished = false;

    double X(float x) const { return double((x - xOffset) * scale); }
    double Y(float y) const { return double((y - yOffset) * scale); }
    long NextTag() {
        long t = tag;
        tag += kTagStep;
        return t;
    }
};

IOffsetGeometry::IOffsetGeometry(OutputConsumer& consumer, float offset1, float offset2, float x0, float x1, float y0,
                                 float y1, JobRunner runner) {
    GeometryLockGuard guard(GeometryLock());
    auto impl = std::make_unique<Impl>(offset1, offset2);
    impl->params.progress = &SilentProgress();
    impl->params.runJobs = std::move(runner);
    impl->object = MakeFacadeOffsetObject(impl->params, x0, x1, y0, y1, &consumer);
    impl->entry = impl->object->GetAreaOffsetFilter();
    if (!impl->entry) throw std::bad_alloc();
    impl->entry->BeginFill();
    impl->xOffset = float(impl->object->XOffset());
    impl->yOffset = float(impl->object->YOffset());
    impl->scale = float(impl->object->Scale());
    impl_ = impl.release();
}

IOffsetGeometry::~IOffsetGeometry() {
    GeometryLockGuard guard(GeometryLock());
    impl_->entry.reset();
    impl_->object.reset();
    delete impl_;
}

void IOffsetGeometry::enterCurve1(const float* begin, const float* end) {
    if (end - begin < 2) return;
    GeometryLockGuard guard(GeometryLock());
    TGeometryStream* entry = impl_->entry.get();
    entry->BeginPath(impl_->X(begin[0]), impl_->Y(begin[1]));
    for (const float* p = begin + 2; p + 1 < end; p += 2) entry->Lineto(impl_->X(p[0]), impl_->Y(p[1]), impl_->NextTag());
}

void IOffsetGeometry::enterCurve3(const float* begin, const float* end) {
    if (end - begin < 2) return;
    GeometryLockGuard guard(GeometryLock());
    TGeometryStream* entry = impl_->entry.get();
    entry->BeginPath(impl_->X(begin[0]), impl_->Y(begin[1]));
    for (const float* p = begin + 2; p + 5 < end; p += 6) {
        entry->Curveto(impl_->X(p[0]), impl_->Y(p[1]), impl_->X(p[2]), impl_->Y(p[3]), impl_->X(p[4]),
                       impl_->Y(p[5]), impl_->NextTag());
    }
}

void IOffsetGeometry::finish() {
    GeometryLockGuard guard(GeometryLock());
    if (impl_->finished) return;
    impl_->finished = true;
    impl_->entry->EndPath(1, impl_->tag);
    impl_->entry->EndFill();
}

}  // namespace offsetpath
