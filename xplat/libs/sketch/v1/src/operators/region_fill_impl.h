#pragma once
// The strategies behind the paint bucket. Exact serves a point over something opaque: it finds the
// composited colour region under the point. Empty serves a point over uncovered canvas: it finds
// the uncovered area around the point. Both then unite the area with the neighbouring areas of
// the fill colour and cut the result out of the group's figures.

#include <memory>
#include <vector>

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/operators/reached_cells.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace operators {

class RegionFill::Impl {
public:
    class Empty;
    class Exact;

    // Every planar world of the operator spans the group's bounds grown by this much.
    static constexpr float kWorldMargin = 20;
    // Found regions are grown by this much so that the fill meets its neighbours without a seam.
    static constexpr float kRegionGrowth = 0.01f;
    // Composited colours within this much per channel count as the fill colour.
    static constexpr float kColourTolerance = 0.005f;
    // A pass's box must hold the area it found grown by these margins, or the pass runs again on
    // the larger box.
    static constexpr float kRegionMargin = 1;
    static constexpr float kFillMargin = 61;
    static constexpr int kMaxIterations = 100;
    // Half the side of the exact strategy's first search box when there is no raster estimate.
    static constexpr float kFirstSearchHalfSide = 0.5f;
    // Cut pieces smaller than this, or filling less than this part of their bounding box, go.
    static constexpr float kMinPieceArea = 0.1f;
    static constexpr float kMinPieceFillRatio = 0.001f;

    // Exact when the front-most visible figure under the point has an alpha above 0, else Empty.
    static std::unique_ptr<Impl> createFiller(graphics::Group& group, const geom::Vector<2, float>& point);

    virtual ~Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    virtual void prepare(const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour, float tolerance,
                         float window, float scale, Progress& progress) = 0;
    virtual int generate(const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour) = 0;

    // Forgets everything prepare found, so that generate changes nothing.
    virtual void discardResults();

    const geom::Box<float>& box() const { return box_; }
    const shapes::Figure& fillFigure() const { return fill_; }
    const std::vector<shapes::Figure>& erasedPieces() const { return pieces_; }
    // Pairs (gap, count): per cut direct child, the children left untouched since the previous
    // cut one, and how many pieces (in order) replace it.
    const std::vector<int>& editList() const { return edits_; }

protected:
    explicit Impl(graphics::Group& group);

    // The connected part, containing the point, of `region` united with every area of the group
    // (as far as `searchBox` shows it) whose composited colour matches `colour`; becomes the fill.
    void unionFillRegionByColor(const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour,
                                const shapes::Figure& region, const geom::Box<float>& searchBox, Progress& progress);
    // Cuts the fill out of the visible direct child figures into the erased pieces and edit list.
    void erasePrepare(Progress& progress);
    // Applies the edit list to the group; the number of children removed and inserted.
    int eraseGenerate();
    // Puts the figure in front of the group; 0 or 1.
    int insertRegion(const shapes::Figure& figure);
    // True once, for the first generate after a prepare.
    bool beginGenerate();

    geom::Box<float> box_;
    graphics::Group& group_;
    shapes::Figure fill_;
    // The fill came from the region alone, no area of the fill's colour in the pass's box.
    bool fillOfRegionAlone_ = false;
    std::vector<shapes::Figure> pieces_;
    std::vector<int> edits_;
    bool generated_ = false;
};

class RegionFill::Impl::Empty : public RegionFill::Impl {
public:
    explicit Empty(graphics::Group& group) : Impl(group) {}

    // The raster estimate gives the first search box here too; with `window` 0 or less every figure
    // is entered at once.

    void prepare(const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour, float tolerance,
                 float window, float scale, Progress& progress) override;
    int generate(const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour) override;

private:
    // The uncovered area under the point, in the fill colour: the box less the visible figures meeting
    // `searchBox`, or less every visible figure when there is no search box.
    shapes::Figure uncoveredRegion(const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour,
                                   const geom::Box<float>* searchBox, Progress& progress);
};

class RegionFill::Impl::Exact : public RegionFill::Impl {
public:
    explicit Exact(graphics::Group& group) : Impl(group) {}

    void prepare(const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour, float tolerance,
                 float window, float scale, Progress& progress) override;
    int generate(const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour) override;
    void discardResults() override;

    // The single composited colour region under the point, grown once prepare has found it; empty
    // when there is none.
    const shapes::Figure& regionFigure() const { return region_; }

    // A cheap first guess of the area under `point`: the group is rendered without antialiasing into
    // a `window` x `window` raster at `scale` pixels per drawing unit centred on the point, the pixel
    // under the point is flood-filled, and the filled pixels' bounds, grown by 2 pixels, come back in
    // drawing units. An area reaching the raster's edge is clipped to the raster. A window below one
    // pixel or a scale that is not positive leaves `box` alone. `reached`, when given, gets the cells of
    // the raster the filled pixels reach.
    static void estimateBounds(const graphics::Group& group, const geom::Vector<2, float>& point, float window,
                               float scale, geom::Box<float>& box, ReachedCells* reached = nullptr);

private:
    // The composited colour region under the point, from the figures meeting `searchBox` (and, when
    // given, admitted by `cells`): all the ink of the point's composited colour connected to it.
    void extractRegion(const geom::Vector<2, float>& point, const geom::Box<float>& searchBox,
                       const ReachedCells* cells, Progress& progress);

    shapes::Figure region_;
};

}  // namespace operators
