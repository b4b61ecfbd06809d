#pragma once
// A context that records every call so that the drawing can be replayed into another context
// later, possibly on a drawing thread. Copies share one recording.
//
// A recording is finished on the thread that makes it before anyone replays it, and is only read
// afterwards. Figures are kept as shared copies (copy on write), and their bounds are computed
// while recording, so a replay through a clipping filter on another thread writes nothing that
// the main thread's copies share.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "xplat/libs/sketch/v1/src/renderer/context.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"

namespace renderer {

class DisplayListContext : public Context {
public:
    enum Code : std::int32_t {
        kPushMatrix = 0,
        kPopMatrix = 1,
        kBeginLayer = 2,
        kEndLayer = 3,
        kDrawFigure = 4,
        kDrawImage = 5,
    };

    struct ImageDraw {
        shapes::Image image;
        geom::Affinity<float> matrix;
        float alpha;
    };

    // Five lists, each consumed from its start, in order, by a replay.
    struct Recording {
        std::vector<std::int32_t> codes;
        std::vector<geom::Affinity<float>> matrices;
        std::vector<float> alphas;
        std::vector<shapes::Figure> figures;
        std::vector<ImageDraw> images;
    };

    DisplayListContext() : recording_(std::make_shared<Recording>()) {}

    void pushMatrix(const geom::Affinity<float>& m) override;
    void popMatrix() override;
    void beginLayer(float alpha) override;
    void endLayer() override;
    void draw(const shapes::Figure& figure) override;
    void draw(const shapes::Image& image, const geom::Affinity<float>& m, float alpha) override;
    // fillRect and strokeRect keep the defaults: a rectangle is recorded as a figure.

    // Replays the recording into target; may be called any number of times.
    void play(Context& target) const;

    // The calls recorded after those of `earlier`, when this recording starts with exactly the
    // calls earlier holds (equal matrices and alphas, figures sharing their records, images their
    // providers); nothing when it does not, or when no call follows them.
    std::optional<DisplayListContext> callsAfter(const DisplayListContext& earlier) const;

    const Recording& recording() const { return *recording_; }
    bool empty() const { return recording_->codes.empty(); }

private:
    std::shared_ptr<Recording> recording_;
};

}  // namespace renderer
