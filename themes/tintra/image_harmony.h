#pragma once
// Theme extraction: finds up to a wanted number of characteristic colours of an image and the first
// pixel where each lies. A hue × saturation × value histogram of the pixels is weighted by how
// colourful and bright each bin is and normalised on a log scale; bins that are heavy and far apart in
// Lab are picked greedily, then ordered by hue.
//
// The reported colours are bin colours run through the harmony colour model, whose reads change the
// source representation; the exact numbers depend on that, so the colour objects are used as the
// model has them, not through shortcuts.
//
// One object serves one extraction at a time, on any one thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "themes/tintra/color.h"
#include "themes/tintra/color_style.h"
#include "themes/tintra/harmony_point.h"

namespace tintra {

// Pixels to read, not owned: xsize × ysize pixels of 4 bytes (red, green, blue, alpha), rows without
// gaps. Alpha is never read.
struct BitmapData {
    const std::uint8_t* data = nullptr;
    std::uint32_t xsize = 0;
    std::uint32_t ysize = 0;
};

struct IPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class ImageHarmony {
public:
    static constexpr int kHueBins = 64;
    static constexpr int kSaturationBins = 64;
    static constexpr int kValueBins = 10;
    static constexpr std::size_t kBinCount = kHueBins * kSaturationBins * kValueBins;

    // Throws std::bad_alloc when the histograms cannot be had.
    ImageHarmony();

    void extractColors(const BitmapData& bitmap, ColorStyle style, std::uint32_t colorCount);
    void synchronousExtract();

    void generateHistogram();
    // The number of usable bins after weighting with the two suppressions, as a double.
    double weightAndNormalize(double colorfulnessSuppression, double brightnessSuppression);
    void weightAndNormalizeHistogram();
    void findBestColors();
    void findBestPoints();

    static double intersectionEnergy(HarmonyPoint& p, HarmonyPoint& q, double minimumDistance, double energyScale,
                                     double lightnessWeight, double chromaWeight);
    IPoint findPixel(Color& color) const;

    static std::size_t binIndex(int hueBin, int saturationBin, int valueBin) {
        return static_cast<std::size_t>((hueBin * kSaturationBins + saturationBin) * kValueBins + valueBin);
    }

    // Results, in output order.
    std::vector<Color>& colors() { return colors_; }
    const std::vector<IPoint>& points() const { return points_; }
    std::uint32_t colorCount() const { return colorCount_; }
    const double* histogram() const { return histogram_.get(); }
    const double* normalizedHistogram() const { return normalizedHistogram_.get(); }
    const std::vector<HarmonyPoint>& harmonyPoints() const { return harmonyPoints_; }

private:
    std::vector<Color> colors_;
    std::vector<IPoint> points_;
    BitmapData bitmap_;
    ColorStyle style_;
    std::uint32_t colorCount_ = 0;
    std::uint32_t xStep_ = 1;
    std::uint32_t yStep_ = 1;
    std::uint32_t xStart_ = 0;
    std::uint32_t yStart_ = 0;
    std::unique_ptr<double[]> histogram_;
    std::unique_ptr<double[]> normalizedHistogram_;
    std::vector<HarmonyPoint> harmonyPoints_;
};

// Extracts up to five colours of the pixels (xsize × ysize, RGBA, rows without gaps) with the style:
// writes their number to *count, each as 0xRRGGBB to colors[i] and its pixel to points[2i], points[2i+1].
// The caller gives room for 5 colours and 10 point numbers. Throws std::bad_alloc when memory runs out.
void extractColorFromImage(const void* data, unsigned long xsize, unsigned long ysize, std::uint32_t* count,
                           std::uint32_t* colors, std::uint32_t* points, int style);

}  // namespace tintra
