#pragma once
// Which areas of a drawing must be redrawn. A listener watches a root graphic's Adding, Removing
// and Changing events (which hear everything below it), remembers where every graphic of the
// subtree was last drawn, and accumulates damaged boxes, in the root's parent coordinates, into
// sets. A collector decides how graphics map to sets: one for everything, or one per child of
// the root (per layer). The collector tells its delegate once per batch of changes; the view
// reads and resets the sets when it redraws.

#include <map>
#include <memory>
#include <set>

#include "xplat/libs/sketch/v1/src/base/event_dispatcher.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/graphics/events.h"

namespace graphics {

class Graphic;
class Group;

class Damage {
public:
    struct Set {
        int useCount = 0;                 // graphics whose damage goes here
        const Graphic* graphic = nullptr; // the root child (or root) the set belongs to
        geom::Box<float> bounds;          // union of the damage since the last reset
        int count = 0;                    // damage notices since the last reset
        int ownCount = 0;                 // of those, notices about `graphic` itself

        void notice(const Graphic& about, const geom::Box<float>& a, const geom::Box<float>& b);
    };

    class BaseCollector;

    class Listener {
    public:
        struct Info {
            Set* set = nullptr;
            int state = 0;  // 0 clean, 1 changed as a whole, 2 changed in given boxes only
            geom::Box<float> bounds;  // last known bounds in the root's parent coordinates
        };

        explicit Listener(BaseCollector& collector) : collector_(collector) {}
        Listener(const Listener&) = delete;
        Listener& operator=(const Listener&) = delete;
        ~Listener();

        void setRoot(const Graphic* root);
        // Null when there is none or it has been destroyed.
        const Graphic* root() const;
        // Turns the changes since the last update into damage.
        void update();
        // update(), then every set starts afresh.
        void reset();
        // The set of that graphic's entry; null when the root is gone or the graphic is not watched.
        Set* damageSet(const Graphic& graphic) const;

        int pending() const { return pending_; }
        const std::map<const Graphic*, Info>& infos() const { return infos_; }

        void handleAdding(const Adding& event);
        void handleRemoving(const Removing& event);
        void handleChanging(const Changing& event);

    private:
        void enter(const Graphic& graphic, const Group* parent);
        void leave(const Graphic& graphic);
        void forget();
        void removeHandlers();
        void bump();

        BaseCollector& collector_;
        std::weak_ptr<const Graphic> root_;
        const Graphic* rootAddress_ = nullptr;
        std::map<const Graphic*, Info> infos_;
        int pending_ = 0;
    };

    class BaseCollector {
    public:
        using Delegate = base::closure<BaseCollector>;

        BaseCollector() : listener_(*this) {}
        BaseCollector(const BaseCollector&) = delete;
        BaseCollector& operator=(const BaseCollector&) = delete;
        virtual ~BaseCollector() = default;

        virtual void clearSets() = 0;
        virtual void resetSets() = 0;
        virtual Set* acquireSet(const Graphic& graphic, const Group* parent) = 0;
        virtual void releaseSet(Set& set) = 0;
        // Tells the delegate, if there is one.
        virtual void notify();

        void setDelegate(const Delegate& delegate) { delegate_ = delegate; }
        Listener& listener() { return listener_; }
        const Listener& listener() const { return listener_; }

    private:
        Delegate delegate_;
        Listener listener_;
    };

    // One set for the whole tree.
    class SingularCollector : public BaseCollector {
    public:
        SingularCollector() = default;
        ~SingularCollector() override;

        const Set& damage() const { return set_; }
        // Damages a box directly.
        void apply(const geom::Box<float>& box);

        void clearSets() override;
        void resetSets() override;
        Set* acquireSet(const Graphic& graphic, const Group* parent) override;
        void releaseSet(Set& set) override;

    private:
        Set set_;
    };

    // One set for the root and one per child of the root, shared by everything below that child.
    class ChildCollector : public BaseCollector {
    public:
        class SetFactory {
        public:
            SetFactory() = default;
            SetFactory(const SetFactory&) = delete;
            SetFactory& operator=(const SetFactory&) = delete;
            ~SetFactory() { clear(); }
            Set* createSet(const Graphic& graphic);
            // Raises std::logic_error for a set it does not hold.
            void disposeSet(Set& set);
            void clear();
            const std::set<Set*>& sets() const { return sets_; }

        private:
            std::set<Set*> sets_;
        };

        ChildCollector() = default;
        ~ChildCollector() override;

        // Damages a box in every set.
        void apply(const geom::Box<float>& box);
        // The graphic's set, or a shared empty set that is never written.
        const Set& damageFor(const Graphic& graphic) const;
        const std::set<Set*>& sets() const { return factory_.sets(); }

        void clearSets() override;
        void resetSets() override;
        Set* acquireSet(const Graphic& graphic, const Group* parent) override;
        void releaseSet(Set& set) override;

    private:
        SetFactory factory_;
    };
};

}  // namespace graphics
