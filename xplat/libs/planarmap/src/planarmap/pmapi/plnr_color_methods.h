#pragma once

#include <cstddef>

// How region colours composite. The planar map never looks inside a colour: every question about
// colours goes through one of these objects.
class TPlnrColorMethods {
 public:
  virtual ~TPlnrColorMethods() = default;

  virtual void* Copy(void* c);
  // True when c hides everything below it.
  virtual bool IsNilPotent(void* c);
  // a, lying over b, hides b.
  virtual bool KnocksOut(void* a, void* b);
  virtual void* Composite(void* top, void* bottom);
  // Whether Composite(a, c) equals Composite(b, d).
  virtual bool CompEqual(void* a, void* b, void* c, void* d);
  virtual bool Equivalent(void* a, void* b);
  virtual bool IsMerged(void* c);
  virtual bool IsMergable(void* a, void* b);
  virtual void* Merge(void* a, void* b);
  virtual void DeleteColor(void* c);
  // Called when the planar-map object that uses these methods is deleted.
  virtual void DeleteAll();
  virtual int Compare(void* a, void* b);
  virtual void DbgStr(void* c, char* buffer, std::size_t length);

  bool IsClear(void* c) const { return c == fClearColor || c == fSecondClearColor; }

  void* fClearColor = nullptr;
  void* fSecondClearColor = nullptr;
  void* fDegenCheckColor = nullptr;
  void* fMergeFlag = nullptr;
};
