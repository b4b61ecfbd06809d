/*
 * Lets tests compare graphics and events as plain strings. A test fills a name table, hands it to
 * a recorder together with its own log, and subscribes the recorder to a group or a collective;
 * each event then adds one line. The recorder keeps references to the table and the log, so both
 * must outlive it, and a test may clear the log between steps.
 */
#pragma once
// Test helpers: a minimal leaf kind and a listener that writes every event it hears as text.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"

namespace graphics::testing {

class TestLeaf : public Leaf {
public:
    static std::shared_ptr<TestLeaf> create(Collective* collective = nullptr) {
        // Uses new inside the class, which can reach a constructor that is not public; make_shared
        // could not.
        return std::shared_ptr<TestLeaf>(new TestLeaf(collective));
    }
    std::unique_ptr<Graphic::Memento> getState() const override { return std::make_unique<Leaf::Memento>(*this); }
    // Empty, so a visitor passes over the leaf without effect.
    void visit(Visitor&) override {}
    void visit(ConstVisitor&) const override {}

private:
    using Leaf::Leaf;
};

// Names graphics for readable logs; unknown ones print as "?".
struct Names {
    // Keyed by address and not owning: an entry does not keep its graphic alive.
    std::map<const Graphic*, std::string> names;
    std::string operator()(const Graphic& g) const {
        auto it = names.find(&g);
        return it == names.end() ? "?" : it->second;
    }
};

class Recorder {
public:
    Recorder(std::string tag, const Names& names, std::vector<std::string>& log) : tag_(std::move(tag)), names_(names), log_(log) {}

    // Accepts whatever type offers these three events; the handler's parameter type selects the
    // event.
    template <class Dispatcher>
    void listenTo(const Dispatcher& d) {
        d.addEventListener(*this, &Recorder::onAdding);
        d.addEventListener(*this, &Recorder::onRemoving);
        d.addEventListener(*this, &Recorder::onChanging);
    }
    void listenToMembers(const Collective& c) {
        c.addEventListener(*this, &Recorder::onInsert);
        c.addEventListener(*this, &Recorder::onRemove);
    }

    void onAdding(const Adding& e) {
        // The child count is read while the event is being handled, so "(had 3)" is the size
        // before the addition takes effect.
        log_.push_back(tag_ + " adding " + names_(e.graphic) + " to " + names_(e.group) + " (had " +
                       std::to_string(e.group.numChildren()) + ")");
    }
    void onRemoving(const Removing& e) {
        log_.push_back(tag_ + " removing " + names_(e.graphic) + " from " + names_(e.group));
    }
    void onChanging(const Changing& e) {
        // The suffix appears only when the event carries a non-empty box.
        log_.push_back(tag_ + " changing " + names_(e.graphic) + (e.bounds.isEmpty() ? "" : " in box"));
    }
    void onInsert(const InsertMember& e) { log_.push_back(tag_ + " insert " + names_(e.graphic)); }
    void onRemove(const RemoveMember& e) { log_.push_back(tag_ + " remove " + names_(e.graphic)); }

private:
    std::string tag_;
    const Names& names_;
    std::vector<std::string>& log_;
};

// The children of a group as a string of names, back to front.
inline std::string order(const Group& group, const Names& names) {
    std::string s;
    for (const Graphic& child : group) s += names(child);
    return s;
}

}  // namespace graphics::testing
