#include "xplat/libs/sketch/v1/src/view/impl/partition.h"

#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace {

// An eraser stroke clears what lies below it in its own compositing layer. Drawn in a render group
// of its own it would clear nothing visible until it is committed, so the layer it erases stays one
// drawable while it is drawn.
bool topFigureErases(const graphics::Graphic& layer) {
    const auto* group = dynamic_cast<const graphics::Group*>(&layer);
    if (!group || group->numChildren() == 0) return false;
    const auto* top = dynamic_cast<const graphics::FigureGraphic*>(group->getLastChild());
    return top && top->figure().paint().eraser;
}

}  // namespace

namespace view::impl {

Partition::const_iterator Partition::Part::begin() const {
    return partition_ ? partition_->begin() + std::ptrdiff_t(begin_) : const_iterator();
}

Partition::const_iterator Partition::Part::end() const {
    return partition_ ? partition_->begin() + std::ptrdiff_t(end_) : const_iterator();
}

bool operator==(const Partition::Part& a, const Partition::Part& b) {
    if (a.size() != b.size()) return false;
    if (a.size() == 0) return true;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (!(*i == *j)) return false;
    return true;
}

void Partition::add(const Drawable& drawable) {
    // Any copies through clone, which keeps the dynamic type.
    AnyDrawable value;
    if (auto* g = dynamic_cast<const DrawableGraphic*>(&drawable))
        value = AnyDrawable(*g);
    else if (auto* b = dynamic_cast<const DrawableBackground*>(&drawable))
        value = AnyDrawable(*b);
    drawables_.push_back(value);
}

void Partition::add(const graphics::Group& group, graphics::Handle<const graphics::Graphic> active, bool isStroking) {
    const graphics::Graphic* activeGraphic = active.get();
    for (auto it = group.begin(); it != group.end(); ++it) {
        const graphics::Graphic& child = *it;
        DrawableGraphic whole(child, graphics::NoFigureFilter);
        if (isStroking && &child == activeGraphic && whole.alpha() == 1.0f && !topFigureErases(child)) {
            drawables_.emplace_back(DrawableGraphic(child, graphics::ExceptTopFigure));
            drawables_.emplace_back(DrawableGraphic(child, graphics::OnlyTopFigure));
        } else {
            drawables_.emplace_back(whole);
        }
    }
}

void Partition::finish() { parts_.push_back(Part(this, 0, drawables_.size())); }

void Partition::split(const_iterator position) {
    const std::size_t k = std::size_t(position - begin());
    if (k >= drawables_.size()) return;
    for (auto it = parts_.begin(); it != parts_.end(); ++it) {
        if (it->begin_ <= k && k < it->end_) {
            if (it->begin_ == k) return;
            const std::size_t start = it->begin_;
            it->begin_ = k;
            parts_.insert(it, Part(this, start, k));
            return;
        }
    }
}

}  // namespace view::impl
