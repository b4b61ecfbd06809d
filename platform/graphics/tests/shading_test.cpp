#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/graphics/context.h"
#include "platform/graphics/shading.h"

namespace {

// Red follows t, green its square; blue records that the context reached the function.
struct Ramp {
    int calls = 0;
};

void evaluateRamp(void* info, const cg::Float* in, cg::Float* out) {
    ++static_cast<Ramp*>(info)->calls;
    const double t = in[0];
    out[0] = t;
    out[1] = t * t;
    out[2] = 1;
    out[3] = 1;
}

const cg::Float kDomain[] = {0, 1};
const cg::Float kRange[] = {0, 1, 0, 1, 0, 1, 0, 1};

cg::ShadingPtr rampShading(Ramp& ramp, cg::Point start, cg::Point end) {
    auto f = cg::Function::create(&ramp, 1, kDomain, 4, kRange, {0, &evaluateRamp, nullptr});
    return cg::Shading::createAxial(cg::ColorSpace::DeviceRGB, start, end, f, false, false);
}

TEST(Shading, FunctionClampsItsInputAndOutput) {
    Ramp ramp;
    auto f = cg::Function::create(&ramp, 1, kDomain, 4, kRange, {0, &evaluateRamp, nullptr});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->evaluate(-3), (std::vector<cg::Float>{0, 0, 1, 1}));
    EXPECT_EQ(f->evaluate(0.5), (std::vector<cg::Float>{0.5, 0.25, 1, 1}));
    EXPECT_EQ(f->evaluate(7), (std::vector<cg::Float>{1, 1, 1, 1}));
    EXPECT_FALSE(cg::Function::create(&ramp, 1, kDomain, 4, kRange, {}));
}

// Each device row shows the function at the row's centre, to within one level, for axes of several
// lengths (scaled as a view's drawing scales a unit axis), and nothing beyond the axis's ends.
TEST(Shading, EveryRowShowsTheFunctionAtItsCentre) {
    for (int height : {1, 2, 37, 256, 512, 700}) {
        SCOPED_TRACE(height);
        const int width = 3, margin = 5;
        auto ctx = cg::BitmapContext::create(width, height + 2 * margin, cg::PixelFormat::RGBAPremultiplied);
        ASSERT_TRUE(ctx);
        Ramp ramp;
        // Bottom (user y = margin) is t = 0, top is t = 1, as a y-up bitmap has it.
        ctx->translateCTM(0, margin);
        ctx->scaleCTM(width, height);
        ctx->drawShading(*rampShading(ramp, {0.5, 0}, {0.5, 1}));
        EXPECT_GT(ramp.calls, 0);
        for (int row = 0; row < height + 2 * margin; ++row) {
            const auto px = ctx->pixel(1, static_cast<std::size_t>(row));
            const int fromBottom = height + margin - 1 - row;
            if (fromBottom < 0 || fromBottom >= height) {
                EXPECT_EQ(px[3], 0) << "row " << row;
                continue;
            }
            const double t = (fromBottom + 0.5) / height;
            // Long axes sample at most a thousand points, a level apart at worst.
            const int tolerance = height > 1024 ? 2 : 1;
            EXPECT_LE(std::abs(px[0] - int(std::lround(t * 255))), tolerance) << "row " << row;
            EXPECT_LE(std::abs(px[1] - int(std::lround(t * t * 255))), tolerance) << "row " << row;
            EXPECT_EQ(px[2], 255);
            EXPECT_EQ(px[3], 255);
        }
    }
}

TEST(Shading, ExtendedEndsFillBeyondTheAxis) {
    auto ctx = cg::BitmapContext::create(2, 30, cg::PixelFormat::RGBAPremultiplied);
    Ramp ramp;
    auto f = cg::Function::create(&ramp, 1, kDomain, 4, kRange, {0, &evaluateRamp, nullptr});
    ctx->drawShading(*cg::Shading::createAxial(cg::ColorSpace::DeviceRGB, {1, 10}, {1, 20}, f, true, true));
    EXPECT_EQ(ctx->pixel(0, 29)[0], 0);    // below the start: t = 0
    EXPECT_EQ(ctx->pixel(0, 0)[0], 255);   // above the end: t = 1
    EXPECT_EQ(ctx->pixel(0, 0)[3], 255);
}

}  // namespace
