/*
 * Declares the planarizer, which takes in paths point by point, turns them into objects and engine
 * maps, and owns the pools those maps live in. A path starts with StartCompoundPath, goes on
 * through MoveTo, LineTo, CurveTo and ClosePath, and comes back from EndCompoundPath as an object
 * handle. Maps are merged and recoloured by the Int calls, which TPlnrMap uses while it gathers
 * and flattens its maps. The state and the error code are shared by everything built on one
 * planarizer, so a failure in one map also stops work on the others.
 */
#pragma once

#include <cstdint>

class TAllocator;
class TPlanarMap;
class TPlnrColorMethods;
class TPlnrGeometry;
class TPlnrMap;
class TPMProgress;
class TPoolAllocator;
class TMapGlobStrg;
class TUserGeometry;
class TYRunFactory;
class TZoneAllocator;
struct PlnrObjectStrg;

// Creation options of a planarizer.
struct PlnrOptionalParams {
  // These are bits to be tested in optionFlags, not values to compare with it.
  enum Options : uint32_t { kDegenerateCheck = 4, kGroupRegions = 16 };

  TPlnrGeometry* geometry = nullptr;
  int32_t reserved1 = -1;
  int32_t tinyRegionMergeCount = -1;
  float tinySizeThreshold = 0;
  uint32_t reserved2 = 0;
  float tinySizeLimit = 0;
  uint32_t reserved3 = 0;
  // 9 is 8 + 1, so neither bit 4 nor bit 16 is set by default, and region grouping stays off
  // unless a client asks for it.
  uint32_t optionFlags = 9;

  // Assigning a fresh object puts every field back to its initialiser, so a geometry set earlier
  // is lost and must be set again afterwards.
  static void InitOff(PlnrOptionalParams& params) { params = PlnrOptionalParams(); }
};

using PlnrAllocProc = void* (*)(unsigned long size, void* refCon);
using PlnrReleaseProc = void (*)(void* block, void* refCon);

// The root of the planar map: owns all its memory, the grid scale, the store of entered paths and
// the path-entry state. No exception leaves it: failures become a sticky error code.
class TPlanarizer {
 public:
  enum State : uint16_t { kInPath = 1, kMoved = 2, kDrawn = 3, kReady = 5, kFailed = 6 };
  // Zero has to stay the value for no error, because TPlnrMap tests the code against 0 and not
  // against single names.
  enum Error : int16_t {
    kNoError = 0,
    kOutOfMemory = 100,
    kInternalError = 200,
    kUserError = 300,
    kStartInPath = 301,
    kCloseWhenReady = 302,
    kEventsFailed = 309,
  };

  void Init(unsigned long blockSize, int* yRunParameter, const PlnrOptionalParams* options, PlnrAllocProc allocProc,
            PlnrReleaseProc releaseProc, void* refCon, TPlnrGeometry* geometry);
  void DeleteMe();

  void StartCompoundPath();
  void MoveTo(double x, double y);
  void LineTo(double x, double y, int edgeInfo);
  // A cubic has four points but three are passed: the first is the point where the path stands,
  // and x3, y3 is where it stands afterwards.
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3, int edgeInfo);
  void ClosePath(int closeInfo, int startEdgeInfo);
  PlnrObjectStrg* EndCompoundPath(TPlnrMap* map, int fillType, void* insideColour, void* outsideColour,
                                  TPlnrColorMethods* methods, float offset);

  void EnterObj(TPlnrMap* map, PlnrObjectStrg* object, TPlnrColorMethods* methods);
  TPlnrMap* MergeMaps(TPlnrMap* a, int consumeA, TPlnrMap* b, int consumeB, TPlnrColorMethods* methods);
  // The order of the maps matters: lower lies beneath upper. TPlnrMap passes 1 for both consume
  // arguments and drops its own pointers, leaving the result as the one map it holds.
  TPlanarMap* MergeMapsInt(TPlanarMap* lower, int consumeLower, TPlanarMap* upper, int consumeUpper,
                           TPlnrColorMethods* methods);
  // TPlnrMap also uses this with the clear colour and colourBelow 0, just to join neighbouring
  // regions of equal colour.
  TPlanarMap* EditColorsInt(TPlanarMap* map, int consume, TPlnrColorMethods* methods, void* colour,
                            unsigned colourBelow);
  void StartMap();
  TPlanarMap* GetInputGeomMap(PlnrObjectStrg* object, TPlnrGeometry* geometry, TPlnrColorMethods* methods);
  // Deletes an engine map into the pool of engine maps.
  void DeleteMap(TPlanarMap* map);
  // An empty map in which every point has the colour.
  TPlanarMap* NewUniformMap(void* colour, TPlnrColorMethods* methods);

  // Records a failure: state 6 and the error code of the exception's type.
  void Fail(int16_t code);
  // Naming the class inside the parameter declares it on the spot, so this header needs no include
  // for the exception type.
  void FailWith(const class CSSException& e);
  void FailWithUnknown();

  int16_t ErrorCode() const { return fErrorCode; }
  uint16_t State() const { return fState; }
  float GridScale() const { return fGridScale; }
  // GetARPaths with scale 0 divides by the value held at that moment, so a change made after paths
  // were entered also changes the size of the paths handed out.
  void SetGridScale(float scale) { fGridScale = scale; }
  uint32_t OptionFlags() const { return fOptions.optionFlags; }
  // Rounds half away from zero onto the grid.
  int32_t Quantize(double v) const;

  // This getter and the next have no body here because a pool or zone pointer can't be converted
  // to TAllocator while those classes are only forward declared.
  TAllocator* BlockPool() const;
  TAllocator* Zone() const;
  TPoolAllocator* ZonePool() const { return fZonePool; }
  TPoolAllocator* PlnrMapPool() const { return fPlnrMapPool; }
  TPoolAllocator* MapPool() const { return fMapPool; }
  TPoolAllocator* UnionPool() const { return fUnionPool; }
  TPoolAllocator* MergePool() const { return fMergePool; }
  TMapGlobStrg* Storage() const { return fStorage; }
  TYRunFactory* Factory() const { return fFactory; }
  TPlnrGeometry* Geometry() const { return fGeometry; }
  TUserGeometry* UserGeometry() const { return fUserGeometry; }
  PlnrReleaseProc ReleaseProc() const { return fReleaseProc; }
  void* RefCon() const { return fRefCon; }

  TPMProgress* fProgress = nullptr;

 private:
  friend TPlanarizer* MakePlanarizer(void*, unsigned long, PlnrAllocProc, PlnrReleaseProc, void*, unsigned long,
                                     unsigned long, int*, const PlnrOptionalParams*);

  PlnrOptionalParams fOptions;
  TAllocator* fBase = nullptr;
  TPoolAllocator* fBlockPool = nullptr;
  TZoneAllocator* fZone = nullptr;
  // Holds the zone objects themselves; the memory that a zone hands out comes from the block pool.
  TPoolAllocator* fZonePool = nullptr;
  // Its blocks must be at least as large as a TPlnrMap, whose operator new asserts this, so adding
  // fields there can call for larger blocks here.
  TPoolAllocator* fPlnrMapPool = nullptr;
  TPoolAllocator* fMapPool = nullptr;
  TPoolAllocator* fUnionPool = nullptr;
  TPoolAllocator* fMergePool = nullptr;
  TMapGlobStrg* fStorage = nullptr;
  TYRunFactory* fFactory = nullptr;
  TPlnrGeometry* fGeometry = nullptr;
  TUserGeometry* fUserGeometry = nullptr;
  float fGridScale = 1.0f;
  uint32_t fReserved1 = 0;
  TPlanarMap* fInputMap = nullptr;
  uint16_t fState = kReady;
  int16_t fErrorCode = kNoError;
  uint32_t fReserved2 = 0;
  PlnrAllocProc fAllocProc = nullptr;
  // May be null, in which case TPlnrMap releases no client buffer. It is called with fRefCon as
  // its second argument.
  PlnrReleaseProc fReleaseProc = nullptr;
  void* fRefCon = nullptr;
  float fDefaultOffset = 0;
  bool fRegistered = false;
};

// A new planarizer, or null when it could not be made.
TPlanarizer* MakePlanarizer(void* memory, unsigned long memorySize, PlnrAllocProc allocProc,
                            PlnrReleaseProc releaseProc, void* refCon, unsigned long maxTotal,
                            unsigned long blockSize, int* yRunParameter, const PlnrOptionalParams* options);
int PlnrGetErrorStatus(TPlanarizer* planarizer);
// Scratch zones of the planarizer's block pool.
TAllocator* NewZone(TPlanarizer* planarizer);
void DeleteZone(TPlanarizer* planarizer, TAllocator* zone);
