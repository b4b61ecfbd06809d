// 5,000 stroke outlines (closed chains of 40 cubic segments, as a fitted brush stroke is) in two layers of a
// drawing, rendered into a 2048 × 2048 image: once through the artwork's image export (renderer, rendering
// context, cg::), once with QPainter drawing the same outlines into the same kind of image directly.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <random>
#include <vector>

#include "xplat/libs/sketch/v1/src/artwork/artwork_rendering.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace {

// The side serves both as pixels and as drawing units, so the centres below, spread over -1024 to
// 1024, cover the whole image at one unit per pixel.
constexpr int kSize = 2048;
constexpr int kStrokes = 5000;
constexpr int kSegments = 40;

// Wobbly closed outlines around random centres, the drawing's origin at the image's centre.
const std::vector<shapes::Figure>& strokes() {
    // Built on the first call and kept, so both benchmarks draw the very same outlines.
    static const std::vector<shapes::Figure> all = [] {
        std::mt19937 random(20261216);
        std::uniform_real_distribution<float> unit(0, 1);
        std::vector<shapes::Figure> list(kStrokes);
        for (shapes::Figure& f : list) {
            const float cx = (unit(random) - 0.5f) * kSize, cy = (unit(random) - 0.5f) * kSize;
            // The product of two uniform numbers favours small outlines: radii run from 5 to 65
            // and average about 20.
            const float radius = 5 + 60 * unit(random) * unit(random);
            auto at = [&](float angle, float r) { return geom::Vector<2, float>(cx + r * std::cos(angle), cy + r * std::sin(angle)); };
            const float step = 2 * float(M_PI) / kSegments;
            shapes::Path& path = f.mutablePath();
            path.moveTo(at(0, radius));
            for (int i = 0; i < kSegments; ++i) {
                const float a = float(i) * step;
                // Each segment spans 9 degrees, with its control points at 3 and 6 degrees. The
                // last one ends at angle 0 with the unwobbled radius, exactly where moveTo began;
                // a random radius there would leave the outline open.
                path.curveTo(at(a + step / 3, radius * (0.8f + 0.4f * unit(random))),
                             at(a + 2 * step / 3, radius * (0.8f + 0.4f * unit(random))),
                             at(i + 1 == kSegments ? 0 : a + step, radius * (i + 1 == kSegments ? 1 : 0.9f + 0.2f * unit(random))));
            }
            f.mutablePaint().makeFill({unit(random), unit(random), unit(random), 0.5f + 0.5f * unit(random)});
        }
        return list;
    }();
    return all;
}

// The tree is built before the loop, so the time covers only the export, including the making of a
// new image each pass.
void BM_RenderArtwork_Renderer(benchmark::State& state) {
    auto root = graphics::Group::create(nullptr);
    std::vector<std::shared_ptr<graphics::Group>> layers;
    for (int i = 0; i < 2; ++i) {
        layers.push_back(graphics::Group::create(nullptr));
        layers.back()->setIsolated(true);
        root->addChild(*layers.back());
    }
    int n = 0;
    for (const shapes::Figure& f : strokes()) {
        auto g = graphics::FigureGraphic::create(nullptr);
        g->setFigure(f);
        // Alternates the strokes between the layers, 2,500 in each.
        layers[n++ % 2]->addChild(*g);
    }
    for (auto _ : state) {
        cg::ImagePtr image =
            artwork::ArtworkRendering::newImage(*root, geom::Affinity<float>::identity(), kSize, kSize, 1);
        benchmark::DoNotOptimize(image->bytes());
    }
    state.SetItemsProcessed(state.iterations() * kStrokes);
}

void BM_RenderArtwork_QPainter(benchmark::State& state) {
    for (auto _ : state) {
        // Made anew each pass, as the export's image is. QImage leaves its pixels uninitialised,
        // hence the white fill.
        QImage image(kSize, kSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read and the image goes away.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // The same y-up space, origin at the centre.
            painter.setTransform(QTransform(1, 0, 0, -1, kSize / 2, kSize / 2));
            for (const shapes::Figure& f : strokes()) {
                QPainterPath path;
                // QPainterPath fills odd-even by default, which would leave holes where an outline
                // overlaps itself.
                path.setFillRule(Qt::WindingFill);
                for (const shapes::Curve& c : f.path()) {
                    path.moveTo(c.points[0][0], c.points[0][1]);
                    // After the start point come triples of two control points and an end. With
                    // 121 points, i runs 1, 4, up to 118, giving 40 segments; an incomplete triple
                    // at the end is left out.
                    for (std::size_t i = 1; i + 2 < c.points.size(); i += 3)
                        path.cubicTo(c.points[i][0], c.points[i][1], c.points[i + 1][0], c.points[i + 1][1],
                                     c.points[i + 2][0], c.points[i + 2][1]);
                }
                const auto& rgba = f.paint().color;
                painter.fillPath(path, QColor::fromRgbF(rgba[0], rgba[1], rgba[2], rgba[3]));
            }
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    // Counts strokes, not images, so both benchmarks report strokes per second.
    state.SetItemsProcessed(state.iterations() * kStrokes);
}

BENCHMARK(BM_RenderArtwork_QPainter)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RenderArtwork_Renderer)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
