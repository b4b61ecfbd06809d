/*
 * Turns touches into gestures and decides which of several competing recognisers may win. setState
 * does not change the state directly: it records a request, and the shared arbiter's settle loop
 * grants, postpones or refuses it through applyRequest and commit, which sends the actions.
 * deliver feeds an event to the recognisers first and then to the views through a queue per touch,
 * so a recogniser can hold back or cancel what a view sees. detach returns a finished recogniser
 * to Possible for its next gesture.
 */
#include "platform/uikit/gesture_recognizer.h"

#include <algorithm>
#include <optional>

#include "platform/uikit/view.h"

namespace ui {

struct GestureRecognizer::Internals {
    // The state asked for and not yet granted; it can stay set over several events while another
    // recogniser has to fail first.
    std::optional<GestureRecognizerState> requested;
    std::vector<std::weak_ptr<GestureRecognizer>> requiresFailureOf;
    std::vector<std::pair<std::weak_ptr<ns::Object>, ns::Selector>> targets;
    std::vector<std::pair<int, Action>> actions;
    int nextActionId = 1;
    cg::Point lastCentroid;  // window coordinates, kept for the ended state after the touches are gone
};

namespace {

bool isTerminal(GestureRecognizerState s) {
    return s == GestureRecognizerState::Ended || s == GestureRecognizerState::Cancelled ||
           s == GestureRecognizerState::Failed;
}

bool isRunning(GestureRecognizerState s) {
    return s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed;
}

template <class T>
void eraseExpired(std::vector<std::weak_ptr<T>>& v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& w) { return w.expired(); }), v.end());
}

}  // namespace

GestureRecognizer::GestureRecognizer() : internals_(std::make_unique<Internals>()) {}

GestureRecognizer::GestureRecognizer(const ns::ObjectPtr& target, const ns::Selector& action) : GestureRecognizer() {
    addTarget(target, action);
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(const ns::ObjectPtr& target, const ns::Selector& action) {
    if (target) internals_->targets.emplace_back(target, action);
}

void GestureRecognizer::removeTarget(const ns::ObjectPtr& target, const ns::Selector& action) {
    auto& t = internals_->targets;
    t.erase(std::remove_if(t.begin(), t.end(),
                           [&](auto& p) {
                               auto o = p.first.lock();
                               // A null target matches every target and an empty action every
                               // action; both together clear the list.
                               return (!target || o == target) && (action.empty() || p.second == action);
                           }),
            t.end());
}

int GestureRecognizer::addAction(Action action) {
    int id = internals_->nextActionId++;
    internals_->actions.emplace_back(id, std::move(action));
    return id;
}

void GestureRecognizer::removeAction(int id) {
    auto& a = internals_->actions;
    a.erase(std::remove_if(a.begin(), a.end(), [&](auto& p) { return p.first == id; }), a.end());
}

void GestureRecognizer::sendActions() {
    auto self = std::static_pointer_cast<GestureRecognizer>(shared_from_this());
    // Works on copies because a handler may add or remove targets and actions while the loops run;
    // self keeps the recogniser alive meanwhile.
    auto targets = internals_->targets;
    for (auto& [weak, selector] : targets)
        if (auto t = weak.lock()) t->performSelector(selector, ns::Variant(std::static_pointer_cast<ns::Object>(self)));
    auto actions = internals_->actions;
    for (auto& [id, a] : actions)
        if (a) a(*this);
}

void GestureRecognizer::setState(GestureRecognizerState state) {
    // Only recorded here. During settling the request is picked up by the loop already running;
    // otherwise request() settles before it returns, though the request may stay pending if
    // another recogniser must fail first.
    internals_->requested = state;
    GestureArbiter::shared().request(*this);
}

std::shared_ptr<View> GestureRecognizer::view() const { return view_ ? weakView_.lock() : nullptr; }

void GestureRecognizer::setViewForRecognizer(View* view) {
    if (view_ && view != view_ && (state_ != GestureRecognizerState::Possible || !touches_.empty())) {
        // Taken off its view in the middle of a gesture: it ends as if disabled.
        bool was = enabled_;
        // Borrowed for its cancelling and detaching; writing the flag back directly leaves the
        // recogniser as enabled as before.
        setEnabled(false);
        enabled_ = was;
    }
    view_ = view;
    weakView_ = view ? std::static_pointer_cast<View>(view->shared_from_this()) : std::shared_ptr<View>();
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled) return;
    auto& arbiter = GestureArbiter::shared();
    internals_->requested.reset();
    // A running gesture ends as Cancelled, which the targets hear; one still undecided fails
    // silently. Both happen before detach, which empties the touches and puts the state back to
    // Possible.
    if (isRunning(state_)) arbiter.commit(*this, GestureRecognizerState::Cancelled);
    else if (state_ == GestureRecognizerState::Possible && !touches_.empty())
        arbiter.commit(*this, GestureRecognizerState::Failed);
    arbiter.detach(*this);
    // Recognisers that waited for this one to fail can move on now. Inside a running settle the
    // loop does that itself.
    if (!arbiter.settling_) arbiter.settle();
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
    if (other && other.get() != this) internals_->requiresFailureOf.push_back(other);
}

cg::Point GestureRecognizer::locationInView(const View* view) const {
    cg::Point c = internals_->lastCentroid;
    // While touches exist the result is their mean, and it is stored so that an ended gesture
    // still has a location: touches at (10, 20) and (30, 40) give (20, 30).
    if (!touches_.empty()) {
        c = {0, 0};
        for (auto& t : touches_) {
            c.x += t->windowLocation().x;
            c.y += t->windowLocation().y;
        }
        c.x /= static_cast<double>(touches_.size());
        c.y /= static_cast<double>(touches_.size());
        internals_->lastCentroid = c;
    }
    return view ? view->convertPointFromView(c, nullptr) : c;
}

cg::Point GestureRecognizer::locationOfTouch(std::size_t index, const View* view) const {
    if (index >= touches_.size()) return {0, 0};
    return touches_[index]->locationInView(view);
}

void GestureRecognizer::ignoreTouch(const TouchPtr& touch, Event*) {
    touches_.erase(std::remove(touches_.begin(), touches_.end(), touch), touches_.end());
    // The link is kept on both sides, so the touch must forget the recogniser too; otherwise its
    // entry could go on delaying the touch's view in flushViews.
    auto& rs = touch->routing().recognizers;
    rs.erase(std::remove_if(rs.begin(), rs.end(), [this](auto& w) { return w.lock().get() == this; }), rs.end());
}

// Arbitration.

GestureArbiter& GestureArbiter::shared() {
    static GestureArbiter arbiter;
    return arbiter;
}

void GestureArbiter::reset() {
    active_.clear();
    liveTouches_.clear();
    currentEvent_ = nullptr;
    settling_ = false;
    delivering_ = false;
}

void GestureArbiter::request(GestureRecognizer& r) {
    auto self = std::static_pointer_cast<GestureRecognizer>(r.shared_from_this());
    bool known = std::any_of(active_.begin(), active_.end(), [&](auto& w) { return w.lock() == self; });
    if (!known) active_.push_back(self);
    if (!settling_) settle();
}

bool GestureArbiter::simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
    if (&a == &b) return true;
    if (auto d = a.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(a, b))
        return true;
    if (auto d = b.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(b, a))
        return true;
    return false;
}

namespace {
bool waitsForFailureOf(GestureRecognizer& r, GestureRecognizer& other) {
    for (auto& w : r.internals().requiresFailureOf)
        if (w.lock().get() == &other) return true;
    return r.shouldRequireFailureOfGestureRecognizer(other) || other.shouldBeRequiredToFailByGestureRecognizer(r);
}
}  // namespace

void GestureArbiter::commit(GestureRecognizer& r, GestureRecognizerState s) {
    auto keep = r.shared_from_this();
    GestureRecognizerState previous = r.state_;
    // Set before anything else runs, so that the actions and the rivals' checks below see the new
    // state.
    r.state_ = s;
    r.internals_->requested.reset();
    // True only at the moment of recognition: Began for a continuous gesture, or Possible straight
    // to Ended for a discrete one. Going from Began to Ended does not shut out rivals a second
    // time.
    bool recognised = s == GestureRecognizerState::Began ||
                      (s == GestureRecognizerState::Ended && previous == GestureRecognizerState::Possible);
    if (recognised) {
        eraseExpired(active_);
        auto others = active_;
        for (auto& w : others) {
            auto o = w.lock();
            if (!o || o.get() == &r || o->state_ != GestureRecognizerState::Possible) continue;
            // A rival fails when it waited for r to fail, or when it may not run alongside r and
            // both prevention hooks agree. Ones already running are left alone.
            bool waitsForR = waitsForFailureOf(*o, r);
            bool excluded = !simultaneous(r, *o) && r.canPreventGestureRecognizer(*o) &&
                            o->canBePreventedByGestureRecognizer(r);
            if (waitsForR || excluded) commit(*o, GestureRecognizerState::Failed);
        }
        if (r.cancelsTouchesInView_) cancelTouchesInViews(r);
    }
    // Failing is silent, as is cancelling a gesture that never began.
    bool silent = s == GestureRecognizerState::Failed || s == GestureRecognizerState::Possible ||
                  (s == GestureRecognizerState::Cancelled && previous == GestureRecognizerState::Possible);
    if (!silent) r.sendActions();
}

// Handles one pending request. progressed tells settle whether to make another pass; this call
// leaves it untouched only when the request is kept waiting.
void GestureArbiter::applyRequest(GestureRecognizer& r, bool& progressed) {
    using S = GestureRecognizerState;
    S want = *r.internals_->requested;
    S current = r.state_;
    if (want == S::Failed || want == S::Cancelled) {
        progressed = true;
        if (isTerminal(current)) {
            r.internals_->requested.reset();
            return;
        }
        commit(r, want == S::Cancelled && current == S::Possible ? S::Failed : want);
        return;
    }
    if (current == S::Possible && (want == S::Began || want == S::Ended)) {
        eraseExpired(active_);
        // Wait for the recognisers this one requires to fail.
        for (auto& w : active_) {
            auto o = w.lock();
            if (!o || o.get() == &r || !waitsForFailureOf(r, *o)) continue;
            if (o->state_ == S::Possible) return;  // still undecided: keep the request
            // The other one has been recognised, so waiting is over and r loses; had it ended as
            // Failed or Cancelled, r could go on. Example: a single tap that requires a double tap
            // to fail asks for Ended, and the request is kept while the double tap is Possible.
            // Once the double tap fails, settle goes on with the request; if it is recognised
            // instead, the single tap fails.
            if (!isTerminal(o->state_) || o->state_ == S::Ended) {
                progressed = true;
                commit(r, S::Failed);
                return;
            }
        }
        progressed = true;
        bool allowed = r.gestureRecognizerShouldBegin();
        if (allowed)
            if (auto d = r.delegate()) allowed = d->gestureRecognizerShouldBegin(r);
        if (!allowed) {
            commit(r, S::Failed);
            return;
        }
        for (auto& w : active_) {
            auto o = w.lock();
            if (!o || o.get() == &r || !isRunning(o->state_)) continue;
            // A gesture already running wins over a newcomer unless both may run together or one
            // of the prevention hooks says no.
            if (!simultaneous(r, *o) && o->canPreventGestureRecognizer(r) && r.canBePreventedByGestureRecognizer(*o)) {
                commit(r, S::Failed);
                return;
            }
        }
        commit(r, want);
        return;
    }
    progressed = true;
    if (isRunning(current) && (want == S::Changed || want == S::Ended)) {
        commit(r, want);
        return;
    }
    if (isRunning(current) && want == S::Began) {
        commit(r, S::Changed);
        return;
    }
    r.internals_->requested.reset();  // a change the state machine does not allow
}

void GestureArbiter::settle() {
    if (settling_) return;
    settling_ = true;
    // One decision can free another recogniser, so passes repeat until one makes no progress; the
    // limit of 1000 ends the loop even if handlers keep asking for new states.
    bool progressed = true;
    int guard = 0;
    while (progressed && guard++ < 1000) {
        progressed = false;
        eraseExpired(active_);
        auto snapshot = active_;
        for (auto& w : snapshot) {
            auto r = w.lock();
            if (r && r->internals_->requested) applyRequest(*r, progressed);
        }
    }
    settling_ = false;
    if (!delivering_) {
        // Outside event delivery (a timer, a disabled recogniser): finish what is over and release the views.
        eraseExpired(active_);
        auto snapshot = active_;
        for (auto& w : snapshot)
            if (auto r = w.lock(); r && isTerminal(r->state_)) detach(*r);
        flushViews();
    }
}

void GestureArbiter::detach(GestureRecognizer& r) {
    auto keep = r.shared_from_this();
    auto forget = [&](const TouchPtr& t) {
        auto& rs = t->routing().recognizers;
        rs.erase(std::remove_if(rs.begin(), rs.end(), [&](auto& w) { return w.lock().get() == &r; }), rs.end());
    };
    for (auto& t : r.touches_) forget(t);
    for (auto& t : liveTouches_) forget(t);  // ended touches it was still holding back from their views
    r.touches_.clear();
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [&](auto& w) { return w.expired() || w.lock().get() == &r; }),
                  active_.end());
    r.internals_->requested.reset();
    // reset() runs before the state goes back to Possible, so it still sees how the gesture ended.
    r.reset();
    r.state_ = GestureRecognizerState::Possible;
}

void GestureArbiter::cancelTouchesInViews(GestureRecognizer& r) {
    auto touches = r.touches_;
    // Touches that already lifted but whose end the recogniser still holds back from the view count too.
    for (auto& t : liveTouches_)
        for (auto& w : t->routing().recognizers)
            if (w.lock().get() == &r && std::find(touches.begin(), touches.end(), t) == touches.end())
                touches.push_back(t);
    for (auto& t : touches) {
        auto& routing = t->routing();
        // Undelivered phases are dropped, and a cancel goes out only if the view saw the touch
        // begin. Marking the touch done keeps later phases from the view.
        if (routing.viewDone) continue;
        routing.pendingForView.clear();
        if (routing.viewGotBegan) deliverToView(t, TouchPhase::Cancelled, currentEvent_);
        routing.viewDone = true;
    }
}

void GestureArbiter::deliverToView(const TouchPtr& t, TouchPhase phase, Event* event) {
    auto& routing = t->routing();
    auto view = t->view();
    // Without an event, as from flushViews, the view gets this one, made from the touch alone and
    // valid only during the call.
    Event local;
    local.setTimestamp(t->timestamp());
    local.setAllTouches({t});
    Event* e = event ? event : &local;
    if (phase == TouchPhase::Began) routing.viewGotBegan = true;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // An end or cancel reaches the view only after a began and only once; viewDone is set
        // before the view is called so that nested calls cannot repeat it.
        bool had = routing.viewGotBegan && !routing.viewDone;
        routing.viewDone = true;
        if (!had || !view) return;
    }
    if (!view) return;
    TouchSet set{t};
    switch (phase) {
        case TouchPhase::Began: view->touchesBegan(set, e); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary: view->touchesMoved(set, e); break;
        case TouchPhase::Ended: view->touchesEnded(set, e); break;
        case TouchPhase::Cancelled: view->touchesCancelled(set, e); break;
    }
}

void GestureArbiter::flushViews() {
    auto touches = liveTouches_;
    for (auto& t : touches) {
        auto& routing = t->routing();
        while (!routing.pendingForView.empty() && !routing.viewDone) {
            TouchPhase phase = routing.pendingForView.front();
            bool holdBegan = false, holdEnded = false;
            // Only enabled recognisers still in Possible hold phases back; once they fail, are
            // recognised or are disabled, the queue can move on.
            for (auto& w : routing.recognizers) {
                auto r = w.lock();
                if (!r || !r->isEnabled() || r->state_ != GestureRecognizerState::Possible) continue;
                holdBegan = holdBegan || r->delaysTouchesBegan_;
                holdEnded = holdEnded || r->delaysTouchesEnded_;
            }
            // Phases leave the queue strictly in order, so a held Began also stops what follows.
            // With Began, Moved and Ended queued and only delaysTouchesEnded_ set, the view gets
            // the first two and Ended waits.
            if (phase == TouchPhase::Began && holdBegan) break;
            if ((phase == TouchPhase::Moved || phase == TouchPhase::Stationary) && !routing.viewGotBegan) break;
            if (phase == TouchPhase::Ended && (holdEnded || holdBegan)) break;
            // Taken off before delivery: the view's handler may cause another flush, which must
            // not send the same phase twice.
            routing.pendingForView.erase(routing.pendingForView.begin());
            deliverToView(t, phase, nullptr);
        }
        if (routing.viewDone) routing.pendingForView.clear();
    }
    liveTouches_.erase(std::remove_if(liveTouches_.begin(), liveTouches_.end(),
                                      [](const TouchPtr& t) {
                                          auto& r = t->routing();
                                          bool over = t->phase() == TouchPhase::Ended ||
                                                      t->phase() == TouchPhase::Cancelled;
                                          // A lifted touch stays listed while a recogniser still
                                          // refers to it, since detach looks here for touches that
                                          // have already left the recogniser's own list.
                                          return over && (r.viewDone || r.pendingForView.empty()) &&
                                                 r.recognizers.empty();
                                      }),
                       liveTouches_.end());
}

void GestureArbiter::deliver(const TouchSet& changed, Event& event) {
    // While this is set, settle leaves detaching and flushing to the end of this method, so a
    // finished recogniser keeps its state until the others have had the event.
    delivering_ = true;
    currentEvent_ = &event;
    // New touches join the recognisers of their hit view and its ancestors.
    for (auto& t : changed) {
        if (t->phase() != TouchPhase::Began) continue;
        if (std::find(liveTouches_.begin(), liveTouches_.end(), t) == liveTouches_.end()) liveTouches_.push_back(t);
        for (auto v = t->view(); v; v = v->superview()) {
            auto recognizers = v->gestureRecognizers();
            for (auto& r : recognizers) {
                if (!r->isEnabled() || isTerminal(r->state_)) continue;
                if (auto d = r->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*r, *t)) continue;
                if (std::find(r->touches_.begin(), r->touches_.end(), t) == r->touches_.end()) r->touches_.push_back(t);
                t->routing().recognizers.push_back(r);
                bool known = std::any_of(active_.begin(), active_.end(), [&](auto& w) { return w.lock() == r; });
                if (!known) active_.push_back(r);
            }
        }
    }
    // Recognisers first, in the order they were met.
    std::vector<std::shared_ptr<GestureRecognizer>> order;
    for (auto& t : changed)
        for (auto& w : t->routing().recognizers)
            if (auto r = w.lock(); r && std::find(order.begin(), order.end(), r) == order.end()) order.push_back(r);
    for (auto& r : order) {
        // Going phase by phase gives a recogniser new touches before lifted ones from the same
        // event. The check is repeated because a handler may finish or disable it in between.
        for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended,
                                 TouchPhase::Cancelled}) {
            if (!r->isEnabled() || isTerminal(r->state_)) break;
            TouchSet mine;
            for (auto& t : changed)
                if (t->phase() == phase && std::find(r->touches_.begin(), r->touches_.end(), t) != r->touches_.end())
                    mine.push_back(t);
            if (mine.empty()) continue;
            switch (phase) {
                case TouchPhase::Began: r->touchesBegan(mine, &event); break;
                case TouchPhase::Moved:
                case TouchPhase::Stationary: r->touchesMoved(mine, &event); break;
                case TouchPhase::Ended: r->touchesEnded(mine, &event); break;
                case TouchPhase::Cancelled: r->touchesCancelled(mine, &event); break;
            }
            // Settled after each call, so a recogniser that wins here can make later ones in the
            // order fail before they see the event.
            settle();
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
                r->locationInView(nullptr);  // remember where the gesture was before its touches go
                for (auto& t : mine) r->touches_.erase(std::remove(r->touches_.begin(), r->touches_.end(), t), r->touches_.end());
            }
        }
    }
    // Then the views, as far as the recognisers' delays allow.
    for (auto& t : changed)
        if (!t->routing().viewDone) t->routing().pendingForView.push_back(t->phase());
    // Touches that ended leave the recognisers that no longer track them.
    for (auto& t : changed) {
        if (t->phase() != TouchPhase::Ended && t->phase() != TouchPhase::Cancelled) continue;
        auto& rs = t->routing().recognizers;
        rs.erase(std::remove_if(rs.begin(), rs.end(),
                                [](auto& w) {
                                    auto r = w.lock();
                                    // A recogniser still in Possible stays linked to the lifted
                                    // touch, so it can go on delaying the view's Ended and can
                                    // still cancel it; detach removes that link later.
                                    return !r || (r->state_ != GestureRecognizerState::Possible);
                                }),
                 rs.end());
    }
    eraseExpired(active_);
    auto snapshot = active_;
    for (auto& w : snapshot)
        if (auto r = w.lock(); r && isTerminal(r->state_)) detach(*r);
    delivering_ = false;
    flushViews();
    currentEvent_ = nullptr;
}

}  // namespace ui
