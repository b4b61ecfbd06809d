#pragma once
// The memory procedures and result callbacks the facade hands to the offset object.

#include <memory>

#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"

namespace offsetpath {

void* offsetAlloc(unsigned long size, void* data);
void offsetFree(void* pointer, void* data);
// data is the facade's consumer: type 0 moves, 1 draws a line, 2 a curve; a close and anything else do nothing.
int offsetSegmentCallback(float a, float b, float c, float d, float e, float f, VNMPointType type, void* data);
int offsetEndCmpndPathCallback(void* data);

// The facade's offset object for a job bounded by (x0, y0) to (x1, y1), delivering to data's consumer through
// the callbacks above. Throws std::bad_alloc when no offset object can be made: a job without one cannot run.
std::unique_ptr<TOffsetObject> MakeFacadeOffsetObject(OffsetParams& params, float x0, float x1, float y0, float y1,
                                                      void* consumer, PlnrAllocProc allocate = offsetAlloc,
                                                      PlnrReleaseProc release = offsetFree);

}  // namespace offsetpath
