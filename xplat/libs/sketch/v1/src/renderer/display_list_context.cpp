#include "xplat/libs/sketch/v1/src/renderer/display_list_context.h"

#include <stdexcept>

namespace renderer {

void DisplayListContext::pushMatrix(const geom::Affinity<float>& m) {
    recording_->codes.push_back(kPushMatrix);
    recording_->matrices.push_back(m);
}

void DisplayListContext::popMatrix() { recording_->codes.push_back(kPopMatrix); }

void DisplayListContext::beginLayer(float alpha) {
    recording_->codes.push_back(kBeginLayer);
    recording_->alphas.push_back(alpha);
}

void DisplayListContext::endLayer() { recording_->codes.push_back(kEndLayer); }

void DisplayListContext::draw(const shapes::Figure& figure) {
    recording_->codes.push_back(kDrawFigure);
    recording_->figures.push_back(figure);
    // Fill the shared bounds cache now, on the recording thread: a replay on a tile thread then
    // only reads it.
    (void)figure.tightBounds();
}

void DisplayListContext::draw(const shapes::Image& image, const geom::Affinity<float>& m, float alpha) {
    recording_->codes.push_back(kDrawImage);
    recording_->images.push_back(ImageDraw{image, m, alpha});
}

void DisplayListContext::play(Context& target) const {
    const Recording& r = *recording_;
    std::size_t matrix = 0, alpha = 0, figure = 0, image = 0;
    for (std::int32_t code : r.codes) {
        switch (code) {
            case kPushMatrix:
                target.pushMatrix(r.matrices[matrix++]);
                break;
            case kPopMatrix:
                target.popMatrix();
                break;
            case kBeginLayer:
                target.beginLayer(r.alphas[alpha++]);
                break;
            case kEndLayer:
                target.endLayer();
                break;
            case kDrawFigure:
                target.draw(r.figures[figure++]);
                break;
            case kDrawImage: {
                const ImageDraw& d = r.images[image++];
                target.draw(d.image, d.matrix, d.alpha);
                break;
            }
            default:
                throw std::logic_error("DisplayListContext::play");
        }
    }
}

}  // namespace renderer
