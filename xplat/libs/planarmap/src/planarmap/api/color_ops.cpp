/*
 * Carries each colour in the bits of a void pointer, so no colour needs storage of its own. One
 * algebra unites bit sets with OR; the other unpacks RGBA bytes, blends them and repacks them. The
 * factory makes either algebra with new, leaving the caller to delete it, and turns float channels
 * into the packed form and back.
 */
#include "xplat/libs/planarmap/src/planarmap/api/color_ops.h"

#include <new>

namespace planarmap {

namespace {

uintptr_t Bits(void* c) { return reinterpret_cast<uintptr_t>(c); }
void* AsColor(uintptr_t bits) { return reinterpret_cast<void*>(bits); }
OpacityColorOps::Color Packed(void* c) { return OpacityColorOps::Color(Bits(c)); }

}  // namespace

bool BooleanColorOps::IsNilPotent(void*) { return false; }
void* BooleanColorOps::Composite(void* top, void* bottom) { return AsColor(Bits(top) | Bits(bottom)); }
bool BooleanColorOps::CompEqual(void* a, void* b, void* c, void* d) {
  return Equivalent(Composite(a, c), Composite(b, d));
}
bool BooleanColorOps::Equivalent(void* a, void* b) { return a == b; }

bool OpacityColorOps::IsNilPotent(void* c) { return (Packed(c) >> 24) == 255; }
void* OpacityColorOps::Composite(void* top, void* bottom) { return AsColor(composite(Packed(bottom), Packed(top))); }
bool OpacityColorOps::CompEqual(void* a, void* b, void* c, void* d) {
  return composite(Packed(c), Packed(a)) == composite(Packed(d), Packed(b));
}
bool OpacityColorOps::Equivalent(void* a, void* b) { return a == b; }

OpacityColorOps::Color OpacityColorOps::composite(Color bottom, Color top) {
  const uint64_t at = top >> 24;
  const uint64_t ab = bottom >> 24;
  // The subtracted quotient rounds down, so a rounds up, which keeps every channel below within
  // 255. It is 0 just when both alphas are 0, and the early return then avoids dividing by zero.
  const uint64_t a = 255 - (255 - at) * (255 - ab) / 255;
  if (a == 0) return 0;
  Color result = Color(a) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint64_t ct = (top >> shift) & 0xFF;
    const uint64_t cb = (bottom >> shift) & 0xFF;
    // Weighs each channel by its share of the resulting alpha. Blue 255 at alpha 128 over opaque
    // red gives blue 128 and red 127.
    const uint64_t c = (255 * at * ct + (255 - at) * ab * cb) / (255 * a);
    result |= Color(c) << shift;
  }
  return result;
}

ColorOps* ColorOpsFactory::boolean() { return new BooleanColorOps(); }
ColorOps* ColorOpsFactory::opacity() { return new OpacityColorOps(); }

void* ColorOpsFactory::convert(const float* rgba) {
  uintptr_t packed = 0;
  for (int i = 0; i < 4; ++i) {
    const float scaled = rgba[i] * 255.0f;
    packed |= (uintptr_t(uint32_t(scaled)) & 0xFF) << (8 * i);
  }
  return AsColor(packed);
}

void ColorOpsFactory::convert(void* colour, float* rgba) {
  const uintptr_t packed = Bits(colour);
  for (int i = 0; i < 4; ++i) rgba[i] = float(double((packed >> (8 * i)) & 0xFF) / 255.0);
}

}  // namespace planarmap
