#pragma once
// A render group is one retained raster surface on screen whose pixels come from a delegate on
// demand; its opacity flag, visibility, alpha and transform are applied by the compositor and cost
// no repainting. A sequence is an ordered stack of groups over one parent surface, index 0 at the
// bottom. This is the platform-free interface; the layer-backed implementation lives in platform/.

#include <cstdint>
#include <memory>

#include "xplat/libs/sketch/v1/src/base/event_dispatcher.h"
#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"
#include "xplat/libs/sketch/v1/src/renderer/context.h"

namespace renderer {

class RenderGroup {
public:
    // What a delegate gets when part of the group must be painted: the context (valid only during
    // the call), whose current coordinates are the group's, and the dirty box in those coordinates.
    class UpdateMsg : public base::Event {
    public:
        UpdateMsg(Context& context, const geom::Box<float>& bounds) : context_(context), bounds_(bounds) {}
        Context& context() const { return context_; }
        const geom::Box<float>& bounds() const { return bounds_; }

    private:
        Context& context_;
        geom::Box<float> bounds_;
    };

    // 0 when a bracket started an animation of the transform, 1 when such an animation stopped.
    class ObserverMsg : public base::Event {
    public:
        explicit ObserverMsg(std::int32_t value) : value_(value) {}
        std::int32_t value() const { return value_; }

    private:
        std::int32_t value_;
    };

    // Who paints the group. It may be called on a drawing thread, so it holds only data that does
    // not change once it is installed.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void handleUpdateGroup(const UpdateMsg& msg) = 0;
    };

    class Impl : public std::enable_shared_from_this<Impl> {
    public:
        virtual ~Impl() = default;
        virtual void lock(bool animate) = 0;
        virtual void unlock() = 0;
        virtual void setObserver(const base::closure<ObserverMsg>& observer) = 0;
        virtual void setDelegate(const std::shared_ptr<Delegate>& delegate) = 0;
        virtual void setNeedsUpdate() = 0;
        virtual void setNeedsUpdate(const geom::Box<float>& box) = 0;
        // The content gained `over`'s drawing on top of everything within box (group coordinates),
        // and the delegate installed already paints it too: a group that keeps its pixels may paint
        // just `over` onto them. The default repaints box.
        virtual void setNeedsUpdateOver(const geom::Box<float>& box, const std::shared_ptr<Delegate>& over) {
            setNeedsUpdate(box);
        }
        virtual bool needsUpdate() const = 0;
        virtual void setOpaque(bool opaque, const geom::Vector<4, float>& colour) = 0;
        virtual bool opaque() const = 0;
        virtual void setVisible(bool visible) = 0;
        virtual bool visible() const = 0;
        virtual void setAlpha(float alpha) = 0;
        virtual float alpha() const = 0;
        virtual void setTransform(const geom::Affinity<float>& m) = 0;
        virtual geom::Affinity<float> transform() const = 0;
    };

    class Sequence {
    public:
        class Impl : public std::enable_shared_from_this<Impl> {
        public:
            virtual ~Impl() = default;
            virtual void setNeedsUpdate() = 0;
            virtual void setNeedsUpdate(const geom::Box<float>& box) = 0;
            virtual RenderGroup createGroup() = 0;
            virtual int count() const = 0;
            virtual RenderGroup groupAt(int index) = 0;
            virtual int indexOf(const RenderGroup& group) const = 0;
            virtual void append(RenderGroup& group) = 0;
            virtual void erase(int index) = 0;
            virtual void move(int from, int to) = 0;
        };

        Sequence() = default;
        // impl must already be held by a shared pointer (std::bad_weak_ptr otherwise).
        explicit Sequence(Impl* impl);

        Impl* impl() const { return impl_.get(); }
        explicit operator bool() const { return impl_ != nullptr; }
        friend bool operator==(const Sequence& a, const Sequence& b) { return a.impl_ == b.impl_; }

        void setNeedsUpdate() { impl_->setNeedsUpdate(); }
        void setNeedsUpdate(const geom::Box<float>& box) { impl_->setNeedsUpdate(box); }
        RenderGroup createGroup() { return impl_->createGroup(); }
        int count() const { return impl_->count(); }
        RenderGroup groupAt(int index) { return impl_->groupAt(index); }
        int indexOf(const RenderGroup& group) const { return impl_->indexOf(group); }
        void append(RenderGroup& group) { impl_->append(group); }
        void erase(int index) { impl_->erase(index); }
        void move(int from, int to) { impl_->move(from, to); }

    private:
        std::shared_ptr<Impl> impl_;
    };

    RenderGroup() = default;
    // impl must already be held by a shared pointer (std::bad_weak_ptr otherwise).
    explicit RenderGroup(Impl* impl);

    Impl* impl() const { return impl_.get(); }
    explicit operator bool() const { return impl_ != nullptr; }
    friend bool operator==(const RenderGroup& a, const RenderGroup& b) { return a.impl_ == b.impl_; }

    void lock(bool animate) { impl_->lock(animate); }
    void unlock() { impl_->unlock(); }
    void setObserver(const base::closure<ObserverMsg>& observer) { impl_->setObserver(observer); }
    void setDelegate(const std::shared_ptr<Delegate>& delegate) { impl_->setDelegate(delegate); }
    // Wraps a copy of the closure in a new delegate each time.
    void setDelegate(const base::closure<UpdateMsg>& closure);
    void setNeedsUpdate() { impl_->setNeedsUpdate(); }
    void setNeedsUpdate(const geom::Box<float>& box) { impl_->setNeedsUpdate(box); }
    void setNeedsUpdateOver(const geom::Box<float>& box, const std::shared_ptr<Delegate>& over) {
        impl_->setNeedsUpdateOver(box, over);
    }
    bool needsUpdate() const { return impl_->needsUpdate(); }
    // An opaque group gets opaque white as its background.
    void setOpaque(bool opaque);
    bool opaque() const { return impl_->opaque(); }
    void setVisible(bool visible) { impl_->setVisible(visible); }
    bool visible() const { return impl_->visible(); }
    void setAlpha(float alpha) { impl_->setAlpha(alpha); }
    float alpha() const { return impl_->alpha(); }
    void setTransform(const geom::Affinity<float>& m) { impl_->setTransform(m); }
    geom::Affinity<float> transform() const { return impl_->transform(); }

private:
    std::shared_ptr<Impl> impl_;
};

// Reorders a list as a sequence's move does: the element at from goes just below the element that
// was at to (to == size puts it on top); the others keep their order. Shared by implementations.
template <class List>
void moveInSequence(List& list, int from, int to) {
    if (from == to || from + 1 == to) return;
    auto item = std::move(list[from]);
    list.erase(list.begin() + from);
    const int index = to < from ? to : to - 1;
    list.insert(list.begin() + index, std::move(item));
}

}  // namespace renderer
