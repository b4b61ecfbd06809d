/*
 * Runs a theme extraction as a chain of steps over shared members: pixels are counted into
 * histogram_, the counts are weighted and log-scaled into normalizedHistogram_, a greedy search
 * fills harmonyPoints_, and sorting these gives colors_ with a matching pixel in points_. The
 * steps must keep that order, as each later one reads what an earlier one left. The weighting step
 * may lower colorCount_ when too few bins are usable.
 */
#include "themes/tintra/image_harmony.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "themes/tintra/image_harmony_math.h"

namespace tintra {

namespace {

// Large enough to rule a pair out, small enough that the sum over four chosen points stays finite.
constexpr double kHugeEnergy = std::numeric_limits<double>::max() / 1000;

// The centre of a hue or saturation bin on a 0..255 scale (4 × the bin).
double binCentre(int bin) { return std::min(std::trunc((bin * 256 + 32) * 0.015625), 255.0); }
double valueBinCentre(int bin) { return std::trunc((bin + 0.5) * 256 / 10); }

// Rounds to the nearest integer with an exact half going down: 0.95 gives 242.25, so 242, while
// 0.5 gives 127.5, so 127.
std::uint32_t packedChannel(double channel) { return static_cast<std::uint32_t>(std::floor(channel * 255 + 0.499999)); }

}  // namespace

ImageHarmony::ImageHarmony()
    : histogram_(new double[kBinCount]()), normalizedHistogram_(new double[kBinCount]()) {}

// Stores the pointer and not the pixels, so they must stay valid until findPixel has read them in
// the last step.
void ImageHarmony::extractColors(const BitmapData& bitmap, ColorStyle style, std::uint32_t colorCount) {
    bitmap_ = bitmap;
    style_ = style;
    colorCount_ = colorCount;
    xStep_ = yStep_ = 1;
    xStart_ = yStart_ = 0;
    colors_.clear();
    points_.clear();
    synchronousExtract();
}

void ImageHarmony::synchronousExtract() {
    std::fill(histogram_.get(), histogram_.get() + kBinCount, 0.0);
    generateHistogram();
    weightAndNormalizeHistogram();
    findBestColors();
    findBestPoints();
}

void ImageHarmony::generateHistogram() {
    // One colour for every pixel: a black pixel then keeps the hue and saturation of the one before.
    Color color(0);
    const std::size_t xsize = bitmap_.xsize;
    for (std::uint32_t y = yStart_; y < bitmap_.ysize; y += yStep_) {
        for (std::uint32_t x = xStart_; x < bitmap_.xsize; x += xStep_) {
            const std::uint8_t* pixel = bitmap_.data + (static_cast<std::size_t>(y) * xsize + x) * 4;
            color.set_hex(static_cast<std::uint32_t>(pixel[0]) * 65536 + static_cast<std::uint32_t>(pixel[1]) * 256 +
                          pixel[2]);
            const HSVColor& hsv = color.hsv();
            // The factor 255/256 keeps a component of 1 inside the last bin: hue or saturation
            // gives 63.75, so bin 63 of 64, and value gives 9.96, so bin 9 of 10.
            const int hueBin = static_cast<int>(hsv.h() * 255 * (1.0 / 256) * 64);
            const int saturationBin = static_cast<int>(hsv.s() * 255 * (1.0 / 256) * 64);
            const int valueBin = static_cast<int>(hsv.v() * 255 * (1.0 / 256) * 10);
            histogram_[binIndex(hueBin, saturationBin, valueBin)] += 1.0;
        }
    }
}

double ImageHarmony::weightAndNormalize(double colorfulnessSuppression, double brightnessSuppression) {
    // Works on a copy, so the raw counts survive and a second call with other amounts starts from
    // them again.
    std::vector<double> bins(histogram_.get(), histogram_.get() + kBinCount);
    double largest = 0;
    for (int i = 0; i < kHueBins; ++i) {
        for (int j = 0; j < kSaturationBins; ++j) {
            for (int m = 0; m < kValueBins; ++m) {
                double& value = bins[binIndex(i, j, m)];
                if (value == 0) continue;
                value *= ImageHarmonyMath::weight(binCentre(i), binCentre(j), valueBinCentre(m),
                                                  colorfulnessSuppression, brightnessSuppression);
                largest = std::max(largest, value);
            }
        }
    }
    double usable = 0;
    // The log scale sends 0.01 to 0 and the heaviest bin to 1. Ten black pixels weigh 10 × 0.001 =
    // 0.01 and leave nothing usable; eleven weigh 0.011 and make one usable bin.
    const double scale = largest > 0.01 ? std::log(largest / 0.01) : 0;
    if (largest > 0.01 && scale > 0) {
        for (double& value : bins) {
            if (value == 0) continue;
            if (value > 0.01) {
                value = std::log(value / 0.01) / scale;
                if (value != 0) usable += 1;
            } else {
                value = 0;
            }
        }
    }
    std::copy(bins.begin(), bins.end(), normalizedHistogram_.get());
    return usable;
}

void ImageHarmony::weightAndNormalizeHistogram() {
    const double usable = weightAndNormalize(style_.colorfulnessSuppression, style_.brightnessSuppression);
    // Too few bins survive the style's suppression, so the weighting is redone without it,
    // replacing the normalised histogram. If that also falls short, the wanted count drops to the
    // usable one, and findBestColors does not run out of distinct bins.
    if (usable < colorCount_) {
        const double plain = weightAndNormalize(0, 0);
        if (plain < colorCount_) colorCount_ = static_cast<std::uint32_t>(plain);
    }
}

void ImageHarmony::findBestColors() {
    std::vector<double> bins(normalizedHistogram_.get(), normalizedHistogram_.get() + kBinCount);
    std::vector<HarmonyPoint> candidates;
    for (int i = 0; i < kHueBins; ++i) {
        for (int j = 0; j < kSaturationBins; ++j) {
            for (int m = 0; m < kValueBins; ++m) {
                const double value = bins[binIndex(i, j, m)];
                if (value == 0) continue;
                HarmonyPoint point;
                point.binValue = value;
                // 1.411 and 0.392 stretch the 0..255 scale to degrees and percent. White lies in
                // bins 0, 0 and 9 and becomes 0, 0 and 95, since 243.2 × 0.392 = 95.3.
                point.color.setHSVValue(std::trunc(binCentre(i) * 1.411),
                                        std::min(std::trunc((j * 256 + 32) * 0.015625 * 0.392), 100.0),
                                        std::trunc((m + 0.5) * 256 / 10 * 0.392));
                candidates.push_back(std::move(point));
            }
        }
    }
    std::vector<HarmonyPoint> chosen;
    for (std::uint32_t round = 0; round < colorCount_ && !candidates.empty(); ++round) {
        std::size_t best = 0;
        double bestEnergy = std::numeric_limits<double>::infinity();
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            // With nothing chosen yet the energy is 1 minus the weight, so the heaviest bin wins
            // the first round. The strict comparison below leaves ties to the earlier bin.
            double energy = 1 - candidates[c].binValue;
            for (HarmonyPoint& point : chosen) {
                energy += intersectionEnergy(candidates[c], point, style_.minimumDistance, style_.energyScale,
                                             style_.lightnessWeight, style_.chromaWeight);
            }
            if (energy < bestEnergy) {
                bestEnergy = energy;
                best = c;
            }
        }
        // The candidate stays in the list, but at distance 0 from its own copy it costs a full
        // kHugeEnergy in later rounds, so better ones go first.
        chosen.push_back(candidates[best]);
    }
    harmonyPoints_ = std::move(chosen);
}

double ImageHarmony::intersectionEnergy(HarmonyPoint& p, HarmonyPoint& q, double minimumDistance,
                                        double energyScale, double lightnessWeight, double chromaWeight) {
    if (p.binValue < 1e-10 || q.binValue < 1e-10) return kHugeEnergy;
    struct Place {
        double lightness, a, b, chroma;
    };
    auto placeOf = [](Color& color) {
        const LABColor& lab = color.lab();
        const double a = lab.a() * 255 - 128 + 128;
        const double b = lab.b() * 255 - 128 + 128;
        return Place{lab.l() * 100 * 2.55, a, b, std::sqrt(a * a + b * b)};
    };
    const Place pp = placeOf(p.color);
    const Place pq = placeOf(q.color);
    const double dl = pp.lightness - pq.lightness;
    const double da = pp.a - pq.a;
    const double db = pp.b - pq.b;
    const double dc = pp.chroma - pq.chroma;
    // Lightness and chroma differences are scaled down, while the rest of the a/b difference
    // counts in full. A lightness gap of 20 alone gives sqrt(0.04 × 400) = 4, just the styles'
    // minimum distance.
    const double distance = std::sqrt(lightnessWeight * dl * dl + chromaWeight * dc * dc + (da * da + db * db - dc * dc));
    // The penalty grows as the colours close in, so candidates that are all too near can still be
    // ranked. Returning here also keeps distance 0 out of the division below.
    if (distance < minimumDistance) return (1 - distance / minimumDistance) * kHugeEnergy;
    // Zero at the minimum distance and negative beyond it, so distance is rewarded: at 8 with a
    // minimum of 4 and scale 2.5 it is (0.125 − 0.25) × 2.5 = −0.3125.
    return (1 / distance - 1 / minimumDistance) * energyScale;
}

void ImageHarmony::findBestPoints() {
    std::vector<HarmonyPoint> sorted = harmonyPoints_;
    std::sort(sorted.begin(), sorted.end(), HarmonyPoint::harmonyPointsSortPredicate);
    colors_.clear();
    points_.clear();
    for (const HarmonyPoint& point : sorted) {
        colors_.push_back(point.color);
        // The stored colour is passed, not the sorted one, since reading RGB may convert the
        // colour object in place.
        points_.push_back(findPixel(colors_.back()));
    }
}

// Scans row by row and keeps the first pixel with the smallest squared RGB distance; a picture
// without pixels gives (0, 0). The target channels are truncated here, not rounded as in
// packedChannel.
IPoint ImageHarmony::findPixel(Color& color) const {
    const RGBColor& rgb = color.rgb();
    const int r = static_cast<int>(rgb.r() * 255);
    const int g = static_cast<int>(rgb.g() * 255);
    const int b = static_cast<int>(rgb.b() * 255);
    IPoint best;
    int bestDistance = INT_MAX;
    const std::size_t xsize = bitmap_.xsize;
    for (std::uint32_t y = 0; y < bitmap_.ysize; ++y) {
        const std::uint8_t* row = bitmap_.data + static_cast<std::size_t>(y) * xsize * 4;
        for (std::uint32_t x = 0; x < bitmap_.xsize; ++x) {
            const std::uint8_t* pixel = row + static_cast<std::size_t>(x) * 4;
            const int dr = pixel[0] - r;
            const int dg = pixel[1] - g;
            const int db = pixel[2] - b;
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = IPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
                // Near enough ends the scan: offsets of (2, 2, 2) give 12 and stop it, (3, 2, 0)
                // give 13 and do not.
                if (distance < 13) return best;
            }
        }
    }
    return best;
}

void extractColorFromImage(const void* data, unsigned long xsize, unsigned long ysize, std::uint32_t* count,
                           std::uint32_t* colors, std::uint32_t* points, int style) {
    ImageHarmony harmony;
    BitmapData bitmap;
    bitmap.data = static_cast<const std::uint8_t*>(data);
    bitmap.xsize = static_cast<std::uint32_t>(xsize);
    bitmap.ysize = static_cast<std::uint32_t>(ysize);
    harmony.extractColors(bitmap, ColorStyle(style), 5);
    std::vector<Color>& found = harmony.colors();
    *count = static_cast<std::uint32_t>(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        const RGBColor& rgb = found[i].rgb();
        colors[i] = packedChannel(rgb.r()) * 65536 + packedChannel(rgb.g()) * 256 + packedChannel(rgb.b());
        points[2 * i] = static_cast<std::uint32_t>(harmony.points()[i].x);
        points[2 * i + 1] = static_cast<std::uint32_t>(harmony.points()[i].y);
    }
}

}  // namespace tintra
