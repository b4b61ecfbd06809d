#pragma once

#include "xplat/libs/planarmap/src/planarmap/api/color_ops.h"

class TPlanarizer;
class TPlnrMap;
struct PlnrPathEnumData;

namespace planarmap {

// The memory procedures a world hands to its planarizer: plain malloc and free.
void* allocProc(unsigned long size, void* refCon);
void freeProc(void* block, void* refCon);

// A bounded piece of the plane with one colour algebra; its maps share its planarizer.
class IPlanarWorld {
 public:
  // Takes ownership of ops (also when construction fails). Coordinates entered into maps of this
  // world must stay within halfExtent of the origin. Throws std::bad_alloc when the planarizer
  // cannot be made.
  IPlanarWorld(ColorOps* ops, float halfExtent);
  // Every map of the world must be destroyed first.
  ~IPlanarWorld();
  IPlanarWorld(const IPlanarWorld&) = delete;
  IPlanarWorld& operator=(const IPlanarWorld&) = delete;

  // True once the planarizer has failed: from then on the world ignores paths and every flattening
  // yields no regions, so an empty visit means "failed", not "nothing there".
  bool failed() const;
  // The planarizer's sticky error code; 0 while the world is sound.
  int errorCode() const;
  float gridScale() const;
  // How far from the origin entered coordinates may lie at this world's grid scale.
  float reach() const;

  TPlanarizer* planarizer() const { return fPlanarizer; }
  ColorOps* colorOps() const { return fOps; }

 private:
  TPlanarizer* fPlanarizer = nullptr;
  ColorOps* fOps = nullptr;
};

// One map of coloured closed paths, flattened into atomic regions with exact boundaries.
class IPlanarMap {
 public:
  // Receives the atomic regions of a visit.
  class OutputConsumer {
   public:
    // True stops the walk before the next region.
    virtual bool done() = 0;
    // A region of this colour begins; true asks for its boundary.
    virtual bool beginAtomicRegion(void* colour) = 0;
    // One piece of a boundary path. first marks the first piece of a closed path, last its closing
    // piece, line a straight piece (which still comes as a cubic with its controls on its ends).
    virtual void receive(bool first, bool last, bool line, float x0, float y0, float x1, float y1, float x2,
                         float y2, float x3, float y3) = 0;
    // The region whose boundary was asked for is complete.
    virtual void endAtomicRegion(void* colour) = 0;

   protected:
    ~OutputConsumer() = default;
  };

  // Throws std::bad_alloc when the map's storage cannot be made.
  explicit IPlanarMap(IPlanarWorld& world);
  ~IPlanarMap();
  IPlanarMap(const IPlanarMap&) = delete;
  IPlanarMap& operator=(const IPlanarMap&) = delete;

  // Empties the map: as after construction.
  void clear();
  void* nullColor() const;

  // One compound path: any number of closed contours whose non-zero winding area gets one colour.
  void beginPath();
  void moveTo(float x, float y);
  void lineTo(float x, float y);
  void curveTo(float x1, float y1, float x2, float y2, float x3, float y3);
  void close();
  void endPath(void* colour);

  // The number of atomic regions; flattens only after a change. The withClear of the first call after
  // a change decides whether clear-coloured regions are kept.
  long flatten(bool withClear);
  void visit(OutputConsumer& consumer, bool withClear);

  // The world's failure status, as seen from this map.
  bool failed() const;
  int errorCode() const;

 private:
  void makeMap();

  TPlanarizer* fPlanarizer;
  TPlnrMap* fMap = nullptr;
  ColorOps* fOps;
  long fCount = -1;
};

// Hands one piece of a region's boundary from the engine to an OutputConsumer (the user pointer).
void callBack(void* consumer, int first, int last, int line, double x0, double y0, double x1, double y1, double x2,
              double y2, double x3, double y3, PlnrPathEnumData* enumData);

}  // namespace planarmap
