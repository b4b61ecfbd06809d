/*
 * Checks how TUserGeometry turns Moveto, Lineto, Curveto and ClosePath calls into stored paths.
 * Tests draw through the geometry, finish the object with GetObj, and read it back through the
 * reader interface as plain Segment lists. Each path is a ring of segments whose entry is the last
 * one, so reading begins at the entry's successor. Further tests cover closing lines, edge
 * information, splitting of cubics, object numbers, event estimates and the tangent helpers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/tests/stub_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/simple_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

namespace {

void* BlockAlloc(unsigned long size, void*) { return std::malloc(size); }
void BlockRelease(void* block, void*) { std::free(block); }

struct Segment {
  int kind;  // 1 line, 0 cubic (as GetCurvePoints answers)
  int x0, y0;
  int x1, y1, x2, y2, x3, y3;
  bool operator==(const Segment&) const = default;
};

// Each member is built from the one before it, so the declaration order matters: the zone takes
// its blocks from base, and the geometry is given the zone.
struct Fixture : ::testing::Test {
  TProcPtrAlloc base{BlockAlloc, BlockRelease, nullptr, 4096, 0, 2};
  TZoneAllocator* zone = new (&base) TZoneAllocator(&base, 2048, 2);
  TUserGeometry geometry{zone, nullptr};
  ~Fixture() override {
    geometry.Delete(nullptr);
    // Comes last, because the zone and what the geometry placed in it use memory obtained from
    // base.
    base.ReturnMemToBase();
  }

  // The paths of an object read back through the reader, each ring from its first segment.
  std::vector<std::vector<Segment>> Read(PlnrObjectStrg* object) {
    TPlnrGeometry* reader = geometry.Reader();
    std::vector<std::vector<Segment>> paths;
    for (PlnrPathStrg* path = reader->GetNextPath(object, nullptr); path; path = reader->GetNextPath(object, path)) {
      std::vector<Segment> segments;
      // The entry is the ring's last segment, so its successor is the first one drawn, and the
      // loop stops after handling the entry itself. A ring of one segment is its own successor and
      // is read exactly once.
      PlnrCurveStrg* entry = reader->GetFirstCurve(path);
      PlnrCurveStrg* curve = reader->GetNextCurve(entry);
      for (;;) {
        Segment s{};
        reader->GetCurveStart(curve, s.x0, s.y0);
        s.kind = reader->GetCurvePoints(curve, s.x1, s.y1, s.x2, s.y2, s.x3, s.y3);
        // A line has no control points, so these fields are zeroed to match what Line() builds,
        // whatever the reader left in them.
        if (s.kind == 1) s.x1 = s.y1 = s.x2 = s.y2 = 0;
        segments.push_back(s);
        // Stepping forward and back must return to the same curve, which checks the links in both
        // directions.
        EXPECT_EQ(reader->GetPrevCurve(reader->GetNextCurve(curve)), curve);
        if (curve == entry) break;
        curve = reader->GetNextCurve(curve);
      }
      paths.push_back(segments);
    }
    return paths;
  }
};

// The end point of a line goes into x3, y3, the same fields that hold the end of a cubic.
Segment Line(int x0, int y0, int x, int y) { return {1, x0, y0, 0, 0, 0, 0, x, y}; }

TEST_F(Fixture, MovetoTwiceKeepsOnePathWithTheSecondStart) {
  geometry.NewObject();
  geometry.Moveto(1, 1);
  geometry.Moveto(5, 5);
  geometry.Lineto(9, 5, 0);
  PlnrObjectStrg* obj = geometry.GetObj(1, nullptr, nullptr);
  auto paths = Read(obj);
  ASSERT_EQ(paths.size(), 1u);
  // The single drawn line ends away from (5, 5), so finishing the object adds the line back to the
  // start.
  EXPECT_EQ(paths[0], (std::vector<Segment>{Line(5, 5, 9, 5), Line(9, 5, 5, 5)}));
  int x, y;
  geometry.Reader()->GetStartPoint(geometry.Reader()->GetNextPath(obj, nullptr), x, y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
}

TEST_F(Fixture, ClosingRules) {
  geometry.NewObject();
  // Back at its start: no extra closing segment.
  geometry.Moveto(0, 0);
  geometry.Lineto(10, 0, 3);
  geometry.Lineto(10, 10, 3);
  geometry.Lineto(0, 0, 3);
  geometry.ClosePath(7);
  // Ending elsewhere: a closing line carrying the close's edge information.
  geometry.Moveto(20, 0);
  geometry.Lineto(30, 0, 3);
  geometry.Lineto(30, 10, 3);
  geometry.ClosePath(7);
  // Ended implicitly: the closing line has edge information 0.
  geometry.Moveto(40, 0);
  geometry.Lineto(50, 0, 3);
  geometry.Lineto(50, 10, 3);
  // GetObj also ends the third path, which is still open.
  TUserObj* obj = static_cast<TUserObj*>(geometry.GetObj(2, (void*)5, (void*)6));
  auto paths = Read(obj);
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0].size(), 3u);
  EXPECT_EQ(paths[1].size(), 3u);
  EXPECT_EQ(paths[1][2], Line(30, 10, 20, 0));
  EXPECT_EQ(paths[2][2], Line(50, 10, 40, 0));
  const TUserPath* p = obj->firstPath;
  // closed records an explicit ClosePath, not whether the ends meet: the third path also gets its
  // closing line but keeps 0.
  EXPECT_EQ(p->closed, 1);
  EXPECT_EQ(p->next->last->edgeInfo, 7);
  EXPECT_EQ(p->next->next->closed, 0);
  EXPECT_EQ(p->next->next->last->edgeInfo, 0);
  // Three segments per path: the first drew all three itself, the other two drew two and gained a
  // closing line.
  EXPECT_EQ(obj->CountSegs(), 9);
  void *in, *out;
  geometry.Reader()->GetObjColors(obj, in, out);
  EXPECT_EQ(in, (void*)5);
  EXPECT_EQ(out, (void*)6);
  EXPECT_EQ(geometry.Reader()->GetObjFillType(obj), 2);
}

TEST_F(Fixture, LinetoAfterCloseStartsAtTheLastEndPoint) {
  geometry.Moveto(0, 0);  // makes the object implicitly
  geometry.Lineto(10, 0, 0);
  geometry.Lineto(10, 10, 0);
  geometry.ClosePath(0);
  // With no Moveto after the close, this line opens a second path by itself.
  geometry.Lineto(20, 20, 0);
  auto paths = Read(geometry.GetObj(1, nullptr, nullptr));
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1][0], Line(10, 10, 20, 20));  // the end before the closing line
}

TEST_F(Fixture, DegenerateSegmentsAndOverride) {
  geometry.NewObject();
  geometry.Moveto(0, 0);
  geometry.Lineto(0, 0, 1);                   // to itself: dropped
  geometry.Curveto(0, 0, 10, 10, 10, 10, 4);  // controls on its ends: a line
  geometry.Lineto(0, 10, 0);
  geometry.ClosePath(2);
  geometry.OverrideStartEdgeInfo(9);
  TUserObj* obj = static_cast<TUserObj*>(geometry.GetObj(1, nullptr, nullptr));
  auto paths = Read(obj);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0], (std::vector<Segment>{Line(0, 0, 10, 10), Line(10, 10, 0, 10), Line(0, 10, 0, 0)}));
  // The override lands on the ring's last segment, here the closing line, and replaces its 2 with
  // 9. The first segment keeps the 4 given to Curveto, and the 1 of the dropped line appears
  // nowhere.
  EXPECT_EQ(obj->firstPath->last->edgeInfo, 9);
  EXPECT_EQ(obj->firstPath->last->next->edgeInfo, 4);
}

TEST_F(Fixture, LoopyCubicIsSplitAtTheMeanOfItsExtrema) {
  geometry.NewObject();
  geometry.Moveto(0, 0);
  // The control heights 0, 10, -10, 0 swing up and then down, which is the back and forth that
  // causes a split.
  geometry.Curveto(100, 10, 200, -10, 300, 0, 5);
  geometry.Moveto(0, 100);
  geometry.Curveto(100, 110, 200, 110, 300, 100, 5);
  PlnrObjectStrg* obj = geometry.GetObj(1, nullptr, nullptr);
  auto paths = Read(obj);
  ASSERT_EQ(paths.size(), 2u);
  ASSERT_EQ(paths[0].size(), 3u);  // head, tail, closing line
  const Segment& head = paths[0][0];
  const Segment& tail = paths[0][1];
  EXPECT_EQ(head.kind, 0);
  EXPECT_EQ(tail.kind, 0);
  EXPECT_EQ(head.x3, tail.x0);
  EXPECT_EQ(head.y3, tail.y0);
  // The split point is the curve at the mean of its two y-extrema, on the 1/8 grid shifted back.
  const CBezCubicCrv scaled{0, 0, 800, 80, 1600, -80, 2400, 0};
  CDiff3Context dy;
  dy.Init(scaled, 1);
  double t[2];
  ASSERT_EQ(dy.ExtremalT(t), 2);
  IPoint split;
  scaled.EvalAt((t[0] + t[1]) / 2, split);
  EXPECT_EQ(head.x3, split.x >> 3);
  EXPECT_EQ(head.y3, split.y >> 3);
  EXPECT_EQ(tail.x3, 300);
  EXPECT_EQ(tail.y3, 0);
  // The control polygon with y 0, 10, 10, 0 does not go back and forth: stored whole.
  ASSERT_EQ(paths[1].size(), 2u);
  EXPECT_EQ(paths[1][0], (Segment{0, 0, 100, 100, 110, 200, 110, 300, 100}));
}

TEST_F(Fixture, ObjectsAndZNumbers) {
  // No object has been started yet, which gives null rather than an exception.
  EXPECT_EQ(geometry.GetObj(1, nullptr, nullptr), nullptr);
  PlnrObjectStrg* a = geometry.NewObject();
  geometry.Moveto(0, 0);
  geometry.Lineto(5, 5, 0);
  EXPECT_EQ(geometry.GetObj(1, nullptr, nullptr), a);
  PlnrObjectStrg* b = geometry.NewObject();
  // An object without any path is still returned, and reading it back below gives no paths.
  EXPECT_EQ(geometry.GetObj(1, nullptr, nullptr), b);
  EXPECT_EQ(geometry.Reader()->GetObjZNum(b), geometry.Reader()->GetObjZNum(a) + 1);
  EXPECT_EQ(Read(b).size(), 0u);
  geometry.DeleteObj(a);
  geometry.DeleteObj(b);

  // An object of another reader is refused.
  TUserGeomProcs other;
  TUserObj foreign{};
  // Only the owner is set in an otherwise zeroed object; it names a different reader of the same
  // class, so the class alone is not enough to be accepted.
  foreign.fReader = &other;
  EXPECT_THROW(geometry.Reader()->GetObjZNum(&foreign), CSSException);
  // A reader of another kind cannot back a geometry.
  struct Other : TUserGeomProcs {};
  Other derived;
  // A class derived from TUserGeomProcs is accepted, while the stub, which shares only the
  // TPlnrGeometry interface, is refused.
  EXPECT_NO_THROW(TUserGeometry(zone, &derived));
  geometry_testing::StubGeometry notUser;
  EXPECT_THROW(TUserGeometry(zone, &notUser), CSSException);
}

TEST_F(Fixture, LineWithoutACurrentPointIsAUserError) {
  geometry.NewObject();
  try {
    // NewObject sets no current point, so this line has nowhere to start.
    geometry.Lineto(1, 1, 0);
    FAIL();
  } catch (const CSSException& e) {
    EXPECT_EQ(e.Type(), kSSUserError);
  }
}

TEST_F(Fixture, EventEstimates) {
  geometry.NewObject();
  geometry.Moveto(0, 0);  // a triangle: one maximum, one minimum
  geometry.Lineto(10, 0, 0);
  geometry.Lineto(5, 10, 0);
  geometry.Moveto(0, 0);  // a zigzag: up, down, up, down
  geometry.Lineto(1, 10, 0);
  geometry.Lineto(2, 0, 0);
  geometry.Lineto(3, 10, 0);
  geometry.Lineto(4, 0, 0);
  geometry.Moveto(0, 0);  // flat: no reversal
  geometry.Lineto(10, 0, 0);
  geometry.Lineto(20, 0, 0);
  TUserObj* obj = static_cast<TUserObj*>(geometry.GetObj(1, nullptr, nullptr));
  const TUserPath* triangle = obj->firstPath;
  const TUserPath* zigzag = triangle->next;
  const TUserPath* flat = zigzag->next;
  // The walk starts with the closing segment, so the turn back into it is not counted.
  EXPECT_EQ(triangle->EstimatePMEvents(), 1);      // 1 reversal -> 1
  // The flat closing line adds no turn, and the heights 0, 10, 0, 10, 0 then change direction
  // three times.
  EXPECT_EQ(zigzag->EstimatePMEvents(), 4);        // 3 reversals -> 4
  EXPECT_EQ(flat->EstimatePMEvents(), 3);
  // Four drawn lines plus the closing one.
  EXPECT_EQ(zigzag->CountSegs(), 5);
  TUserPath empty{};
  EXPECT_EQ(empty.EstimatePMEvents(), 0);
}

TEST(Tangents, FirstNonZeroDifference) {
  double dx, dy;
  const float line[] = {0, 0, 3, 4};
  EXPECT_DOUBLE_EQ(GetStartTan(line, 2, dx, dy), 5);
  const float cubic[] = {1, 1, 1, 1, 1, 1, 4, 5};
  // The first three points coincide, so the tangent comes from the fourth: (4, 5) - (1, 1) = (3,
  // 4), of length 5.
  EXPECT_DOUBLE_EQ(GetStartTan(cubic, 4, dx, dy), 5);
  EXPECT_DOUBLE_EQ(dx, 3);
  const float point[] = {1, 1, 1, 1, 1, 1, 1, 1};
  // With all points equal no difference is left to use, and the length 0 reports that.
  EXPECT_DOUBLE_EQ(GetStartTan(point, 4, dx, dy), 0);
  // Three points are neither a line (2) nor a cubic (4), so the count is refused.
  EXPECT_THROW(GetStartTan(cubic, 3, dx, dy), CSSException);
  const double endCubic[] = {0, 0, 3, 4, 6, 8, 6, 8};
  // The last two points coincide, so the step back goes to (3, 4): (6, 8) - (3, 4) = (3, 4). The
  // result points forward along the curve, and its length is 5, not the 10 of the whole chord.
  EXPECT_DOUBLE_EQ(GetEndTan(endCubic, 4, dx, dy), 5);
  EXPECT_DOUBLE_EQ(dx, 3);
  EXPECT_DOUBLE_EQ(dy, 4);
  const double endLine[] = {1, 1, 1, 2};
  EXPECT_DOUBLE_EQ(GetEndTan(endLine, 2, dx, dy), 1);
}

}  // namespace
