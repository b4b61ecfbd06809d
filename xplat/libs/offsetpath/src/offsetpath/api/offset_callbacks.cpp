/*
 * Gives an offset object its memory procedures and result callbacks and builds the object around
 * them. The consumer pointer passes through it untyped and returns as the segment callback's data,
 * where it is cast back to receive the drawing calls.
 */
#include "xplat/libs/offsetpath/src/offsetpath/api/offset_callbacks.h"

#include <cstdlib>
#include <new>

#include "xplat/libs/offsetpath/src/offsetpath/api/offset_geometry.h"

namespace offsetpath {

void* offsetAlloc(unsigned long size, void*) { return std::malloc(size); }

void offsetFree(void* pointer, void*) { std::free(pointer); }

int offsetSegmentCallback(float a, float b, float c, float d, float e, float f, VNMPointType type, void* data) {
    // The pointer must have been an OutputConsumer* when it became void*; a void* made straight
    // from a derived class could point at the wrong base.
    auto* consumer = static_cast<IOffsetGeometry::OutputConsumer*>(data);
    switch (type) {
        case kPointMove: consumer->moveto(a, b); break;
        case kPointLine: consumer->lineto(a, b); break;
        case kPointCurve: consumer->curveto(a, b, c, d, e, f); break;
        default: break;
    }
    return 0;
}

int offsetEndCmpndPathCallback(void*) { return 0; }

std::unique_ptr<TOffsetObject> MakeFacadeOffsetObject(OffsetParams& params, float x0, float x1, float y0, float y1,
                                                      void* consumer, PlnrAllocProc allocate,
                                                      PlnrReleaseProc release) {
    // Reorders the bounds into corners: x 0 to 10 and y 5 to 8 become {0, 5, 10, 8}.
    const float box[4] = {x0, y0, x1, y1};
    std::unique_ptr<TOffsetObject> object =
        TOffsetObject::MakeOffsetObj(allocate, release, nullptr, 0, params, 2, box, offsetSegmentCallback,
                                     offsetEndCmpndPathCallback, consumer);
    if (!object) throw std::bad_alloc();
    return object;
}

}  // namespace offsetpath
