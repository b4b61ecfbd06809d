/*
 * Records drawing calls and plays them back onto another context. A call appends a code to one
 * list and its argument, if it has one, to the list for that kind of argument. Playing walks the
 * codes in order and takes the next unread argument from the matching list, so codes and arguments
 * must be appended together. The same layout lets callsAfter find what a recording adds to an
 * earlier one.
 */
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

namespace {

// Whether `longer` starts with the elements of `prefix`, compared by `same`; the rest is copied
// into `rest`.
template <class T, class Same>
bool startsWith(const std::vector<T>& longer, const std::vector<T>& prefix, Same same, std::vector<T>& rest) {
    // Also keeps the loop below from reading past the end of the longer list.
    if (longer.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (!same(longer[i], prefix[i])) return false;
    rest.assign(longer.begin() + std::ptrdiff_t(prefix.size()), longer.end());
    return true;
}

template <class T>
bool equal(const T& a, const T& b) {
    return a == b;
}

// Compares records, not contents: equal figures with separate records count as different, which
// avoids walking their paths.
bool sameFigure(const shapes::Figure& a, const shapes::Figure& b) { return a.sharesRecordWith(b); }

bool sameImageDraw(const DisplayListContext::ImageDraw& a, const DisplayListContext::ImageDraw& b) {
    return a.image.provider() == b.image.provider() && a.matrix == b.matrix && a.alpha == b.alpha;
}

}  // namespace

std::optional<DisplayListContext> DisplayListContext::callsAfter(const DisplayListContext& earlier) const {
    const Recording& r = *recording_;
    const Recording& e = *earlier.recording_;
    // Recordings of equal length give no result either, since nothing would follow.
    if (r.codes.size() <= e.codes.size()) return std::nullopt;
    DisplayListContext tail;
    Recording& t = *tail.recording_;
    // All five lists must agree, as equal codes may carry different arguments. With push, figure
    // recorded earlier and push, figure, pop, figure now, the tail is pop, figure with the second
    // figure alone. Such a tail can close a push made in the earlier part, so it has to be played
    // right after it.
    if (!startsWith(r.codes, e.codes, equal<std::int32_t>, t.codes) ||
        !startsWith(r.matrices, e.matrices, equal<geom::Affinity<float>>, t.matrices) ||
        !startsWith(r.alphas, e.alphas, equal<float>, t.alphas) ||
        !startsWith(r.figures, e.figures, sameFigure, t.figures) ||
        !startsWith(r.images, e.images, sameImageDraw, t.images))
        return std::nullopt;
    return tail;
}

void DisplayListContext::play(Context& target) const {
    const Recording& r = *recording_;
    // One read position per argument list; the second push, for instance, takes matrices[1]
    // however many figures came between.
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
