#pragma once
// The drawables of one update, bottom first, cut into parts: runs of adjacent drawables that each
// get render groups of their own.

#include <cstddef>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/handle.h"
#include "xplat/libs/sketch/v1/src/view/impl/drawables.h"

namespace graphics {
class Graphic;
class Group;
}

namespace view::impl {

class Partition {
public:
    using Drawables = std::vector<AnyDrawable>;
    using const_iterator = Drawables::const_iterator;

    class Part {
    public:
        Part() = default;
        Part(const Partition* partition, std::size_t begin, std::size_t end)
            : partition_(partition), begin_(begin), end_(end) {}

        bool valid() const { return partition_ != nullptr; }
        std::size_t size() const { return end_ - begin_; }
        const_iterator begin() const;
        const_iterator end() const;
        std::size_t beginIndex() const { return begin_; }
        std::size_t endIndex() const { return end_; }

        // Same size and pairwise-equal drawables, in order.
        friend bool operator==(const Part& a, const Part& b);
        friend bool operator!=(const Part& a, const Part& b) { return !(a == b); }

    private:
        friend class Partition;
        const Partition* partition_ = nullptr;
        std::size_t begin_ = 0, end_ = 0;
    };
    using Parts = std::vector<Part>;

    Partition() = default;
    // Parts point back at their partition, so it neither copies nor moves.
    Partition(const Partition&) = delete;
    Partition& operator=(const Partition&) = delete;

    void add(const Drawable& drawable);
    // The group's children, bottom first; the active child while it is stroked becomes two
    // drawables, the layer without its top figure and the top figure above it.
    void add(const graphics::Group& group, graphics::Handle<const graphics::Graphic> active, bool isStroking);
    // One part over everything; called once, after the last add.
    void finish();

    const_iterator begin() const { return drawables_.begin(); }
    const_iterator end() const { return drawables_.end(); }
    std::size_t size() const { return drawables_.size(); }
    Parts::const_iterator begin_parts() const { return parts_.begin(); }
    Parts::const_iterator end_parts() const { return parts_.end(); }
    const Parts& parts() const { return parts_; }

    // Cuts the part holding the drawable at position so that a part starts there.
    void split(const_iterator position);
    void split(std::size_t index) { split(begin() + std::ptrdiff_t(index)); }

private:
    Drawables drawables_;
    Parts parts_;
};

}  // namespace view::impl
