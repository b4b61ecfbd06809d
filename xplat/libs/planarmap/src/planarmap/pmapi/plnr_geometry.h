#pragma once

class TPlnrGeometry;

// Opaque handles through which the engine walks entered objects. Every object starts with the
// reader that owns it.
struct PlnrObjectStrg {
  TPlnrGeometry* fReader = nullptr;
};
struct PlnrPathStrg {};
struct PlnrCurveStrg {};

// The reader of entered objects: the engine turns objects into sweep events through it.
// A path is a ring of curves entered at its closing curve.
class TPlnrGeometry {
 public:
  virtual ~TPlnrGeometry() = default;

  virtual int GetObjFillType(PlnrObjectStrg* object) = 0;
  virtual void GetObjColors(PlnrObjectStrg* object, void*& inside, void*& outside) = 0;
  // The first path when path is null.
  virtual PlnrPathStrg* GetNextPath(PlnrObjectStrg* object, PlnrPathStrg* path) = 0;
  virtual PlnrCurveStrg* GetFirstCurve(PlnrPathStrg* path) = 0;
  virtual PlnrCurveStrg* GetPrevCurve(PlnrCurveStrg* curve) = 0;
  virtual PlnrCurveStrg* GetNextCurve(PlnrCurveStrg* curve) = 0;
  virtual void GetStartPoint(PlnrPathStrg* path, int& x, int& y) = 0;
  virtual void GetCurveStart(PlnrCurveStrg* curve, int& x, int& y) = 0;
  // A cubic fills all six values and answers 0; a line fills only the end point (x3, y3) and
  // answers 1.
  virtual int GetCurvePoints(PlnrCurveStrg* curve, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3) = 0;
  virtual unsigned GetObjZNum(PlnrObjectStrg* object) = 0;

  // Raises an assertion failure for an object of another reader.
  void VerifyPlnrObject(PlnrObjectStrg* object) const;
};
