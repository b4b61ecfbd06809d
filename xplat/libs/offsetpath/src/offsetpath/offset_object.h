#pragma once
// The offset object of a job: it owns the planarizer, the colour rules of the job's planar maps and the result
// stream back to the client, and it passes geometry through planar maps: merging paths into clean regions,
// clipping them by another object and filtering the resulting regions.

#include <exception>
#include <memory>

#include "xplat/libs/offsetpath/src/offsetpath/offset_distance_check.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_progress.h"
#include "xplat/libs/offsetpath/src/offsetpath/path_store.h"
#include "xplat/libs/offsetpath/src/offsetpath/stream_to_callback.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_color_methods.h"

class TAllocator;
class TPlanarizer;
class TPlnrMap;

namespace offsetpath {

class TOffsetFilter;

// Raised when a planar map of the job fails; the parameters' status tells how.
class TGMInternalException : public std::exception {};

// Colours of the offset object's planar maps: 0 empty, 1 knocked out, 2 filled. Both 0 and 1 count as clear,
// so flattening keeps only filled regions. Once an area is knocked out nothing entered later fills it.
class TOffsetColorMethods : public TPlnrColorMethods {
public:
    TOffsetColorMethods();
    void* Composite(void* top, void* bottom) override;
};

inline void* const kOffsetColorClear = reinterpret_cast<void*>(0);
inline void* const kOffsetColorKnockedOut = reinterpret_cast<void*>(1);
inline void* const kOffsetColorFilled = reinterpret_cast<void*>(2);

class TOffsetObjIntrnl : public TOffsetObject {
public:
    // Takes ownership of the planarizer and the adapter; the parameters are borrowed and must outlive it.
    TOffsetObjIntrnl(TPlanarizer* planarizer, OffsetParams& params, float xOffset, float yOffset, double scale,
                     OffsetSegmentCallback segmentCallback, OffsetEndCompoundPathCallback endCompoundPathCallback,
                     void* callbackData, TPlnrGeometry* adapter);
    ~TOffsetObjIntrnl() override;
    TOffsetObjIntrnl(const TOffsetObjIntrnl&) = delete;
    TOffsetObjIntrnl& operator=(const TOffsetObjIntrnl&) = delete;

    std::unique_ptr<TGeometryStream> GetAreaOffsetFilter() override;
    // The open-path and stroke entry streams.
    std::unique_ptr<TGeometryStream> GetPathOffsetFilter() override;
    std::unique_ptr<TGeometryStream> GetStrokePathFilter() override;
    double Scale() override { return scale_; }
    double XOffset() override { return xOffset_; }
    double YOffset() override { return yOffset_; }

    // A new, empty planar map with the job's colour methods. The caller deletes it (TPlnrMap::Delete).
    TPlnrMap* AllocPM();
    // Enters the object into the map, making the map first when it is absent. A missing object does nothing.
    void Union(TPlnrMap*& map, TUserObjD* object);
    // Wraps one path into a new object (inside colour 1 when knockOut, else 2; outside 0; the builder's next
    // z number) and enters it. The wrapper borrows the path; the map's boundary pieces refer to the path's
    // segments, so the caller keeps both the wrapper and the path while it reads the map.
    std::unique_ptr<TUserObjD> Union(TPlnrMap*& map, TUserPathD* path, int fillRule, TUserGeometryD& builder,
                                     bool knockOut);

    // The object's inside area, minus the clip (clipInside 1) or within it (clipInside 0), as clean regions;
    // each region is one fill. True when a map was made.
    bool FillOutlineToStream(TUserObjD* object, TGeometryStream* stream, TUserObjD* clip, int clipInside);
    // As FillOutlineToStream, then drops every boundary path whose tagged length is not below fraction of its
    // length, or whose length is at most minimumLength, or that the check finds off the true boundary (a region
    // whose outer boundary is dropped goes whole).
    bool FilteredFillOutlineToStream(TUserObjD* object, TGeometryStream* stream, float fraction,
                                     float minimumLength, TUserObjD* clip, int clipInside,
                                     const TOffsetDistanceCheck* check = nullptr);
    // Flattens the map and sends each filled region to the stream; returns the regions passed over.
    long ExtractPMRegions(TPlnrMap* map, TGeometryStream* stream);
    // Raises TGMInternalException, with the status set, when the planarizer has failed.
    void CheckPlnrzrStatus();
    // Registers a progress sub-task of the given steps and attaches it to the planarizer; -1 without progress.
    int StartPlanarizerSubTask(long steps);
    void EndPlanarizerSubTask();

    OffsetParams& Params() { return params_; }
    TPlanarizer* Planarizer() const { return planarizer_; }
    TPlnrGeometry* Adapter() const { return adapter_.get(); }
    TOffsetColorMethods* ColorMethods() { return &colorMethods_; }
    TGeometryStream* ResultStream() const { return resultStream_.get(); }
    TeeProgress* Progress() const { return progress_.get(); }
    TAllocator* Zone() const { return zone_; }

private:
    double xOffset_, yOffset_, scale_;
    OffsetParams& params_;
    TOffsetColorMethods colorMethods_;
    void* fillColor_ = kOffsetColorFilled;
    TPlanarizer* planarizer_;
    std::unique_ptr<TStreamToCallBack> resultStream_;
    std::unique_ptr<TeeProgress> progress_;
    TAllocator* zone_ = nullptr;
    std::unique_ptr<TPlnrGeometry> adapter_;
};

// A new offset filter for the job's parameters, writing into stream.
std::unique_ptr<TOffsetFilter> GetOffsetFilter(const OffsetParams& params, TGeometryStream* stream, bool flag);

}  // namespace offsetpath
