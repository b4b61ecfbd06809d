/*
 * Checks how an offset object picks its coordinate space, meaning the centre and scale that carry
 * input onto the grid, and how that scale is written back into the parameters. The table-driven
 * test goes through MakeFacadeOffsetObject, while two of the others call MakeOffsetObj directly to
 * reach the failure and no-points cases.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "xplat/libs/offsetpath/src/offsetpath/api/offset_callbacks.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"

namespace offsetpath {
namespace {

OffsetParams FacadeLike(float offset1, float offset2 = 0) {
    return OffsetParams(kOffsetArea, offset1, offset2, kCapRound, kJoinRound, 0, static_cast<VNMOffsetWNRule>(2), 0,
                        0, 0, 0.1f, nullptr, 0, 1.0, false, 0.1f, false);
}

// An allocator that fails on every request, used to force the out-of-memory paths.
void* NoMemory(unsigned long, void*) { return nullptr; }

struct SpaceCase {
    const char* name;
    float x0, x1, y0, y1;
    float offset1, offset2;
    double scale;
};

class OffsetSpace : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(OffsetSpace, ScaleIsARoundNumberThatFitsTheGrid) {
    const SpaceCase& c = GetParam();
    OffsetParams params = FacadeLike(c.offset1, c.offset2);
    // params is rescaled in place by this call, so the expectations below start from the distances
    // in c, which stay in input units.
    auto object = MakeFacadeOffsetObject(params, c.x0, c.x1, c.y0, c.y1, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_NEAR(object->Scale(), c.scale, c.scale * 1e-9);
    EXPECT_FLOAT_EQ(float(object->XOffset()), (c.x0 + c.x1) / 2);
    EXPECT_FLOAT_EQ(float(object->YOffset()), (c.y0 + c.y1) / 2);
    EXPECT_EQ(params.status, 0);
    // the lengths of the parameters are now in offset-space units
    EXPECT_FLOAT_EQ(params.offset1, float(c.offset1 * object->Scale()));
    EXPECT_FLOAT_EQ(params.unitLength, float(object->Scale()));
    // The case with scale 7.5 needs the lower limit, since 0.1 * 7.5 is only 0.75; at 36000 the
    // flatness is 3600 and the limit plays no part.
    EXPECT_GE(params.flatness, 2.0f);
}

// The first three cases share one scale: it depends on the size of the box and not its position,
// and on the magnitude of the distance and not its sign. The names become part of the test names,
// so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    OffsetObject, OffsetSpace,
    ::testing::Values(SpaceCase{"Figure200x100By10", 0, 200, 0, 100, 10, 0, 36000},
                      SpaceCase{"OffCentre", 1000, 1200, -50, 50, 10, 0, 36000},
                      SpaceCase{"Shrinking", 0, 200, 0, 100, -10, 0, 36000},
                      SpaceCase{"TinyBoxCapped", 0, 0.001f, 0, 0.001f, 0, 0, 100000},
                      SpaceCase{"TwoUnitBoxCapped", -1, 1, -1, 1, 0, 0, 100000},
                      // r = 2306.6 rounds down in steps of 0.2 to 2200
                      SpaceCase{"PageSized", -1800, 1800, -1800, 1800, 0.01f, 0, 2200},
                      // M = 0.2 + 1.333 * 500: r = 1683.4 rounds down in steps of 0.1 to 1600
                      SpaceCase{"SecondDistanceWidensTheMargin", -1800, 1800, -1800, 1800, 0, 500, 1600},
                      // r = 7.9 rounds to 7.5 in steps of a half
                      SpaceCase{"LargeOffset", 0, 200, 0, 100, 400000, 0, 7.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OffsetObject, FailedPlanarizerMeansNoObjectAndStatusOne) {
    OffsetParams params = FacadeLike(1);
    // Two points as x, y pairs, the opposite corners of the box; the 2 passed below counts points,
    // not floats.
    const float box[4] = {0, 0, 10, 10};
    auto object = TOffsetObject::MakeOffsetObj(NoMemory, offsetFree, nullptr, 0, params, 2, box, nullptr, nullptr,
                                               nullptr);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(params.status, 1);
}

// The same allocation failure that makes MakeOffsetObj return null surfaces here as an exception,
// so callers of the facade function get no null object to test for in this case.
TEST(OffsetObject, FacadeRefusesToRunWithoutAnOffsetObject) {
    OffsetParams params = FacadeLike(1);
    EXPECT_THROW(MakeFacadeOffsetObject(params, 0, 10, 0, 10, nullptr, NoMemory, offsetFree), std::bad_alloc);
}

TEST(OffsetObject, NoPointsCentreTheSpaceOnTheOrigin) {
    OffsetParams params = FacadeLike(0);
    auto object = TOffsetObject::MakeOffsetObj(offsetAlloc, offsetFree, nullptr, 0, params, 0, nullptr, nullptr,
                                               nullptr, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->XOffset(), 0);
    EXPECT_EQ(object->YOffset(), 0);
    // With no extent and no distance to fit, the scale is the same 100000 that the tiny boxes
    // above are capped at.
    EXPECT_EQ(object->Scale(), 100000);
}

}  // namespace
}  // namespace offsetpath
