#include "xplat/libs/offsetpath/src/offsetpath/offset_open_path.h"

#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_lock.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"
#include "xplat/libs/offsetpath/src/offsetpath/path_offset_post_process.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"

namespace offsetpath {

namespace {

int SegTag(const TUserSeg* seg) { return static_cast<int16_t>(seg->edgeInfo); }

}  // namespace

TOffsetOpenPath::TOffsetOpenPath(TOffsetObjIntrnl* offsetObject)
    : TStrmToUserGeom(offsetObject->Planarizer()), offsetObject_(offsetObject) {}

TOffsetOpenPath::~TOffsetOpenPath() = default;

void TOffsetOpenPath::EndFill() {
    TStrmToUserGeom::EndFill();
    if (runOnEndFill_) Process(&offsetObject_->Params(), offsetObject_->ResultStream());
}

void TOffsetOpenPath::Process(const OffsetParams* params, TGeometryStream* out) {
    GeometryLockGuard guard(GeometryLock());
    // A distance below the flatness would only make noise: the path is passed on as it is.
    OffsetParams copy = *params;
    if (std::fabs(copy.offset1) < copy.flatness) copy.offset1 = 0;

    if (!input_) {
        input_ = Geometry()->GetObj(WindingRuleToFillRule(params->windingRule), kOffsetColorFilled,
                                    kOffsetColorClear);
        Geometry()->NewObject();
    }
    if (!input_) return;

    TPathOffsetPostProcess post(offsetObject_, out);
    std::unique_ptr<TOffsetFilter> filter = GetOffsetFilter(copy, &post, false);
    for (TUserPath* path = static_cast<TUserObj*>(input_)->firstPath; path; path = path->next) {
        if (path->last) {
            filter->BeginPath(path->startX, path->startY);
            const TUserSeg* first = path->last->next;
            for (const TUserSeg* seg = first;; seg = seg->next) {
                // The closing segment the store adds to every ring is no part of an open path. Of a closed
                // path it is a real side, offset once like the others; the filter then joins the ends.
                if (SegTag(seg) != 0 || path->closed) {
                    if (seg->kind == TUserSeg::kLine) {
                        const auto* line = static_cast<const TUserLineSeg*>(seg);
                        filter->Lineto(line->x, line->y, SegTag(seg));
                    } else {
                        const auto* c = static_cast<const TUserCubicSeg*>(seg);
                        filter->Curveto(c->x1, c->y1, c->x2, c->y2, c->x3, c->y3, SegTag(seg));
                    }
                }
                if (seg == path->last) break;
            }
            if (path->closed) filter->EndPath(path->closed, SegTag(first));
        }
        offsetObject_->StartPlanarizerSubTask(std::lround(1.4 * path->EstimatePMEvents()));
        post.FlushCurrentPath();
    }
    offsetObject_->EndPlanarizerSubTask();
}

}  // namespace offsetpath
