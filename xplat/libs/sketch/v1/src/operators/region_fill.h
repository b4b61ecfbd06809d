#pragma once
// The paint bucket: finds the closed area of a layer's drawing under a point and fills it with
// one new figure, cutting the covered part out of the figures already there. An area touching
// areas already painted in the fill colour is merged with them, so repeated fills in one colour
// give one figure. A colour whose alpha is 0 only cuts: the bucket becomes a region eraser.
//
// Three calls: setup (chooses a strategy from the colour under the point), prepare (long; may run
// on a worker thread while the layer stays unchanged; polls a progress object that cancels it by
// throwing) and generate (edits the group; fast).

#include <memory>

#include "xplat/libs/sketch/v1/src/geom/vector.h"

namespace graphics {
class Group;
}

namespace operators {

class RegionFill {
public:
    // Polled by prepare before each figure a pass visits and before each child it may cut; a
    // caller throws from checkProgress to abandon prepare.
    class Progress {
    public:
        virtual ~Progress() = default;
        virtual void checkProgress() {}
    };

    class Impl;

    RegionFill();
    ~RegionFill();
    RegionFill(const RegionFill&) = delete;
    RegionFill& operator=(const RegionFill&) = delete;

    // `point` is in the group's coordinates. Replaces any previous strategy.
    void setup(graphics::Group& group, const geom::Vector<2, float>& point);
    // Must follow setup. `window` is the side in pixels of the raster that gives the first search
    // box (0 or less: none) and `scale` its pixels per drawing unit; `tolerance` is not consulted.
    // Whatever is thrown leaves no results behind: a generate after a failed prepare changes
    // nothing.
    void prepare(const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour, float tolerance,
                 float window, float scale, Progress& progress);
    // The number of children removed plus the number inserted; 0 without a strategy, and for every
    // call after the first following a prepare.
    int generate(const geom::Vector<2, float>& point, const geom::Vector<4, float>& colour);

    // The strategy chosen by setup; null before.
    const Impl* strategy() const { return strategy_.get(); }

private:
    std::unique_ptr<Impl> strategy_;
};

}  // namespace operators
