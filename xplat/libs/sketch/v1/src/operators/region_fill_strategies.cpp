#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/operators/fill_outlines.h"
#include "xplat/libs/sketch/v1/src/operators/graphics_processor.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill_impl.h"
#include "xplat/libs/sketch/v1/src/shapes/eraser_batch.h"
#include "xplat/libs/sketch/v1/src/shapes/parallel_jobs.h"
#include "xplat/libs/sketch/v1/src/shapes/figure_eraser.h"
#include "xplat/libs/sketch/v1/src/shapes/map_output_visitor.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"
#include "xplat/libs/sketch/v1/src/shapes/vector_output_visitor.h"

namespace operators {

namespace {

using Box = geom::Box<float>;
using Vec2 = geom::Vector<2, float>;
using Vec4 = geom::Vector<4, float>;

// Bits of the empty strategy's boolean map: figures are 1, the box 2.
constexpr unsigned long kBoxColour = 2;
// How far beyond a figure's bounds the fill's outlines count as near it when it is cut.
constexpr float kOutlineReach = 1;

Box grown(const Box& b, float d) { return Box(b.x0 - d, b.x1 + d, b.y0 - d, b.y1 + d); }

// An empty box counts as held: an area that was not found needs no larger search.
bool holds(const Box& box, const Box& b) {
    return b.isEmpty() || (box.x0 <= b.x0 && box.x1 >= b.x1 && box.y0 <= b.y0 && box.y1 >= b.y1);
}

// A failed planar map yields no regions, which would read as "no area here": the fill would
// quietly do nothing, or cut with a piece of an area.
void checkMap(const shapes::AnyPlanarMap& map) {
    if (map.failed()) throw std::runtime_error("The area under the point could not be computed.");
}

// The atomic region of `map` under the point as a figure painted by `paint`; empty when none.
shapes::Figure regionContaining(shapes::AnyPlanarMap& map, const shapes::AnyPlanarMap::Predicate& predicate,
                                const Vec2& point, shapes::Figure::MapOutputVisitor::PaintGenerator& paint) {
    FigureContainingPointCollector collector(point);
    shapes::Figure::MapOutputVisitor visitor(collector, paint);
    map.visit(predicate, visitor, false);
    checkMap(map);
    return collector.found();
}

shapes::Figure regionContaining(shapes::AnyPlanarMap& map, const shapes::AnyPlanarMap::Predicate& predicate,
                                const Vec2& point, const Vec4& colour) {
    shapes::Figure::MapOutputVisitor::ConstantPaint paint(colour);
    return regionContaining(map, predicate, point, paint);
}

// Paints each region of an opacity map in its composited colour.
class CompositedPaint : public shapes::Figure::MapOutputVisitor::PaintGenerator {
public:
    explicit CompositedPaint(const shapes::CompositingPlanarMap& map) : map_(map) {}
    void operator()(shapes::Paint& paint, void* colour) override { paint.makeFill(map_.convertColor(colour)); }

private:
    const shapes::CompositingPlanarMap& map_;
};

}  // namespace

std::unique_ptr<RegionFill::Impl> RegionFill::Impl::createFiller(graphics::Group& group, const Vec2& point) {
    // Setup cannot be cancelled.
    Progress progress;
    TopColorAtPoint top(point);
    processVisibleGraphics(group, top, progress);
    if (top.colour[3] > 0) return std::make_unique<Exact>(group);
    return std::make_unique<Empty>(group);
}

RegionFill::Impl::Impl(graphics::Group& group)
    : box_(grown(graphics::AllGraphicsTightBounds::calculate(group), kWorldMargin)), group_(group) {}

void RegionFill::Impl::discardResults() {
    fill_ = shapes::Figure();
    fillOfRegionAlone_ = false;
    pieces_.clear();
    edits_.clear();
    generated_ = false;
}

bool RegionFill::Impl::beginGenerate() {
    // The edit list counts children by position: a second run would cut the wrong ones.
    if (generated_) return false;
    generated_ = true;
    return true;
}

void RegionFill::Impl::unionFillRegionByColor(const Vec2& point, const Vec4& colour, const shapes::Figure& region,
                                              const Box& searchBox, Progress& progress) {
    shapes::CompositingPlanarWorld world(box_);
    shapes::CompositingPlanarMap map(world);
    const shapes::CompositingPlanarMap::VisitEquiv equiv(map, colour, kColourTolerance);
    // Most drawings are opaque strokes in other colours than the fill's: then no region can
    // match, and the opacity map, the costliest part of the pass, need not be built.
    MayMatchColour colours{equiv};
    processGraphicsInBox(group_, colours, searchBox, progress);
    // Without a colour to join, the fill is the region's own whatever the box: a pass over a larger
    // box would only repeat the previous one.
    if (!colours.may && fillOfRegionAlone_) return;
    shapes::PlanarWorld unionWorld(box_);
    shapes::PlanarMap unionMap(unionWorld);
    if (colours.may) {
        Composite composite{map};
        processGraphicsInBox(group_, composite, searchBox, progress);
        shapes::AnyPlanarMap::CopyOutputVisitor copy(unionMap, unionMap.convertColor(1));
        map.visit(equiv, copy, false);
        checkMap(map);
    }
    unionMap.addPath(region.path(), 1ul);
    fill_ = regionContaining(unionMap, shapes::AnyPlanarMap::VisitAll(), point, colour);
    fillOfRegionAlone_ = !colours.may;
}

void RegionFill::Impl::erasePrepare(Progress& progress) {
    if (fill_.path().empty()) return;
    // Each figure is cut by the fill's outlines near it alone, so that its planar map holds its own
    // outline and a few of the fill's rather than all of them. Neighbouring figures mostly meet the
    // same outlines and share one eraser. Every eraser's worlds span the strategy box and the whole
    // fill, as the whole fill's would, so the planar maps put every point on the same grid.
    const FillOutlines outlines(fill_);
    Box world = box_;
    world.add(fill_.tightBounds());
    // The figures to cut, by their place among the children, each with the outlines near it. The
    // erasers are made and the figures cut on several threads, each eraser and each cut on a
    // planar map of its own.
    std::map<std::vector<int>, std::size_t> eraserOf;
    std::vector<const std::vector<int>*> eraserOutlines;
    struct Target {
        std::size_t place;
        std::size_t eraser;
        const shapes::Figure* figure;
    };
    std::vector<Target> targets;
    std::size_t place = 0;
    for (const graphics::Graphic& child : std::as_const(group_)) {
        progress.checkProgress();
        // Hidden figures are not cut: the fill does not reach what it did not see.
        const auto* figure = dynamic_cast<const graphics::FigureGraphic*>(&child);
        if (figure && figure->visible()) {
            // The planar map moves points by a fraction of a unit onto its grid: outlines that close
            // to the figure are entered too.
            std::vector<int> near = outlines.reaching(grown(figure->figure().tightBounds(), kOutlineReach));
            if (!near.empty()) {
                auto known = eraserOf.try_emplace(std::move(near), eraserOutlines.size()).first;
                if (known->second == eraserOutlines.size()) eraserOutlines.push_back(&known->first);
                targets.push_back({place, known->second, &figure->figure()});
            }
        }
        ++place;
    }
    const auto checkProgress = [&progress] { progress.checkProgress(); };
    std::vector<std::unique_ptr<shapes::FigureEraser>> erasers(eraserOutlines.size());
    shapes::runJobs(
        erasers.size(), shapes::eraserThreads(),
        [&](std::size_t k) {
            erasers[k] = std::make_unique<shapes::FigureEraser>(outlines.part(*eraserOutlines[k]), world);
        },
        checkProgress);
    std::vector<shapes::EraseJob> jobs;
    for (const Target& target : targets) jobs.push_back({erasers[target.eraser].get(), target.figure});
    std::vector<shapes::ErasedFigure> cut =
        shapes::eraseEach(jobs, shapes::eraserThreads(), {kMinPieceArea, kMinPieceFillRatio}, checkProgress);
    // The edit list: children passed over, then a cut child and the number of its pieces.
    std::size_t passed = 0;
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        // A figure under the fill that could not be cut would show through it or lie hidden under it.
        if (cut[k].failed) throw std::runtime_error("The area under the point could not be computed.");
        if (!cut[k].hit) continue;
        edits_.push_back(static_cast<int>(targets[k].place - passed));
        edits_.push_back(static_cast<int>(cut[k].remaining.size()));
        for (shapes::Figure& piece : cut[k].remaining) pieces_.push_back(std::move(piece));
        passed = targets[k].place + 1;
    }
}

int RegionFill::Impl::eraseGenerate() {
    auto position = group_.begin();
    std::size_t piece = 0;
    int count = 0;
    for (std::size_t i = 0; i + 1 < edits_.size(); i += 2) {
        const int gap = edits_[i], n = edits_[i + 1];
        // The group must not have changed since setup; a shorter one is not walked past its end.
        if (gap < 0 || group_.end() - position <= gap) break;
        position += gap;
        position = group_.removeChild(position);
        ++count;
        for (int k = 0; k < n && piece < pieces_.size(); ++k) {
            auto graphic = graphics::FigureGraphic::create(group_.collective());
            graphic->setFigure(pieces_[piece++]);
            position = group_.insertChild(position, *graphic);
            ++position;
            ++count;
        }
    }
    return count;
}

int RegionFill::Impl::insertRegion(const shapes::Figure& figure) {
    if (figure.path().empty()) return 0;
    auto graphic = graphics::FigureGraphic::create(group_.collective());
    graphic->setFigure(figure);
    group_.addChild(*graphic);
    return 1;
}

shapes::Figure RegionFill::Impl::Empty::uncoveredRegion(const Vec2& point, const Vec4& colour, const Box* searchBox,
                                                       Progress& progress) {
    shapes::PlanarWorld world(box_);
    shapes::PlanarMap map(world);
    // The uncovered area is the box less every figure: the parts of the box's own colour that no
    // figure's colour joins. The box carries a colour of its own rather than the map's clear one,
    // since a clear region bordering the unbounded outside merges into it.
    map.addRectPath(box_, map.convertColor(kBoxColour));
    Union figures{map};
    if (searchBox)
        processGraphicsInBox(group_, figures, *searchBox, progress);
    else
        processVisibleGraphics(group_, figures, progress);
    return regionContaining(map, shapes::PlanarMap::VisitEqual(kBoxColour), point, colour);
}

void RegionFill::Impl::Empty::prepare(const Vec2& point, const Vec4& colour, float, float window, float scale,
                                      Progress& progress) {
    discardResults();
    // A layer without graphics has no box to make a world of, and so no area.
    if (colour[3] <= 0 || box_.isEmpty()) return;
    // As in the exact strategy, a figure left out of a pass can only make the uncovered area look
    // larger, so an area that stays inside its search box is the one every figure bounds; the box
    // only grows, and once it holds the whole world every figure is in.
    shapes::Figure region;
    bool found = false;
    if (window > 0) {
        Box search = box_;
        Exact::estimateBounds(group_, point, window, scale, search);
        for (int i = 0; i < kMaxIterations && !found && !holds(search, box_); ++i) {
            region = uncoveredRegion(point, colour, &search, progress);
            const Box b = grown(region.tightBounds(), kRegionMargin);
            found = holds(search, b);
            search.add(b);
        }
    }
    if (!found) region = uncoveredRegion(point, colour, nullptr, progress);
    if (!region.path().empty()) {
        region.offset(kRegionGrowth);
        Box box = grown(region.tightBounds(), kFillMargin);
        for (int i = 0; i < kMaxIterations; ++i) {
            unionFillRegionByColor(point, region.paint().color, region, box, progress);
            const Box b = fill_.tightBounds();
            if (holds(box, b)) break;
            box = grown(b, kFillMargin);
        }
    }
    erasePrepare(progress);
}

int RegionFill::Impl::Empty::generate(const Vec2&, const Vec4& colour) {
    if (colour[3] <= 0 || !beginGenerate()) return 0;
    const int count = eraseGenerate();
    return count + insertRegion(fill_);
}

void RegionFill::Impl::Exact::discardResults() {
    Impl::discardResults();
    region_ = shapes::Figure();
}

void RegionFill::Impl::Exact::extractRegion(const Vec2& point, const Box& searchBox, const ReachedCells* cells,
                                            Progress& progress) {
    shapes::CompositingPlanarWorld world(box_);
    shapes::CompositingPlanarMap map(world);
    Composite composite{map};
    if (cells) {
        DFIsVisibleInReach predicate(searchBox, *cells);
        processGraphicsTaken(group_, composite, predicate, progress);
    } else {
        processGraphicsInBox(group_, composite, searchBox, progress);
    }
    CompositedPaint composited(map);
    region_ = regionContaining(map, shapes::AnyPlanarMap::VisitAll(), point, composited);
    if (region_.path().empty()) return;
    // Where outlines run, the map splits one composited colour into several regions, and whether it
    // joins them again depends on how it ordered all its regions, far ones included: the region
    // under the point alone would change with the figures the search box lets in. The area is every
    // region of the point's colour connected to it, which only the figures near it decide.
    shapes::PlanarWorld unionWorld(box_);
    shapes::PlanarMap unionMap(unionWorld);
    shapes::AnyPlanarMap::CopyOutputVisitor copy(unionMap, unionMap.convertColor(1));
    map.visit(shapes::CompositingPlanarMap::VisitEquiv(map, region_.paint().color, kColourTolerance), copy, false);
    checkMap(map);
    region_ = regionContaining(unionMap, shapes::AnyPlanarMap::VisitAll(), point, Vec4(0.0, 0.0, 0.0, 1.0));
}

void RegionFill::Impl::Exact::prepare(const Vec2& point, const Vec4& colour, float, float window, float scale,
                                      Progress& progress) {
    discardResults();
    if (box_.isEmpty()) return;
    Box box(point[0] - kFirstSearchHalfSide, point[0] + kFirstSearchHalfSide, point[1] - kFirstSearchHalfSide,
            point[1] + kFirstSearchHalfSide);
    ReachedCells reached;
    if (window > 0) estimateBounds(group_, point, window, scale, box, &reached);

    // A pass sees only the figures meeting its box, and a figure left out changes colours only where
    // it lies; an area that stays inside its box lies clear of every figure left out. The first pass
    // also leaves out the figures in the box that the estimate's area cannot reach; its area counts
    // only if its outline keeps to the reached cells, else the box is searched whole. The growth,
    // the costliest step, is made once, on the last pass's area; its bounds are those of the area
    // grown by the growth, with as much again for the curves' fitting.
    const float margin = kRegionMargin + 2 * kRegionGrowth;
    const ReachedCells* cells = nullptr;
    if (!reached.empty()) {
        reached.searchIn(box);
        cells = &reached;
    }
    for (int i = 0; i < kMaxIterations; ++i) {
        extractRegion(point, box, cells, progress);
        const Box b = grown(region_.tightBounds(), margin);
        const bool keptToCells = !cells || (!region_.path().empty() && cells->covers(region_.path(), margin));
        cells = nullptr;
        if (!holds(box, b)) box = b;
        else if (keptToCells) break;
    }
    if (!region_.path().empty()) region_.offset(kRegionGrowth);
    for (int i = 0; i < kMaxIterations; ++i) {
        unionFillRegionByColor(point, colour, region_, box, progress);
        const Box b = grown(fill_.tightBounds(), kFillMargin);
        if (holds(box, b)) break;
        box = b;
    }
    erasePrepare(progress);
}

int RegionFill::Impl::Exact::generate(const Vec2&, const Vec4& colour) {
    if (!beginGenerate()) return 0;
    int count = eraseGenerate();
    if (colour[3] > 0) {
        fill_.mutablePaint().makeFill(colour);
        count += insertRegion(fill_);
    }
    return count;
}

}  // namespace operators
