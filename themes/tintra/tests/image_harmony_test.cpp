/*
 * Tests the extraction from outside through extractColorFromImage and compares it with a second
 * implementation in the oracle namespace. Known pictures pin exact colours and pixels, random ones
 * are run through both and must agree in count, colour, pixel and order, and smaller tests cover
 * the weighting functions and the reuse of one ImageHarmony. Picture builds the RGBA bytes,
 * extract turns the output arrays into a list of Found, and the oracle returns the same type, so
 * results compare with a plain equality. The random generators have fixed seeds, so a failing
 * picture comes back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "themes/tintra/color.h"
#include "themes/tintra/image_harmony.h"
#include "themes/tintra/image_harmony_math.h"

namespace {

struct Found {
    std::uint32_t color;
    std::uint32_t x, y;
    bool operator==(const Found& o) const { return color == o.color && x == o.x && y == o.y; }
};

// Lets GoogleTest print readable colours and positions when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << "(" << (f.color >> 16) << ", " << ((f.color >> 8) & 255) << ", " << (f.color & 255) << ") at ("
               << f.x << ", " << f.y << ")";
}

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> bytes;

    Picture(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& pixels) : width(w), height(h) {
        for (std::uint32_t p : pixels) {
            // The alpha byte is noise on purpose: extraction must not read it.
            bytes.insert(bytes.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p * 7)});
        }
    }
    std::uint32_t at(std::uint32_t x, std::uint32_t y) const {
        const std::uint8_t* p = &bytes[(std::size_t(y) * width + x) * 4];
        return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
};

std::vector<Found> extract(const Picture& picture, int style = 0) {
    // The count starts at an impossible 99, so a call that fails to write it is caught by the
    // check below; the loop is bounded by 5 as well, to stay inside the arrays if that check
    // fails.
    std::uint32_t count = 99, colors[5] = {}, points[10] = {};
    tintra::extractColorFromImage(picture.bytes.empty() ? nullptr : picture.bytes.data(), picture.width,
                                  picture.height, &count, colors, points, style);
    EXPECT_LE(count, 5u);
    std::vector<Found> found;
    for (std::uint32_t i = 0; i < count && i < 5; ++i) found.push_back({colors[i], points[2 * i], points[2 * i + 1]});
    return found;
}

Picture filled(std::uint32_t w, std::uint32_t h, std::uint32_t colour) {
    return Picture(w, h, std::vector<std::uint32_t>(std::size_t(w) * h, colour));
}

// ---------------------------------------------------------------------------------------------------
// The oracle: the extraction written out plainly from its description, bin by bin, with nothing cached
// or shared with the code under test but the harmony colour model itself.

namespace oracle {

double ease(double t) {
    if (t < 0) return 0;
    if (t > 1) return 1;
    double x = 2 * t - 1;
    return (x * (1.5 - 0.5 * x * x) + 1) / 2;
}

// A negative amount mirrors x and recurses once. At 0.5 the two formulas meet, both giving the
// plain curve, so the choice of branch there makes no difference.
double damp(double x, double amount) {
    if (amount < 0) return damp(255 - x, -amount);
    if (amount >= 0.5) return std::pow(ease(x / 255), (2 * amount - 1) * 3 + 1);
    return 1 - 2 * amount + 2 * amount * ease(x / 255);
}

double colourfulness(int h, int s, int v) {
    tintra::Color c(0);
    c.setHSVRawValue(h / 256.0, s / 256.0, v / 256.0);
    double a = c.lab().a(), b = c.lab().b();
    return 255 * std::sqrt(((2 * a - 1) * (2 * a - 1) + (2 * b - 1) * (2 * b - 1)) / 2);
}

double binWeight(int i, int j, int m, double cs, double bs) {
    // The code under test truncates (256i + 32) / 64 = 4i + 0.5, which is 4i; its cap of 255 does
    // not bite, as bin 63 gives 252.
    double h = 4 * i, s = 4 * j, v = std::floor((m + 0.5) * 25.6);
    double w = damp(colourfulness(int(h), int(s), int(v)), cs) * damp(v, bs) * ease(s / 30) * ease(v / 30);
    return std::max(w, 0.001);
}

using Bin = std::tuple<int, int, int>;

// Weighted and log-normalised bins, and how many of them are usable.
std::pair<std::map<Bin, double>, int> normalise(const std::map<Bin, double>& counts, double cs, double bs) {
    std::map<Bin, double> bins;
    double top = 0;
    // Only bins that hold pixels are in the map, and it iterates by hue, saturation, value, the
    // same order as the nested loops of the code under test. Ties between equal energies depend on
    // that order.
    for (auto& [bin, n] : counts) {
        auto [i, j, m] = bin;
        bins[bin] = n * binWeight(i, j, m, cs, bs);
        top = std::max(top, bins[bin]);
    }
    int usable = 0;
    // If nothing exceeds 0.01, the weights stay unscaled and usable stays 0; when the second pass
    // of run ends that way, no colours are chosen.
    if (top > 0.01 && std::log(top / 0.01) > 0) {
        for (auto& [bin, v] : bins) {
            v = v > 0.01 ? std::log(v / 0.01) / std::log(top / 0.01) : 0;
            if (v != 0) ++usable;
        }
    }
    return {bins, usable};
}

struct Candidate {
    tintra::Color colour;
    double weight;
};

// Takes non-const references since reading Lab can convert the colours in place, a change that
// later reads must see just as in the code under test.
double energy(Candidate& p, Candidate& q) {
    const double huge = std::numeric_limits<double>::max() / 1000;
    if (p.weight < 1e-10 || q.weight < 1e-10) return huge;
    auto axes = [](tintra::Color& c) {
        const auto& lab = c.lab();
        // The a and b axes are shifted by -128 and back, as written.
        double a = lab.a() * 255 - 128 + 128, b = lab.b() * 255 - 128 + 128;
        return std::array<double, 4>{lab.l() * 100 * 2.55, a, b, std::sqrt(a * a + b * b)};
    };
    auto u = axes(p.colour), w = axes(q.colour);
    double dl = u[0] - w[0], da = u[1] - w[1], db = u[2] - w[2], dc = u[3] - w[3];
    double d = std::sqrt(0.04 * dl * dl + 0.23 * dc * dc + (da * da + db * db - dc * dc));
    // The numbers are the ColorStyle defaults, which no style number changes: minimum distance 4,
    // hence 0.25, and energy scale 2.5.
    return d < 4 ? (1 - d / 4) * huge : (1 / d - 0.25) * 2.5;
}

std::vector<Found> run(const Picture& picture, int style) {
    double cs = 0.5, bs = 0;
    if (style == 1) cs = 0.88, bs = 0.75;
    if (style == 2) cs = -0.8, bs = -0.8;
    if (style == 3) cs = -0.8, bs = 0.6;
    if (style == 4) cs = 0.6, bs = -0.7;

    std::map<Bin, double> counts;
    // Shared by all pixels, so the bin of a black pixel depends on the one before: after red it
    // lands in saturation bin 63, not 0.
    tintra::Color reused(0);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            reused.set_hex(picture.at(x, y));
            auto hsv = reused.hsv().components();
            counts[{int(hsv[0] * 255 / 256 * 64), int(hsv[1] * 255 / 256 * 64), int(hsv[2] * 255 / 256 * 10)}] += 1;
        }
    }
    int wanted = 5;
    auto [bins, usable] = normalise(counts, cs, bs);
    // The second pass replaces the bins even when it yields no more usable ones; wanted can then
    // fall as low as 0.
    if (usable < wanted) {
        auto again = normalise(counts, 0, 0);
        bins = again.first;
        wanted = std::min(wanted, again.second);
    }
    std::vector<Candidate> candidates;
    for (auto& [bin, v] : bins) {
        if (v == 0) continue;
        auto [i, j, m] = bin;
        tintra::Color c(0);
        c.setHSVValue(std::floor(4 * i * 1.411), std::min(std::floor((j * 256 + 32) / 64.0 * 0.392), 100.0),
                      std::floor((m + 0.5) * 25.6 * 0.392));
        candidates.push_back({c, v});
    }
    std::vector<Candidate> chosen;
    for (int k = 0; k < wanted; ++k) {
        // Minus one stands for no pick yet, so the first candidate is taken whatever its energy.
        // Wanted is never above the number of non-zero bins, so a pick is found in each round.
        int pick = -1;
        double least = 0;
        for (std::size_t c = 0; c < candidates.size(); ++c) {
            double t = 1 - candidates[c].weight;
            for (auto& q : chosen) t += energy(candidates[c], q);
            if (pick < 0 || t < least) pick = int(c), least = t;
        }
        chosen.push_back(candidates[pick]);
    }
    // Decreasing hue, saturation, value, read from copies.
    auto key = [](const Candidate& c) {
        // Works on a copy because reading HSV can make it the source and so alter the RGB read
        // later.
        tintra::Color copy = c.colour;
        auto hsv = copy.hsv().components();
        return std::make_tuple(hsv[0] * 360, hsv[1] * 100, hsv[2] * 100);
    };
    std::stable_sort(chosen.begin(), chosen.end(),
                     [&](const Candidate& a, const Candidate& b) { return key(a) > key(b); });
    std::vector<Found> found;
    for (auto& c : chosen) {
        const auto& rgb = c.colour.rgb();
        int r = int(rgb.r() * 255), g = int(rgb.g() * 255), b = int(rgb.b() * 255);
        Found f{0, 0, 0};
        long best = -1;
        // The inner break leaves just the row, so the outer condition repeats the limit of 13 to
        // end the scan.
        for (std::uint32_t y = 0; y < picture.height && !(best >= 0 && best < 13); ++y) {
            for (std::uint32_t x = 0; x < picture.width; ++x) {
                std::uint32_t p = picture.at(x, y);
                long d = long(std::pow(int(p >> 16) - r, 2) + std::pow(int((p >> 8) & 255) - g, 2) +
                              std::pow(int(p & 255) - b, 2));
                if (best < 0 || d < best) {
                    best = d, f.x = x, f.y = y;
                    if (d < 13) break;
                }
            }
        }
        auto channel = [](double v) { return std::uint32_t(std::floor(v * 255 + 0.499999)); };
        f.color = channel(rgb.r()) << 16 | channel(rgb.g()) << 8 | channel(rgb.b());
        found.push_back(f);
    }
    return found;
}

}  // namespace oracle

// ---------------------------------------------------------------------------------------------------

TEST(ImageHarmony, KnownPictures) {
    // Eleven black pixels pass the limit that ten miss, as 11 × 0.001 exceeds 0.01; their bin is
    // reported at 5 percent, 12.75 of 255, which rounds to 13 or 0x0D. Blue comes before red
    // because hue decreases, and its first pixel is (0, 2). Six primaries give five colours, the
    // most extractColorFromImage asks for, and cyan is the one left out.
    const std::uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, Y = 0xFFFF00, C = 0x00FFFF, M = 0xFF00FF;
    struct Case {
        const char* name;
        Picture picture;
        std::vector<Found> expected;
    };
    const Case cases[] = {
        {"empty", Picture(0, 0, {}), {}},
        {"ten black pixels", filled(10, 1, 0), {}},
        {"eleven black pixels", filled(11, 1, 0), {{0x0D0D0D, 0, 0}}},
        {"white", filled(4, 4, 0xFFFFFF), {{0xF2F2F2, 0, 0}}},
        {"red over blue", Picture(4, 4, {R, R, R, R, R, R, R, R, B, B, B, B, B, B, B, B}),
         {{0x0511F2, 0, 2}, {0xF20505, 0, 0}}},
        {"six primaries", Picture(6, 1, {R, G, B, Y, C, M}),
         {{0xEE05F2, 5, 0}, {0x0511F2, 2, 0}, {0x0DF205, 1, 0}, {0xF2E205, 3, 0}, {0xF20505, 0, 0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(extract(c.picture), c.expected) << c.name;
}

TEST(ImageHarmony, StylesOutsideOneToFourBehaveAsStyleZero) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> pixels(12 * 9);
    for (auto& p : pixels) p = random() & 0xFFFFFF;
    const Picture picture(12, 9, pixels);
    const auto plain = extract(picture, 0);
    // The comparison would mean little with few colours, so the picture must yield all five.
    ASSERT_EQ(plain.size(), 5u);
    for (int style : {-3, -1, 5, 9, 1000}) EXPECT_EQ(extract(picture, style), plain) << style;
    // The four real styles weigh differently, so at least one of them picks another theme.
    bool anyDiffers = false;
    for (int style : {1, 2, 3, 4}) anyDiffers = anyDiffers || extract(picture, style) != plain;
    EXPECT_TRUE(anyDiffers);
}

TEST(ImageHarmony, ACloseEnoughPixelEndsTheSearchBeforeALaterExactOne) {
    // White reports (242, 242, 242), searched as (242, 242, 242) truncated from 0.95 × 255. A pixel at
    // squared distance 12 (2, 2, 2 away) comes first; the exact match later is never reached.
    std::vector<std::uint32_t> pixels(40, 0xFFFFFF);
    pixels[5] = 0xF0F0F0;   // (240, 240, 240): distance 12
    pixels[30] = 0xF2F2F2;  // exact
    // The three greys share value bin 9, as even 240 gives 240 / 256 × 10 = 9.375, so one colour
    // comes out.
    const auto found = extract(Picture(8, 5, pixels));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (Found{0xF2F2F2, 5, 0}));
    // At squared distance 27 (3, 3, 3 away) the search goes on to the exact pixel.
    pixels[5] = 0xEFEFEF;
    const auto further = extract(Picture(8, 5, pixels));
    ASSERT_EQ(further.size(), 1u);
    // Index 30 in rows of 8 is column 6 of row 3.
    EXPECT_EQ(further[0], (Found{0xF2F2F2, 6, 3}));
}

// Pictures of the kinds that break extraction: runs of black after colours (the reused colour keeps
// their hue), greys, whites, near-duplicates of one colour, tiny and degenerate sizes, random noise.
Picture randomPicture(std::mt19937& random) {
    // Sizes start at 0, so pictures without pixels occur too.
    std::uniform_int_distribution<std::uint32_t> size(0, 14);
    std::uint32_t w = size(random), h = size(random);
    if (random() % 8 == 0) w = 1;
    std::vector<std::uint32_t> palette;
    const int kind = int(random() % 4);
    const int colours = 1 + int(random() % 9);
    for (int i = 0; i < colours; ++i) {
        std::uint32_t c = random() & 0xFFFFFF;
        // Kind 0 picks from fixed colours, 1 makes greys, 2 gives about one third black and the
        // rest in coarse steps of 16, and 3 leaves the colour random.
        switch (kind) {
            case 0: c = std::vector<std::uint32_t>{0, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x010101,
                                                   0xFFFF00, 0x00FFFF, 0xFF00FF}[random() % 10]; break;
            case 1: { std::uint32_t g = random() & 255; c = g << 16 | g << 8 | g; } break;
            case 2: c = (random() % 3 == 0) ? 0 : (c & 0xF0F0F0); break;
            default: break;
        }
        palette.push_back(c);
    }
    std::vector<std::uint32_t> pixels(std::size_t(w) * h);
    for (auto& p : pixels) p = palette[random() % palette.size()];
    return Picture(w, h, pixels);
}

TEST(ImageHarmony, AgreesWithAPlainReadingOnRandomPictures) {
    std::mt19937 random(20261217);
    int withFive = 0;
    for (int n = 0; n < 150; ++n) {
        const Picture picture = randomPicture(random);
        // Runs from −1 to 5, so both sides outside the four real styles are included.
        const int style = int(random() % 7) - 1;
        const auto found = extract(picture, style);
        ASSERT_EQ(found, oracle::run(picture, style))
            << "picture " << n << ": " << picture.width << " x " << picture.height << ", style " << style;
        if (found.size() == 5) ++withFive;
        for (const Found& f : found) {
            EXPECT_LT(f.x, picture.width);
            EXPECT_LT(f.y, picture.height);
        }
    }
    EXPECT_GT(withFive, 15);  // the random pictures reach the full selection often enough
}

TEST(ImageHarmony, WeightingFunctions) {
    using M = tintra::ImageHarmonyMath;
    struct Case {
        double x, amount, expected;
    };
    // With 0.25 the curve is blended half and half with 1, so the damped end drops to 0.5. With 1
    // the exponent is (2 − 1) × 3 + 1 = 4, and 0.5 to the fourth is 0.0625.
    for (const Case& c : {Case{0, 0, 1}, Case{255, 0, 1}, Case{0, 0.25, 0.5}, Case{255, 0.25, 1}, Case{0, -0.25, 1},
                          Case{255, -0.25, 0.5}, Case{127.5, 0.5, 0.5}, Case{127.5, 1, 0.0625}}) {
        EXPECT_NEAR(M::suppression(c.x, c.amount), c.expected, 1e-12) << c.x << " " << c.amount;
    }
    EXPECT_EQ(M::smooth(-1), 0);
    EXPECT_EQ(M::smooth(2), 1);
    EXPECT_DOUBLE_EQ(M::smooth(0.5), 0.5);
    // Greys are not colourful; no weight falls below 0.001.
    EXPECT_NEAR(M::colorfulness(0, 0, 128), 0, 1.5);
    EXPECT_GT(M::colorfulness(0, 255, 255), 100);
    // Saturation 0 makes one ramp 0 and with it the product, so the floor is returned.
    EXPECT_DOUBLE_EQ(M::weight(0, 0, 12, 0.5, 0), 0.001);
}

TEST(ImageHarmony, RunningAgainStartsFromAnEmptyHistogram) {
    tintra::ImageHarmony harmony;
    const Picture white = filled(3, 3, 0xFFFFFF);
    const Picture red = filled(2, 2, 0xFF0000);
    harmony.extractColors({white.bytes.data(), 3, 3}, tintra::ColorStyle(0), 5);
    harmony.extractColors({red.bytes.data(), 2, 2}, tintra::ColorStyle(0), 5);
    double total = 0;
    for (std::size_t i = 0; i < tintra::ImageHarmony::kBinCount; ++i) total += harmony.histogram()[i];
    // The red picture has 4 pixels; counts left from the white one would make this 13.
    EXPECT_EQ(total, 4);
    ASSERT_EQ(harmony.colors().size(), 1u);
    EXPECT_EQ(harmony.points().size(), 1u);
}

}  // namespace
