/*
 * Wraps a planarizer and its maps: the world creates the planarizer and fixes its grid scale, and
 * each map feeds it compound paths, then flattens and walks the resulting regions. Maps borrow the
 * world's planarizer and colour algebra, so an error raised through one map shows in all of them.
 * Paths go in as beginPath, contours, endPath; visit then flattens if needed and passes colours
 * and boundary pieces to the consumer.
 */
#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"

namespace planarmap {

void* allocProc(unsigned long size, void*) { return std::malloc(size); }
void freeProc(void* block, void*) { std::free(block); }

namespace {

// The largest grid coordinate a path may use (22 bits).
constexpr float kGridLimit = 4194303.0f;

// The largest power of two, at most 256, that keeps coordinates up to halfExtent within 22 bits.
float GridScaleFor(float halfExtent) {
  const float q = kGridLimit / halfExtent;
  // Dividing by ln 2 makes this a base-2 logarithm, rounded down to a whole exponent. A halfExtent
  // of 100000 gives q near 41.9 and k = 5, so the scale is 32 and the extent lands at 3200000,
  // inside the limit.
  const float k = std::floor(float(std::log(double(q)) / 0.6931471805599453));
  // A zero extent makes q infinite and a negative one makes the logarithm NaN; both end at the 256
  // cap.
  if (std::isnan(k) || k >= 8.0f) return 256.0f;
  return float(std::pow(2.0, double(k)));
}

}  // namespace

IPlanarWorld::IPlanarWorld(ColorOps* ops, float halfExtent) : fOps(ops) {
  PlnrOptionalParams options;
  PlnrOptionalParams::InitOff(options);
  options.optionFlags |= PlnrOptionalParams::kDegenerateCheck;
  int yRun = -1;
  fPlanarizer = MakePlanarizer(nullptr, 0, allocProc, freeProc, nullptr, 0, 2048, &yRun, &options);
  // The destructor does not run when a constructor throws, so ops, already owned, has to be
  // deleted here.
  if (!fPlanarizer) {
    // A world without a planarizer could do nothing; say so the way the drawing core reports
    // exhausted memory rather than handing out an object that would crash on first use.
    delete fOps;
    fOps = nullptr;
    throw std::bad_alloc();
  }
  fPlanarizer->SetGridScale(GridScaleFor(halfExtent));
}

IPlanarWorld::~IPlanarWorld() {
  fPlanarizer->DeleteMe();
  delete fOps;
}

bool IPlanarWorld::failed() const { return errorCode() != 0; }
int IPlanarWorld::errorCode() const { return PlnrGetErrorStatus(fPlanarizer); }
float IPlanarWorld::gridScale() const { return fPlanarizer->GridScale(); }
float IPlanarWorld::reach() const { return kGridLimit / gridScale(); }

IPlanarMap::IPlanarMap(IPlanarWorld& world) : fPlanarizer(world.planarizer()), fOps(world.colorOps()) {
  makeMap();
  if (!fMap) throw std::bad_alloc();
}

IPlanarMap::~IPlanarMap() {
  if (fMap) fMap->Delete();
}

void IPlanarMap::makeMap() {
  fCount = -1;
  // Any exception becomes a null fMap, which the two callers report differently: the constructor
  // throws, while clear() records the failure on the planarizer.
  try {
    fMap = new (fPlanarizer) TPlnrMap(fPlanarizer, fOps, static_cast<TPlanarMap*>(nullptr));
  } catch (...) {
    fMap = nullptr;
  }
}

void IPlanarMap::clear() {
  if (fMap) fMap->Delete();
  fMap = nullptr;
  makeMap();
  // Without storage the map can hold nothing; the world's status tells callers why.
  if (!fMap) fPlanarizer->Fail(TPlanarizer::kOutOfMemory);
}

void* IPlanarMap::nullColor() const { return fOps->fClearColor; }

void IPlanarMap::beginPath() {
  // Marks the cached region count stale. endPath does not do so again, so flatten only once the
  // path is ended.
  fCount = -1;
  fPlanarizer->StartCompoundPath();
}

void IPlanarMap::moveTo(float x, float y) { fPlanarizer->MoveTo(double(x), double(y)); }
void IPlanarMap::lineTo(float x, float y) { fPlanarizer->LineTo(double(x), double(y), 0); }
void IPlanarMap::curveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
  fPlanarizer->CurveTo(double(x1), double(y1), double(x2), double(y2), double(x3), double(y3), 0);
}
void IPlanarMap::close() { fPlanarizer->ClosePath(0, 0); }

void IPlanarMap::endPath(void* colour) {
  if (!fMap) {
    fPlanarizer->Fail(TPlanarizer::kOutOfMemory);
    return;
  }
  fPlanarizer->EndCompoundPath(fMap, 1, colour, fOps->fClearColor, fOps, 0);
}

long IPlanarMap::flatten(bool withClear) {
  if (fCount < 0) {
    // A null map counts as 0 regions, which also keeps visit from dereferencing it. The result is
    // cached, so a later call with another withClear returns the same count.
    fCount = fMap ? fMap->Flatten(1, 0, 0, withClear ? 0 : 1, nullptr) : 0;
  }
  return fCount;
}

void IPlanarMap::visit(OutputConsumer& consumer, bool withClear) {
  if (flatten(withClear) < 1) return;
  fMap->StartAREnumeration(0, -1, 0);
  unsigned skipped = 0;
  while (fMap->AdvanceAR(skipped)) {
    if (consumer.done()) return;
    void* colour = fMap->GetARColor();
    // A declined region gets neither receive nor endAtomicRegion calls.
    if (!consumer.beginAtomicRegion(colour)) continue;
    // The pointer passes through void*, so it must go in as exactly the OutputConsumer* that
    // callBack casts back to.
    fMap->GetARPaths(callBack, &consumer, 1, fPlanarizer->GridScale());
    consumer.endAtomicRegion(colour);
  }
}

bool IPlanarMap::failed() const { return errorCode() != 0; }
int IPlanarMap::errorCode() const { return PlnrGetErrorStatus(fPlanarizer); }

void callBack(void* consumer, int first, int last, int line, double x0, double y0, double x1, double y1, double x2,
              double y2, double x3, double y3, PlnrPathEnumData*) {
  static_cast<IPlanarMap::OutputConsumer*>(consumer)->receive(first != 0, last != 0, line != 0, float(x0), float(y0),
                                                               float(x1), float(y1), float(x2), float(y2),
                                                               float(x3), float(y3));
}

}  // namespace planarmap
