#pragma once
// What the stroke commands share for the life of the process: the one stroke builder, the samples of
// the stroke under way (kept so that it can be replayed with another tool), what its begin was given,
// and which stroke is under way on which layer. Main thread only.
//
// The stroke is named by a serial number and its layer by a weak handle, so that a command arriving
// after its stroke was cancelled, committed or replaced, or after the layer or page went away, finds
// that out instead of acting on another stroke or layer.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graphics/geometry.h"
#include "xplat/libs/sketch/v1/src/artwork/layers.h"
#include "xplat/libs/sketch/v1/src/graphics/handle.h"
#include "xplat/libs/sketch/v1/src/operators/stroke_builder.h"

// One cached sample: a point in drawing coordinates and its pressure as given, before any mapping.
struct StrokeData {
    cg::Point location;
    float pressure = 0;
};

class StrokeSession {
public:
    enum class Phase {
        None,
        // Begun: samples are being added.
        Open,
        // Samples finished; the commit is still to come.
        Closing,
    };

    static StrokeSession& shared();

    operators::StrokeBuilder& builder() { return builder_; }

    // None, or the samples of the stroke under way.
    std::optional<std::vector<StrokeData>> strokeCache;
    bool toolWasEraser = false;
    float beginningScale = 1.0f;
    // The input scale of a closing stroke's commit, for a begin that cannot wait for it.
    float commitInputScale = 1.0f;

    // A new stroke on the layer; returns its number.
    std::uint64_t start(artwork::Layer& layer);
    void close() { phase_ = Phase::Closing; }
    void stop() { phase_ = Phase::None; }
    Phase phase() const { return phase_; }
    std::uint64_t serial() const { return serial_; }
    // The layer of the stroke under way (or of the last one); null once it is gone.
    artwork::Layer* layer() const { return layer_.get(); }
    // Whether the stroke under way is in one of the phases and drawn on this layer.
    bool isOn(const artwork::Layer* layer, std::initializer_list<Phase> phases) const;

private:
    operators::StrokeBuilder builder_;
    Phase phase_ = Phase::None;
    std::uint64_t serial_ = 0;
    graphics::Handle<artwork::Layer> layer_;
};
