/*
 * Checks the colour algebras and conversions directly on packed values, without a planarizer. The
 * algebras are used through the ColorOps interface as the factory returns them, so inherited
 * methods such as KnocksOut are covered along with the overrides.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "xplat/libs/planarmap/src/planarmap/api/color_ops.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace planarmap {
namespace {

void* C(uintptr_t bits) { return reinterpret_cast<void*>(bits); }
uintptr_t B(void* c) { return reinterpret_cast<uintptr_t>(c); }

TEST(ColorOps, BaseMethodsLetTheTopColourWin) {
  TPlnrColorMethods base;
  EXPECT_EQ(B(base.Composite(C(3), C(5))), 3u);
  EXPECT_FALSE(base.KnocksOut(C(3), C(5)));
  // The base calls even identical colours different, so an algebra must override this for equal
  // colours to match.
  EXPECT_FALSE(base.Equivalent(C(3), C(3)));
  EXPECT_THROW(base.Compare(C(1), C(2)), CSSException);
  // Filled with non-zero bytes so that the 0 found afterwards must have been written by DbgStr.
  char buffer[4] = {'x', 'x', 'x', 'x'};
  base.DbgStr(C(1), buffer, sizeof buffer);
  EXPECT_EQ(buffer[0], 0);
}

TEST(ColorOps, BooleanColoursUnite) {
  std::unique_ptr<ColorOps> ops(ColorOpsFactory::boolean());
  EXPECT_EQ(B(ops->Composite(C(1), C(2))), 3u);
  // Compares the first over the third with the second over the fourth: 1|2 and 3|0 are both 3,
  // while 4|0 below is 4.
  EXPECT_TRUE(ops->CompEqual(C(1), C(3), C(2), C(0)));
  EXPECT_FALSE(ops->CompEqual(C(1), C(4), C(2), C(0)));
  EXPECT_FALSE(ops->KnocksOut(C(7), C(1)));
  EXPECT_TRUE(ops->Equivalent(C(5), C(5)));
  EXPECT_EQ(ops->fClearColor, nullptr);
}

struct OverCase {
  uint32_t top, bottom, expected;
};

TEST(ColorOps, OpacityOver) {
  const OverCase cases[] = {
      {0x800000FF, 0x00000000, 0x800000FF},  // half red over nothing keeps its alpha
      {0x00000000, 0x00000000, 0x00000000},  // two transparent colours
      {0xFF00FF00, 0xFF0000FF, 0xFF00FF00},  // an opaque top wins
      {0x80FF0000, 0xFF0000FF, 0xFF80007F},  // half blue over opaque red
  };
  for (const OverCase& c : cases) {
    // The static composite takes the bottom first, the virtual Composite the top first.
    EXPECT_EQ(OpacityColorOps::composite(c.bottom, c.top), c.expected) << std::hex << c.top << " over " << c.bottom;
  }
  std::unique_ptr<ColorOps> ops(ColorOpsFactory::opacity());
  EXPECT_EQ(B(ops->Composite(C(0x80FF0000), C(0xFF0000FF))) >> 24, 255u);
  EXPECT_TRUE(ops->IsNilPotent(C(0xFF123456)));
  // Alpha 254 is the nearest miss: only 255 hides everything beneath.
  EXPECT_FALSE(ops->IsNilPotent(C(0xFE123456)));
  EXPECT_TRUE(ops->KnocksOut(C(0xFF000000), C(0x80FFFFFF)));
}

TEST(ColorOps, Convert) {
  const float red[4] = {1, 0, 0, 1};
  EXPECT_EQ(B(ColorOpsFactory::convert(red)), 0xFF0000FFu);
  const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  // 0.5 * 255 is 127.5, truncated to 127, or 0x7F; rounding would give 0x80.
  EXPECT_EQ(B(ColorOpsFactory::convert(grey)), 0x7F7F7F7Fu);
  float back[4];
  ColorOpsFactory::convert(C(0xFF0000FF), back);
  EXPECT_FLOAT_EQ(back[0], 1.0f);
  EXPECT_FLOAT_EQ(back[1], 0.0f);
  EXPECT_FLOAT_EQ(back[3], 1.0f);
}

}  // namespace
}  // namespace planarmap
