#pragma once
// The planar map in the shapes library's own terms: boxes, affinities and curves in drawing
// coordinates. A world is made for the box of everything that will be entered and centred on it,
// so that the map's integer grid is used to the full; regions come back as closed cubic curves in
// drawing coordinates, filtered by a predicate on their colour.

#include <memory>
#include <vector>

#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"
#include "xplat/libs/sketch/v1/src/shapes/curve.h"

namespace planarmap {
class ColorOps;
class IPlanarWorld;
class IPlanarMap;
}  // namespace planarmap

namespace shapes {

class AnyPlanarWorld {
public:
    // Takes ownership of ops.
    AnyPlanarWorld(const geom::Box<float>& box, planarmap::ColorOps* ops);
    ~AnyPlanarWorld();
    AnyPlanarWorld(const AnyPlanarWorld&) = delete;
    AnyPlanarWorld& operator=(const AnyPlanarWorld&) = delete;

    planarmap::IPlanarWorld& world() { return *world_; }
    float cx() const { return cx_; }
    float cy() const { return cy_; }
    // How far from the centre entered coordinates may lie.
    float reach() const;
    // Once failed, the world ignores paths and its maps yield no regions.
    bool failed() const;

private:
    std::unique_ptr<planarmap::IPlanarWorld> world_;
    float cx_;
    float cy_;
};

// Boolean colours: bit sets united with OR.
class PlanarWorld : public AnyPlanarWorld {
public:
    explicit PlanarWorld(const geom::Box<float>& box);
};

// Opacity colours, composited "over".
class CompositingPlanarWorld : public AnyPlanarWorld {
public:
    explicit CompositingPlanarWorld(const geom::Box<float>& box);
};

class AnyPlanarMap {
public:
    class Predicate {
    public:
        virtual ~Predicate() = default;
        virtual bool operator()(void* colour) const = 0;
    };

    class VisitAll : public Predicate {
    public:
        bool operator()(void*) const override { return true; }
    };

    // Receives the accepted regions of a visit, each as its closed boundary curves.
    class OutputVisitor {
    public:
        virtual ~OutputVisitor() = default;
        virtual void beginAtomicRegions() = 0;
        virtual void beginAtomicRegion(void* colour) = 0;
        // The curve may be taken (its points moved out).
        virtual void visitCurve(Curve& curve) = 0;
        virtual void endAtomicRegion() = 0;
        virtual void endAtomicRegions() = 0;
    };

    // Copies every visited region into another map as one path of a given colour.
    class CopyOutputVisitor : public OutputVisitor {
    public:
        CopyOutputVisitor(AnyPlanarMap& target, void* colour) : target_(target), colour_(colour) {}
        void beginAtomicRegions() override {}
        void beginAtomicRegion(void*) override {}
        void visitCurve(Curve& curve) override;
        void endAtomicRegion() override;
        void endAtomicRegions() override {}

    private:
        AnyPlanarMap& target_;
        void* colour_;
        std::vector<Curve> curves_;
    };

    // The world must outlive the map.
    explicit AnyPlanarMap(AnyPlanarWorld& world);
    ~AnyPlanarMap();
    AnyPlanarMap(const AnyPlanarMap&) = delete;
    AnyPlanarMap& operator=(const AnyPlanarMap&) = delete;

    void clear();
    void* nullColor() const;

    // Each enters exactly one compound path (non-zero winding) with one colour.
    void addPath(const Curve& curve, geom::Affinity<float> t, void* colour);
    void addPath(const std::vector<Curve>& curves, geom::Affinity<float> t, void* colour);
    void addRectPath(const geom::Box<float>& box, void* colour);
    void addNullPath(const geom::Box<float>& box);

    // withClear keeps the regions of the clear colour.
    void visit(const Predicate& predicate, OutputVisitor& visitor, bool withClear);
    bool hasMatches(const Predicate& predicate);

    // A failed map yields no regions; callers tell that apart from an empty result with this.
    bool failed() const;

private:
    void enterCurve(const Curve& curve, const geom::Affinity<float>& t);

    std::unique_ptr<planarmap::IPlanarMap> map_;
    float cx_;
    float cy_;
};

class PlanarMap : public AnyPlanarMap {
public:
    // Accepts exactly one colour value.
    class VisitEqual : public Predicate {
    public:
        explicit VisitEqual(unsigned long colour) : colour_(colour) {}
        bool operator()(void* colour) const override { return reinterpret_cast<unsigned long>(colour) == colour_; }

    private:
        unsigned long colour_;
    };

    explicit PlanarMap(PlanarWorld& world) : AnyPlanarMap(world) {}

    using AnyPlanarMap::addPath;
    void addPath(const std::vector<Curve>& curves, unsigned long colour);
    void addPath(const std::vector<Curve>& curves, const geom::Affinity<float>& t, unsigned long colour);
    void* convertColor(unsigned long colour) const { return reinterpret_cast<void*>(colour); }
};

class CompositingPlanarMap : public AnyPlanarMap {
public:
    // Admits the regions whose composited colour is strictly within `tolerance` of `rgba` in
    // every channel.
    class VisitEquiv : public Predicate {
    public:
        VisitEquiv(const CompositingPlanarMap& map, const geom::Vector<4, float>& rgba, float tolerance)
            : map_(map), rgba_(rgba), tolerance_(tolerance) {}
        bool operator()(void* colour) const override;

    private:
        const CompositingPlanarMap& map_;
        geom::Vector<4, float> rgba_;
        float tolerance_;
    };

    explicit CompositingPlanarMap(CompositingPlanarWorld& world) : AnyPlanarMap(world) {}

    using AnyPlanarMap::addPath;
    // Channels in [0, 1].
    void addPath(const std::vector<Curve>& curves, const geom::Affinity<float>& t, const geom::Vector<4, float>& rgba);
    geom::Vector<4, float> convertColor(void* colour) const;
    // The colour word a path of colour `rgba` is entered with.
    static void* convertColor(const geom::Vector<4, float>& rgba);
    // Whether a path of colour `rgba` hides whatever lies under it: where it is on top, the
    // composited colour is its own.
    static bool hidesBelow(const geom::Vector<4, float>& rgba);
};

}  // namespace shapes
