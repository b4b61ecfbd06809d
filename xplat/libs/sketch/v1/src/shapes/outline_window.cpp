#include "xplat/libs/sketch/v1/src/shapes/outline_window.h"

#include <cmath>
#include <cstddef>

namespace shapes {
namespace {

using Point = Curve::Point;
using Box = geom::Box<float>;

// Pieces of a curve: cubic segments (or polyline edges), then the straight closing piece.
std::size_t segmentCount(const Curve& curve) {
    if (curve.points.empty()) return 0;
    return curve.degree != 1 ? (curve.points.size() - 1) / 3 : curve.points.size() - 1;
}

std::size_t step(const Curve& curve) { return curve.degree != 1 ? 3 : 1; }

Point pieceStart(const Curve& curve, std::size_t k) { return curve.points[k * step(curve)]; }

Point pieceEnd(const Curve& curve, std::size_t k, std::size_t segments) {
    return k < segments ? curve.points[(k + 1) * step(curve)] : curve.points[0];
}

bool overlaps(const Box& a, const Box& b) {
    return !(a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0);
}

bool holds(const Box& outer, const Box& inner) {
    return outer.x0 <= inner.x0 && inner.x1 <= outer.x1 && outer.y0 <= inner.y0 && inner.y1 <= outer.y1;
}

// The window's border as a loop: corners at whole numbers (0 bottom left, 1 bottom right, 2 top
// right, 3 top left), sides between them, counter-clockwise with y up, so that a rise of 4 is one
// turn around the window's inside in the positive sense.
class Border {
public:
    explicit Border(const Box& w) : w_(w) {}

    Point clamp(const Point& p) const {
        return {std::fmin(std::fmax(p[0], w_.x0), w_.x1), std::fmin(std::fmax(p[1], w_.y0), w_.y1)};
    }

    // The side facing a piece that lies wholly outside the window, across one of its edges.
    int sideFacing(const Box& piece) const {
        if (piece.y1 < w_.y0) return 0;
        if (piece.x0 > w_.x1) return 1;
        if (piece.y0 > w_.y1) return 2;
        return 3;
    }

    // Where a point of a side lies along it, from 0 at its first corner to 1 at its next.
    float along(int side, const Point& p) const {
        const float w = w_.x1 - w_.x0, h = w_.y1 - w_.y0;
        switch (side) {
            case 0: return (p[0] - w_.x0) / w;
            case 1: return (p[1] - w_.y0) / h;
            case 2: return (w_.x1 - p[0]) / w;
            default: return (w_.y1 - p[1]) / h;
        }
    }

    Point corner(long k) const {
        switch (((k % 4) + 4) % 4) {
            case 0: return {w_.x0, w_.y0};
            case 1: return {w_.x1, w_.y0};
            case 2: return {w_.x1, w_.y1};
            default: return {w_.x0, w_.y1};
        }
    }

private:
    Box w_;
};

// Appends straight pieces to a curve under construction, as cubics with their controls on their
// ends unless the curve is a polyline; a piece that would not move is left out.
class Writer {
public:
    explicit Writer(Curve& out) : out_(out) {}

    void lineTo(const Point& p) {
        const Point last = out_.points.back();
        if (p == last) return;
        if (out_.degree != 1) {
            out_.points.push_back(last);
            out_.points.push_back(p);
        }
        out_.points.push_back(p);
    }

    void copyPiece(const Curve& from, std::size_t k, std::size_t segments) {
        if (k >= segments) return;  // the closing line: the curve's own closing does it
        const std::size_t s = step(from);
        for (std::size_t i = k * s + 1; i <= (k + 1) * s; ++i) out_.points.push_back(from.points[i]);
    }

private:
    Curve& out_;
};

}  // namespace

OutlineWindow::OutlineWindow(const std::vector<Curve>& curves) {
    pieces_.reserve(curves.size());
    for (const Curve& curve : curves) {
        std::vector<Box>& boxes = pieces_.emplace_back();
        const std::size_t segments = segmentCount(curve);
        if (curve.points.empty()) continue;
        const std::size_t s = step(curve);
        for (std::size_t k = 0; k < segments; ++k) {
            Box box;
            for (std::size_t i = k * s; i <= (k + 1) * s; ++i) box.add(curve.points[i]);
            boxes.push_back(box);
            bounds_.add(box);
        }
        Box closing;
        closing.add(pieceEnd(curve, segments, segments));
        closing.add(curve.points[segments * s]);
        boxes.push_back(closing);
        bounds_.add(closing);
    }
}

std::vector<Curve> OutlineWindow::through(const std::vector<Curve>& curves, const Box& window) const {
    if (holds(window, bounds_)) return curves;
    const Border border(window);
    std::vector<Curve> result;
    for (std::size_t c = 0; c < curves.size(); ++c) {
        const Curve& curve = curves[c];
        const std::vector<Box>& boxes = pieces_[c];
        const std::size_t n = boxes.size();
        if (n == 0) continue;
        const std::size_t segments = n - 1;
        std::size_t first = n;
        for (std::size_t k = 0; k < n && first == n; ++k)
            if (overlaps(boxes[k], window)) first = k;
        if (first == n) {
            // Wholly outside: inside the window it counts only by how often it turns around it.
            float turn = 0;
            for (std::size_t k = 0; k < n; ++k) {
                const int side = border.sideFacing(boxes[k]);
                turn += border.along(side, border.clamp(pieceEnd(curve, k, segments))) -
                        border.along(side, border.clamp(pieceStart(curve, k)));
            }
            const long turns = std::lround(turn / 4);
            if (turns == 0) continue;
            Curve& loop = result.emplace_back();
            loop.degree = curve.degree;
            loop.points.push_back(border.corner(0));
            Writer writer(loop);
            const long dir = turns > 0 ? 1 : -1;
            for (long k = dir; k != 4 * turns + dir; k += dir) writer.lineTo(border.corner(k));
            continue;
        }
        // Starts where the curve starts while its closing line is kept (so that closing it stays the
        // curve's own), else at its first kept piece, so that no detour is split at the start.
        const std::size_t start = overlaps(boxes[n - 1], window) ? 0 : first;
        Curve& out = result.emplace_back();
        out.degree = curve.degree;
        out.points.push_back(pieceStart(curve, start));
        Writer writer(out);
        std::size_t i = 0;
        while (i < n) {
            const std::size_t k = (start + i) % n;
            if (overlaps(boxes[k], window)) {
                writer.copyPiece(curve, k, segments);
                ++i;
                continue;
            }
            // A run of pieces away from the window, from a to b: out to the border, along it as far
            // as the run turned around the window, and back in to b.
            const Point a = pieceStart(curve, k);
            const int firstSide = border.sideFacing(boxes[k]);
            const float from = float(firstSide) + border.along(firstSide, border.clamp(a));
            float to = from;
            Point b = a;
            while (i < n && !overlaps(boxes[(start + i) % n], window)) {
                const std::size_t j = (start + i) % n;
                const int side = border.sideFacing(boxes[j]);
                b = pieceEnd(curve, j, segments);
                to += border.along(side, border.clamp(b)) - border.along(side, border.clamp(pieceStart(curve, j)));
                ++i;
            }
            writer.lineTo(border.clamp(a));
            if (to > from)
                for (long corner = long(std::floor(from)) + 1; float(corner) < to; ++corner)
                    writer.lineTo(border.corner(corner));
            else
                for (long corner = long(std::ceil(from)) - 1; float(corner) > to; --corner)
                    writer.lineTo(border.corner(corner));
            writer.lineTo(border.clamp(b));
            writer.lineTo(b);
        }
    }
    return result;
}

}  // namespace shapes
