// Pictures decoded at a reduced size (the tiles of the picture pickers) against the same file decoded whole
// and reduced by area averaging here, for every layout a PNG or JPEG can store. The files are written by
// the test, with random sizes and contents that include the fine stripes a careless reduction turns into
// noise.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "platform/foundation/format.h"
#include "platform/graphics/image.h"
#include "platform/graphics/image_fitting.h"
#include "platform/graphics/tests/home_path.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// --- A picture to store: per pixel a palette index, a grey, or red, green, blue and alpha -------------

struct Rgba {
    // Opaque unless told otherwise. The channels are ints, so that the ink arithmetic in
    // jpegFile() can go through differences without wrapping.
    int r = 0, g = 0, b = 0, a = 255;
};

// Cells of random sizes, each a flat colour, a gradient or (where `fine`) a checker or stripes of single
// pixels in two colours. JPEG itself cannot keep single-pixel patterns, so its pictures have none.
class Pattern {
public:
    // Tiles the picture in bands: every cell of a band shares its height, and cells are added
    // until the band reaches the right edge, then bands until the bottom. The last ones may stick
    // out past the picture, so every pixel lies in exactly one cell.
    Pattern(std::mt19937& random, int width, int height, int colours, bool fine = true) {
        std::uniform_int_distribution<int> cell(6, 48), kind(0, 3), colour(0, colours - 1);
        for (int y = 0; y < height;) {
            const int h = cell(random);
            for (int x = 0; x < width;) {
                const int w = cell(random);
                int k = kind(random);
                // The fine kinds are swapped for smooth ones, checker for flat and stripes for
                // gradient. The kind is still drawn first, so the random sequence is used up at
                // the same rate either way.
                if (!fine && (k == 1 || k == 2)) k = k == 1 ? 0 : 3;
                cells_.push_back({x, y, w, h, k, colour(random), colour(random)});
                x += w;
            }
            y += h;
        }
    }
    // A value 0...colours-1 at a pixel, or for `smooth` pictures a fraction 0...1 of the way between two.
    void at(int x, int y, int& first, int& second, double& mix) const {
        // The caller gets both colour numbers and the mix and does the blending itself, since a
        // palette index cannot be blended while a grey or a colour can. In a gradient 11 wide, the
        // sixth column gives 5 / 10 = 0.5, and the last column reaches 1.
        const Cell& c = cellAt(x, y);
        first = c.first;
        second = c.second;
        switch (c.kind) {
            case 0: mix = 0; break;                                    // flat
            case 1: mix = (x + y) % 2; break;                         // a checker of single pixels
            case 2: mix = x % 2; break;                                // upright one-pixel stripes
            default: mix = double(x - c.x) / std::max(1, c.w - 1);     // a gradient
        }
    }

private:
    struct Cell {
        int x, y, w, h, kind, first, second;
    };
    const Cell& cellAt(int x, int y) const {
        // A plain search is enough at these sizes. The cells tile the whole picture, so the
        // fallback after the loop is reached only for a position outside them.
        for (const Cell& c : cells_)
            if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) return c;
        return cells_.back();
    }
    std::vector<Cell> cells_;
};

// --- PNG, written by hand so that every layout can be had -----------------------------------------------

void put32(Bytes& out, std::uint32_t v) {
    // PNG stores its numbers with the highest byte first: 520 becomes 0, 0, 2, 8.
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data together,
// which is why the two are joined before crc32() runs.
void pngChunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// Rows of samples (each sample `depth` bits, most significant first, rows padded to whole bytes).
Bytes pngFile(int width, int height, int depth, int colourType, const std::vector<std::vector<int>>& rows,
              const Bytes& palette = {}, const Bytes& transparency = {}) {
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    // After the depth and colour type come the compression, filter and interlace methods; 0 for
    // the last means the rows are stored once, top to bottom.
    header.insert(header.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colourType), 0, 0, 0});
    pngChunk(out, "IHDR", header);
    // The order is fixed by the format: the palette must come before its transparency, and both
    // before the image data.
    if (!palette.empty()) pngChunk(out, "PLTE", palette);
    if (!transparency.empty()) pngChunk(out, "tRNS", transparency);
    Bytes raw;
    for (const auto& samples : rows) {
        raw.push_back(0);  // no filter
        if (depth == 16) {
            for (int s : samples) raw.insert(raw.end(), {static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s)});
            continue;
        }
        // Packs samples into bytes from the top bit down: at depth 4, samples 3 and 10 become
        // 0x3A. The test for exactly 8 bits works because the depths that get here, 1, 2, 4 and 8,
        // all divide 8.
        int bits = 0, byte = 0;
        for (int s : samples) {
            byte = (byte << depth) | s;
            bits += depth;
            if (bits == 8) {
                raw.push_back(static_cast<std::uint8_t>(byte));
                bits = byte = 0;
            }
        }
        // Pads the row's last byte with zeros on the right. Ten 1-bit samples leave two bits over,
        // which move up by 6.
        if (bits) raw.push_back(static_cast<std::uint8_t>(byte << (8 - bits)));
    }
    // Goes in as the room available and comes back as the length used, so the buffer has to be cut
    // to it before it becomes a chunk; otherwise the unused tail would be stored too.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    // An ASSERT would return without a value, which does not compile in a function returning
    // bytes, so a failure is recorded and the function carries on.
    EXPECT_EQ(compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    packed.resize(size);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", {});
    return out;
}

// --- JPEG through the reference library ----------------------------------------------------------------

enum class JpegKind { Colour, Grey, Cmyk, Progressive };

Bytes jpegFile(int width, int height, JpegKind kind, const std::function<Rgba(int, int)>& pixel) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before the compressor is created, since creation can
    // already report errors. The standard one ends the process on a fatal error, so no return
    // codes are checked below.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Starting from null makes the library allocate the memory and grow it as needed; the caller
    // owns it afterwards.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = kind == JpegKind::Grey ? 1 : kind == JpegKind::Cmyk ? 4 : 3;
    info.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : kind == JpegKind::Cmyk ? JCS_CMYK : JCS_RGB;
    // Picks the stored colour space from in_color_space, so that must be set by now. Quality and
    // progression change these defaults and therefore have to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (kind == JpegKind::Progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width * info.input_components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            JSAMPLE* s = &row[static_cast<std::size_t>(x * info.input_components)];
            // Only the green channel is kept as the grey; red and blue have no influence on this
            // kind.
            if (kind == JpegKind::Grey) {
                s[0] = static_cast<JSAMPLE>(p.g);
            } else if (kind == JpegKind::Cmyk) {
                // Stored inverted, as the usual writers of CMYK files do.
                const int k = std::min({255 - p.r, 255 - p.g, 255 - p.b});
                // Black takes the part common to all three inks and the rest is rescaled to the
                // ink left. For (200, 100, 50), k is 55, the inks are 0, 127 and 191, and the
                // bytes stored are 255, 128, 64 and 200. Pure black has k = 255 and would divide
                // by zero, hence the special case.
                const auto ink = [k](int c) { return k == 255 ? 0 : (255 - c - k) * 255 / (255 - k); };
                s[0] = static_cast<JSAMPLE>(255 - ink(p.r));
                s[1] = static_cast<JSAMPLE>(255 - ink(p.g));
                s[2] = static_cast<JSAMPLE>(255 - ink(p.b));
                s[3] = static_cast<JSAMPLE>(255 - k);
            } else {
                s[0] = static_cast<JSAMPLE>(p.r);
                s[1] = static_cast<JSAMPLE>(p.g);
                s[2] = static_cast<JSAMPLE>(p.b);
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the last data and sets the final buffer and size, so the copy may only be
    // taken after it.
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // Destroying the compressor does not release the output memory, which the library got from
    // malloc.
    std::free(buffer);
    return out;
}

// --- The layouts -------------------------------------------------------------------------------------

struct Layout {
    const char* name;
    // Writes a random picture of that layout.
    std::function<Bytes(std::mt19937&, int, int)> write;
    // The mean difference allowed per channel (0...255): a JPEG is partly reduced while it is decoded, in
    // its own frequencies, which round sharp edges a little differently from an average of pixels.
    double tolerance = 1.5;
};

// Mixes of 0 and 1 give back a and b exactly, so flat cells, checkers and stripes keep their pure
// colours; only gradients are rounded.
int lerp(int a, int b, double t) { return static_cast<int>(std::lround(a + (b - a) * t)); }

// The rows of samples of a picture: `put` appends one pixel's samples, given the pattern's two colours and
// their mix there.
std::vector<std::vector<int>> sampleRows(const Pattern& pattern, int w, int h,
                                         const std::function<void(std::vector<int>&, int, int, double)>& put) {
    // Rows start out empty and grow by as many samples per pixel as `put` appends, which lets one
    // walk over the picture serve every PNG layout.
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int a, b;
            double t;
            pattern.at(x, y, a, b, t);
            put(rows[static_cast<std::size_t>(y)], a, b, t);
        }
    return rows;
}

// The lambda is called long after this function has returned, so it captures its settings by
// value.
Layout palette(const char* name, int depth, bool transparent) {
    return {name, [depth, transparent](std::mt19937& random, int w, int h) {
                const int colours = 1 << depth;
                std::uniform_int_distribution<int> byte(0, 255);
                Bytes plte, trns;
                for (int i = 0; i < colours * 3; ++i) plte.push_back(static_cast<std::uint8_t>(byte(random)));
                // Entries 0, 3, 6 and so on are fully transparent and the others get a random
                // alpha. Their colours stay random too, so a reduction that lets the colour of an
                // invisible pixel bleed into its neighbours shows up.
                if (transparent)
                    for (int i = 0; i < colours; ++i) trns.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 0 : byte(random)));
                const Pattern pattern(random, w, h, colours);
                // A blend of two indices would point at an unrelated entry, so the nearer end is
                // taken. A gradient thus becomes a hard step halfway across its cell.
                const auto rows = sampleRows(pattern, w, h, [](std::vector<int>& row, int a, int b, double t) {
                    row.push_back(t < 0.5 ? a : b);
                });
                return pngFile(w, h, depth, 3, rows, plte, trns);
            }};
}

// Grey (colour type 0) or grey with alpha (4), or colour (2) or colour with alpha (6), at a bit depth.
Layout samples(const char* name, int depth, int colourType) {
    return {name, [depth, colourType](std::mt19937& random, int w, int h) {
                // The largest sample value: 1 at depth 1, 65535 at depth 16.
                const int top = (1 << depth) - 1;
                std::uniform_int_distribution<int> value(0, top);
                std::vector<std::array<int, 4>> colours(16);
                for (auto& c : colours) c = {value(random), value(random), value(random), value(random)};
                // Makes sure that the layouts with alpha have both a fully transparent and a fully
                // opaque colour to choose from. Layouts without alpha ignore this fourth value.
                colours[0][3] = 0;
                colours[1][3] = top;
                const Pattern pattern(random, w, h, static_cast<int>(colours.size()));
                const int channels = colourType == 0 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
                const auto rows = sampleRows(pattern, w, h, [&](std::vector<int>& row, int a, int b, double t) {
                    const auto& p = colours[static_cast<std::size_t>(a)];
                    const auto& q = colours[static_cast<std::size_t>(b)];
                    const std::array<int, 4> v{lerp(p[0], q[0], t), lerp(p[1], q[1], t), lerp(p[2], q[2], t),
                                               lerp(p[3], q[3], t)};
                    // Grey layouts use the first value only. Alpha, where there is one, goes last,
                    // as PNG orders its samples.
                    if (channels <= 2) row.push_back(v[0]);
                    else row.insert(row.end(), {v[0], v[1], v[2]});
                    if (channels == 2 || channels == 4) row.push_back(v[3]);
                });
                return pngFile(w, h, depth, colourType, rows);
            }};
}

Layout jpeg(const char* name, JpegKind kind) {
    return {name,
            [kind](std::mt19937& random, int w, int h) {
                std::uniform_int_distribution<int> byte(0, 255);
                std::vector<Rgba> colours(12);
                for (auto& c : colours) c = {byte(random), byte(random), byte(random), 255};
                // Passing false keeps checkers and single-pixel stripes out, so that the
                // comparison measures the reduction and not what JPEG compression loses.
                const Pattern pattern(random, w, h, static_cast<int>(colours.size()), false);
                return jpegFile(w, h, kind, [&](int x, int y) {
                    int a, b;
                    double t;
                    pattern.at(x, y, a, b, t);
                    const Rgba& p = colours[static_cast<std::size_t>(a)];
                    const Rgba& q = colours[static_cast<std::size_t>(b)];
                    return Rgba{lerp(p.r, q.r, t), lerp(p.g, q.g, t), lerp(p.b, q.b, t), 255};
                });
            },
            4.0};
}

// --- The oracle: the whole picture, premultiplied, averaged over each reduced pixel's area ----------------

using Premultiplied = std::array<double, 4>;  // red, green, blue, alpha, 0...255

// Needs a picture that was read and a target of at least 1 × 1. Premultiplying comes before
// averaging so that each pixel's colour counts in proportion to its alpha: a transparent green
// pixel beside an opaque red one adds no green.
std::vector<Premultiplied> areaAverage(const QImage& whole, int width, int height) {
    const QImage source = whole.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double sx = double(source.width()) / width, sy = double(source.height()) / height;
    std::vector<Premultiplied> out(static_cast<std::size_t>(width * height));
    for (int ty = 0; ty < height; ++ty)
        for (int tx = 0; tx < width; ++tx) {
            Premultiplied sum{};
            double area = 0;
            // The source area of one target pixel, with fractional edges. Going from 100 wide to
            // 30, sx is 3.33 and target 1 covers 3.33 to 6.67: source pixels 3 and 6 weigh 0.67
            // each, 4 and 5 weigh 1.
            const double x0 = tx * sx, x1 = (tx + 1) * sx, y0 = ty * sy, y1 = (ty + 1) * sy;
            // Truncation is a floor here, as nothing is negative. The upper bound is capped
            // because rounding could push the last edge just past the picture and make the loop
            // read beyond it.
            for (int y = static_cast<int>(y0); y < std::min<int>(source.height(), static_cast<int>(std::ceil(y1))); ++y) {
                const double cy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
                const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
                for (int x = static_cast<int>(x0); x < std::min<int>(source.width(), static_cast<int>(std::ceil(x1))); ++x) {
                    const double c = cy * (std::min<double>(x + 1, x1) - std::max<double>(x, x0));
                    const QRgb p = line[x];
                    sum[0] += c * qRed(p);
                    sum[1] += c * qGreen(p);
                    sum[2] += c * qBlue(p);
                    sum[3] += c * qAlpha(p);
                    area += c;
                }
            }
            // The divisor is the sum of the weights actually used, so the average holds even where
            // the edges were rounded.
            for (double& v : sum) v /= area;
            out[static_cast<std::size_t>(ty * width + tx)] = sum;
        }
    return out;
}

struct Agreement {
    double meanDifference = 0;  // per channel, 0...255
    double farOff = 0;          // the share of channel values more than 40 apart
};

// `expected` must have the size of `reduced`, since it is indexed by the reduced width.
Agreement compare(const cg::Image& reduced, const std::vector<Premultiplied>& expected) {
    Agreement a;
    const int w = static_cast<int>(reduced.width()), h = static_cast<int>(reduced.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto got = reduced.pixel(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
            const Premultiplied& want = expected[static_cast<std::size_t>(y * w + x)];
            for (int c = 0; c < 4; ++c) {
                const double d = std::abs(got[static_cast<std::size_t>(c)] - want[static_cast<std::size_t>(c)]);
                a.meanDifference += d;
                // Counts single channel values, not pixels. In a 10 × 10 picture there are 400 of
                // them, so a limit below 0.01 lets 3 through and fails at 4.
                if (d > 40) a.farOff += 1;
            }
        }
    const double values = 4.0 * w * h;
    a.meanDifference /= values;
    a.farOff /= values;
    return a;
}

// Replaces whatever the path held. The stream closes when the function returns, so the file is
// complete before anything reads it.
void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ImageFittingTest, EveryPngAndJpegLayoutReducesToTheAverageOfTheWholePicture) {
    const std::vector<Layout> layouts = {
        palette("palette 1-bit", 1, false),
        palette("palette 2-bit", 2, false),
        palette("palette 4-bit", 4, false),
        palette("palette 8-bit", 8, false),
        palette("palette 8-bit with transparent entries", 8, true),
        samples("grey 1-bit", 1, 0),
        samples("grey 4-bit", 4, 0),
        samples("grey 8-bit", 8, 0),
        samples("grey 16-bit", 16, 0),
        samples("grey with alpha 8-bit", 8, 4),
        samples("grey with alpha 16-bit", 16, 4),
        samples("colour 8-bit", 8, 2),
        samples("colour with alpha 8-bit", 8, 6),
        samples("colour 16-bit", 16, 2),
        samples("colour with alpha 16-bit", 16, 6),
        jpeg("JPEG colour", JpegKind::Colour),
        jpeg("JPEG greyscale", JpegKind::Grey),
        jpeg("JPEG CMYK", JpegKind::Cmyk),
        jpeg("JPEG progressive", JpegKind::Progressive),
    };
    // A fixed seed makes a failure repeatable. All layouts draw from this one generator in turn,
    // so adding a layout or one more draw changes every picture after it.
    std::mt19937 random(20261217);
    // The ranges overlap, so some pictures already fit their box and exercise the case where
    // nothing is reduced.
    std::uniform_int_distribution<int> side(40, 520), box(12, 200);
    for (const Layout& layout : layouts) {
        for (int round = 0; round < 3; ++round) {
            const int w = side(random), h = side(random);
            const cg::Size fit{static_cast<double>(box(random)), static_cast<double>(box(random))};
            SCOPED_TRACE(ns::format("%s, %d x %d into %g x %g", layout.name, w, h, fit.width, fit.height));
            // Every round overwrites the same file. The name has no extension, so it gives no hint
            // of the format.
            const std::string path = homePath("picture");
            writeFile(path, layout.write(random, w, h));

            const QImage whole(QString::fromStdString(path));
            // Reading the file whole first separates a mistake in the writers above from one in
            // the reduction; without a whole picture there would be nothing to compare with.
            ASSERT_FALSE(whole.isNull()) << "the file itself must read";
            ASSERT_EQ(whole.width(), w);
            ns::ErrorPtr error;
            const cg::ImagePtr reduced = cg::imageFromFileFittingSize(path, fit, &error);
            ASSERT_TRUE(reduced) << (error ? error->localizedDescription() : std::string());

            // Reduced only when larger, keeping its proportions to the pixel, filling the box on one side.
            const double factor = std::min({1.0, fit.width / w, fit.height / h});
            // A 500 × 200 picture in a 100 × 100 box has the factor 0.2 and should come out as 100
            // × 40. Rounding may shift a side by up to one pixel, but the checks below allow no
            // side to exceed the box.
            EXPECT_NEAR(double(reduced->width()), w * factor, 1.0);
            EXPECT_NEAR(double(reduced->height()), h * factor, 1.0);
            EXPECT_LE(double(reduced->width()), fit.width);
            EXPECT_LE(double(reduced->height()), fit.height);

            // The average is computed for the size actually returned, so a side rounded
            // differently does not spoil the comparison.
            const Agreement a = compare(*reduced, areaAverage(whole, static_cast<int>(reduced->width()),
                                                              static_cast<int>(reduced->height())));
            // The mean catches a slight error spread over the whole picture, such as a shift in
            // brightness; the share of far-off values catches a few badly wrong spots that the
            // mean would hide.
            EXPECT_LT(a.meanDifference, layout.tolerance);
            EXPECT_LT(a.farOff, 0.01);
        }
    }
}

}  // namespace
