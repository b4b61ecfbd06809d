#pragma once

#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_color_methods.h"

namespace planarmap {

// The colour algebra a planar world composites with.
class ColorOps : public TPlnrColorMethods {};

// Bit sets united with OR: the eraser and outline flattening.
class BooleanColorOps : public ColorOps {
 public:
  bool IsNilPotent(void* c) override;
  void* Composite(void* top, void* bottom) override;
  bool CompEqual(void* a, void* b, void* c, void* d) override;
  bool Equivalent(void* a, void* b) override;
};

// Straight 8-bit RGBA packed R, G, B, A from the low byte up, composited "over": the paint bucket.
class OpacityColorOps : public ColorOps {
 public:
  using Color = uint32_t;

  bool IsNilPotent(void* c) override;
  void* Composite(void* top, void* bottom) override;
  bool CompEqual(void* a, void* b, void* c, void* d) override;
  bool Equivalent(void* a, void* b) override;

  static Color composite(Color bottom, Color top);
};

class ColorOpsFactory {
 public:
  static ColorOps* boolean();
  static ColorOps* opacity();
  // Channels in [0, 1], truncated to bytes; no clamping.
  static void* convert(const float* rgba);
  static void convert(void* colour, float* rgba);
};

}  // namespace planarmap
