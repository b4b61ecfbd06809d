/*
 * Runs outlines through the public offset interface and checks what it delivers. Each test builds
 * a job on a recording consumer, enters flat x,y arrays as polylines or cubics, and calls finish
 * before it looks at the recorded calls. Checks use the number of moves, lines and curves and the
 * box around the delivered points, so they don't depend on where a contour starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/api/offset_geometry.h"

namespace offsetpath {
namespace {

struct Consumer : IOffsetGeometry::OutputConsumer {
    struct Call {
        char kind;
        // Coordinates in x,y pairs: one pair for a move or line, three for a curve, the end point
        // last.
        std::vector<float> v;
    };
    void moveto(float x, float y) override { calls.push_back({'m', {x, y}}); }
    void lineto(float x, float y) override { calls.push_back({'l', {x, y}}); }
    void curveto(float a, float b, float c, float d, float e, float f) override {
        calls.push_back({'c', {a, b, c, d, e, f}});
    }
    int count(char kind) const {
        int n = 0;
        for (const Call& c : calls) n += c.kind == kind;
        return n;
    }
    // The box of every delivered point.
    void bounds(float& x0, float& x1, float& y0, float& y1) const {
        // Starts inverted so that the first point sets all four limits; with no calls it stays
        // inverted. Control points count too, so the box encloses each curve but may be larger
        // than it.
        x0 = y0 = 1e30f;
        x1 = y1 = -1e30f;
        for (const Call& c : calls)
            for (size_t i = 0; i + 1 < c.v.size(); i += 2) {
                x0 = std::min(x0, c.v[i]);
                x1 = std::max(x1, c.v[i]);
                y0 = std::min(y0, c.v[i + 1]);
                y1 = std::max(y1, c.v[i + 1]);
            }
    }
    std::vector<Call> calls;
};

TEST(OffsetGeometry, EmptyAndSinglePointOutlinesDeliverNothing) {
    Consumer consumer;
    {
        IOffsetGeometry job(consumer, 1, 0, 0, 10, 0, 10);
        const float point[2] = {5, 5};
        // An empty range, then the same single point as a polyline and as a cubic outline.
        job.enterCurve1(point, point);
        job.enterCurve1(point, point + 2);
        job.enterCurve3(point, point + 2);
        job.finish();
    }
    EXPECT_TRUE(consumer.calls.empty());
}

TEST(OffsetGeometry, PolylineIsClosedAndGrown) {
    Consumer consumer;
    // three sides of a square; the fourth is closed by a straight segment
    const float square[] = {0, 0, 10, 0, 10, 10, 0, 10};
    IOffsetGeometry job(consumer, 1, 0, 0, 10, 0, 10);
    job.enterCurve1(std::begin(square), std::end(square));
    job.finish();
    ASSERT_EQ(consumer.count('m'), 1);
    float x0, x1, y0, y1;
    consumer.bounds(x0, x1, y0, y1);
    // The square spans 0 to 10, so a distance of 1 gives -1 and 11 on both axes.
    EXPECT_NEAR(x0, -1, 1e-3);
    EXPECT_NEAR(x1, 11, 1e-3);
    EXPECT_NEAR(y0, -1, 1e-3);
    EXPECT_NEAR(y1, 11, 1e-3);
    EXPECT_GE(consumer.count('c'), 4) << "round joins at the corners";
}

// The facade counts the inside even-odd: where two outlines overlap, the overlap drops out.
TEST(OffsetGeometry, OffsetZeroReturnsThePlanarMapsCleanUp) {
    Consumer consumer;
    const float a[] = {0, 0, 10, 0, 10, 10, 0, 10};
    const float b[] = {5, 5, 15, 5, 15, 15, 5, 15};
    IOffsetGeometry job(consumer, 0, 0, 0, 15, 0, 15);
    job.enterCurve1(std::begin(a), std::end(a));
    job.enterCurve1(std::begin(b), std::end(b));
    job.finish();
    job.finish();  // runs nothing new
    // A second delivery would double these counts.
    EXPECT_EQ(consumer.count('m'), 2);
    EXPECT_EQ(consumer.count('c'), 0);
    // two L shapes of six sides each, meeting at (10, 5) and (5, 10)
    EXPECT_EQ(consumer.count('l'), 12);
}

TEST(OffsetGeometry, CubicOutlineIsOffsetByTheDistance) {
    Consumer consumer;
    // a circle of radius 10 from four cubics
    const float k = 10 * 0.5522847f;
    // The start point and three more per cubic make 13 points; the last repeats the first, so the
    // outline closes itself.
    const float circle[] = {10, 0, 10, k, k, 10, 0, 10, -k, 10, -10, k, -10, 0,
                            -10, -k, -k, -10, 0, -10, k, -10, 10, -k, 10, 0};
    IOffsetGeometry job(consumer, 2, 0, -10, 10, -10, 10);
    job.enterCurve3(std::begin(circle), std::end(circle));
    job.finish();
    ASSERT_EQ(consumer.count('m'), 1);
    float x0, x1, y0, y1;
    consumer.bounds(x0, x1, y0, y1);
    EXPECT_NEAR(x1, 12, 0.05);
    EXPECT_NEAR(y0, -12, 0.05);
}

}  // namespace
}  // namespace offsetpath
