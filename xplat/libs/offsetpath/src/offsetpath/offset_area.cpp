#include "xplat/libs/offsetpath/src/offsetpath/offset_area.h"

#include "xplat/libs/offsetpath/src/offsetpath/geometry_lock.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"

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
    std::unique_ptr<TOffsetFilter> filter = GetOffsetFilter(*params, raw.get(), false);
    PlayObjToStream(work, filter.get());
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
