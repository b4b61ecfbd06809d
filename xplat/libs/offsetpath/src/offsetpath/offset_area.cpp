#include "xplat/libs/offsetpath/src/offsetpath/offset_area.h"

#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_lock.h"
#include "xplat/libs/offsetpath/src/offsetpath/job_runner.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"
#include "xplat/libs/offsetpath/src/offsetpath/recorded_stream.h"

namespace offsetpath {

namespace {

// The fill rule that counts everything the raw offset winds positively around as inside.
constexpr int kPositiveWinding = 3;

// Clipping recolours the clip object; the input object is kept for later runs with its own colours.
struct ColorsRestorer {
    explicit ColorsRestorer(TUserObjD* object)
        : object(object), inside(object->insideColor), outside(object->outsideColor) {}
    ~ColorsRestorer() {
        object->insideColor = inside;
        object->outsideColor = outside;
    }
    TUserObjD* object;
    decltype(TUserObjD::insideColor) inside;
    decltype(TUserObjD::outsideColor) outside;
};

// Below this many segments starting threads costs more than it saves.
constexpr std::size_t kSegmentsWorthSharing = 256;

// The raw offset of one outline depends on that outline alone. With a runner and enough work the outlines
// are filtered on several threads, the longest first, each into a recording of its own; the recordings are
// then played into the raw offset in the outlines' order, so that it is what one filter would have made.
void FilterOutlines(const OffsetParams& params, const TUserObjD& work, TGeometryStream* raw) {
    std::vector<const TUserPathD*> paths;
    std::vector<std::size_t> sizes;
    std::size_t segments = 0;
    for (const TUserPathD* path = work.firstPath; path; path = path->next) {
        paths.push_back(path);
        sizes.push_back(std::size_t(path->CountSegs()));
        segments += sizes.back();
    }
    if (!params.runJobs || paths.size() < 2 || segments < kSegmentsWorthSharing) {
        std::unique_ptr<TOffsetFilter> filter = GetOffsetFilter(params, raw, false);
        PlayObjToStream(&work, filter.get());
        return;
    }
    const std::vector<std::size_t> order = LargestFirst(sizes);
    std::vector<TRecordedStream> outputs(paths.size());
    params.runJobs(paths.size(), [&](std::size_t k) {
        const std::size_t i = order[k];
        std::unique_ptr<TOffsetFilter> filter = GetOffsetFilter(params, &outputs[i], false);
        PlayPathToStream(paths[i], filter.get(), false);
    });
    for (const TRecordedStream& output : outputs) output.PlayTo(raw);
    raw->EndFill();
}

}  // namespace

TOffsetArea::TOffsetArea(TOffsetObjIntrnl* offsetObject)
    : TStrmToDblUserGeom(offsetObject, true, true), offsetObject_(offsetObject) {}

TOffsetArea::~TOffsetArea() = default;

void TOffsetArea::EndFill() {
    TStrmToDblUserGeom::EndFill();
    if (runOnEndFill_) Process(&offsetObject_->Params(), offsetObject_->ResultStream());
}

void TOffsetArea::Process(const OffsetParams* params, TGeometryStream* out) {
    GeometryLockGuard guard(GeometryLock());
    const bool mergeFirst = params->unionMode != 0 && mergeInput_;
    const int fillRule = WindingRuleToFillRule(params->windingRule);
    if (!input_) input_ = GetObj(fillRule, kOffsetColorFilled, kOffsetColorClear);
    if (!input_) return;

    // Temporaries are owned here so that they go also when a failure passes through.
    std::unique_ptr<TStrmToDblUserGeom> merged;
    std::unique_ptr<TUserObjD> mergedObj;
    TUserObjD* work = input_.get();
    if (mergeFirst) {
        merged = std::make_unique<TStrmToDblUserGeom>(offsetObject_, false, true);
        offsetObject_->FillOutlineToStream(input_.get(), merged.get(), nullptr, 0);
        mergedObj = merged->GetObj(fillRule, kOffsetColorFilled, kOffsetColorClear);
        work = mergedObj.get();
    }
    if (!work) return;

    if (params->offset1 == 0) {
        PlayObjToStream(work, out);
        return;
    }

    auto raw = std::make_unique<TStrmToDblUserGeom>(offsetObject_, false, true);
    FilterOutlines(*params, *work, raw.get());
    std::unique_ptr<TUserObjD> rawObj = raw->GetObj(kPositiveWinding, kOffsetColorFilled, kOffsetColorClear);
    if (!rawObj) return;
    if (params->skipCleanup) {
        PlayObjToStream(rawObj.get(), out);
        return;
    }
    // Loops of the raw offset that the winding keeps although they lie nearer the input than the distance.
    const TOffsetDistanceCheck check(*work, params->offset1, params->flatness);
    if (params->offset1 < 0) {
        // A shrink lies within what it shrinks: the raw offset of a tip tighter than the distance can wind
        // positively around places outside the input, and clipping to the input removes them.
        ColorsRestorer restore(work);
        offsetObject_->FilteredFillOutlineToStream(rawObj.get(), out, params->taggedFraction, params->unitLength,
                                                   work, 0, &check);
    } else {
        offsetObject_->FilteredFillOutlineToStream(rawObj.get(), out, params->taggedFraction, params->unitLength,
                                                   nullptr, 0, &check);
    }
}

}  // namespace offsetpath
