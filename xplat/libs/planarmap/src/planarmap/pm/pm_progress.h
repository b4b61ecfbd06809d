#pragma once

class TPlanarizer;

// Reports the progress of the sweeps of one planarizer: DoProgress is called once per interval of
// end-point events.
class TPMProgress {
 public:
  virtual ~TPMProgress() = default;
  virtual void DoProgress() {}

  long counter = 0;
  long interval = 0;

  // The planarizer's progress object, or null.
  static TPMProgress* Of(TPlanarizer* planarizer);
};
