/*
 * Numbers each new stroke, remembers its layer by handle, and tells whether a given layer carries
 * the current stroke in one of the given phases.
 */
#include "app/Classes/control/commands/stroke_session.h"

#include <algorithm>

StrokeSession& StrokeSession::shared() {
    static StrokeSession session;
    return session;
}

std::uint64_t StrokeSession::start(artwork::Layer& layer) {
    layer_ = graphics::Handle<artwork::Layer>(layer);
    phase_ = Phase::Open;
    // The first stroke gets 1, so 0 belongs to no stroke.
    return ++serial_;
}

bool StrokeSession::isOn(const artwork::Layer* layer, std::initializer_list<Phase> phases) const {
    if (!layer || layer_.get() != layer) return false;
    return std::find(phases.begin(), phases.end(), phase_) != phases.end();
}
