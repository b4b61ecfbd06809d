/*
 * Client settings become offset-space lengths here: the constructor multiplies them by the scale,
 * and Scale later moves them to another one by the ratio of the two. Ratios such as the miter
 * limit and the tagged fraction stay as they are.
 */
#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"

#include <algorithm>
#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {

int WindingRuleToFillRule(VNMOffsetWNRule rule) {
    // Values 0 to 2 and those outside the table give the odd rule; 3, 4 and 5 give non-zero,
    // positive and negative.
    static constexpr int kFillRules[6] = {2, 2, 2, 1, 3, 4};
    int index = static_cast<int>(rule);
    return index >= 0 && index < 6 ? kFillRules[index] : 2;
}

void DashParams::Scale(double ratio) {
    // The array is not owned, so copies of the parameters share it and see this change as well.
    for (unsigned i = 0; i < count; ++i) lengths[i] = static_cast<float>(lengths[i] * ratio);
    phase = static_cast<float>(phase * ratio);
}

long DashParams::EsitmateNDashes(double length) const {
    SSAssert(count != 0, "dash estimate without a pattern");
    double sum = 0;
    for (unsigned i = 0; i < count; ++i) sum += lengths[i];
    // This also keeps the division below from a zero sum.
    if (!(sum > 0)) return 0;
    double repeats = std::floor(length / sum);
    long elements = static_cast<long>(repeats) * static_cast<long>(count);
    double rest = length - repeats * sum;
    // Pattern {3, 2} over length 12: two repeats give 4 elements, the remaining 2 starts a fifth,
    // and (5 + 1) / 2 = 3 dashes. The phase is ignored.
    for (unsigned i = 0; i < count && rest > 0; ++i) {
        ++elements;
        rest -= lengths[i];
    }
    return (elements + 1) / 2;
}

namespace {

float TaggedFraction(TGMOffsetPathStyle style, unsigned flag, float offset1, float offset2, float areaTolerance) {
    // The tagged part never exceeds the whole length, so 2 lets every path of positive length pass
    // the tag test.
    if (flag == 0) return 2.0f;
    float fraction = 0.1f;
    if (style == kOffsetStroke) {
        // The larger distance decides: offsets 60 and -120 give 120 and so 0.275, while exactly
        // 100 gives 0.2.
        float m = std::max(std::fabs(offset1), std::fabs(offset2));
        // The float just above 0.45, as stored parameters have always carried it.
        if (m > 300) fraction = 0.450000018f;
        else if (m > 100) fraction = 0.275f;
        else if (m > 50) fraction = 0.2f;
    } else if (style == kOffsetArea && areaTolerance > 0) {
        fraction = areaTolerance;
    }
    return fraction;
}

}  // namespace

// Inside the initialisers a bare offset1 is the unscaled argument, so the thresholds of
// TaggedFraction apply to client units. nonNegative reads the members instead, which works because
// they are declared before it.
OffsetParams::OffsetParams(TGMOffsetPathStyle style, float offset1, float offset2, VNMLineCapType cap,
                           VNMLineJoinType join, float miterLimit, VNMOffsetWNRule windingRule, float joinMinimum,
                           float joinRadius, unsigned int dropTaggedRegions, float flatness,
                           const CQRBProgress* progress, unsigned int skipCleanup, double scale, bool capDots,
                           float areaTolerance, bool filterFlag)
    : offset1(static_cast<float>(offset1 * scale)),
      flatness(static_cast<float>(flatness * scale)),
      scale(scale),
      miterLimit(miterLimit),
      joinMinimum(joinMinimum),
      joinRadius(static_cast<float>(std::fabs(joinRadius * scale))),
      style(style),
      join(join),
      cap(cap),
      windingRule(windingRule),
      unionMode(2),
      dropTaggedRegions(dropTaggedRegions != 0),
      taggedFraction(TaggedFraction(style, dropTaggedRegions, offset1, offset2, areaTolerance)),
      unitLength(static_cast<float>(scale)),
      offset2(static_cast<float>(offset2 * scale)),
      secondUnionMode(2),
      skipCleanup(skipCleanup),
      status(0),
      progress(progress),
      nonNegative((style == kOffsetArea || style == kOffsetStroke) && this->offset1 >= 0 && this->offset2 >= 0),
      capDots(capDots),
      filterFlag(filterFlag) {
    dash.cap = cap;
}

void OffsetParams::Scale(double newScale) {
    // The ratio must be taken before scale is overwritten. Going from 2 to 8 turns offset 10 into
    // 40, and flatness 0.25 into 1, which is raised to 2; scaling back does not undo that raise.
    double ratio = newScale / scale;
    scale = newScale;
    offset1 = static_cast<float>(offset1 * ratio);
    offset2 = static_cast<float>(offset2 * ratio);
    joinRadius = static_cast<float>(joinRadius * ratio);
    unitLength = static_cast<float>(unitLength * ratio);
    flatness = static_cast<float>(std::max(2.0, flatness * ratio));
    dash.Scale(ratio);
}

TOffsetObject::~TOffsetObject() = default;

}  // namespace offsetpath
