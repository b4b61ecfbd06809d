/*
 * Keeps one shared factory for loupes: setMaker replaces it, and creation calls it or returns null
 * while it is empty.
 */
#include "framework/Classes/uikit/kpx_eyedropper_view.h"

namespace {

// Built on first use, so it can be filled even during static initialisation.
KPXEyedropperView::Maker& eyedropperViewMaker() {
    static KPXEyedropperView::Maker maker;
    return maker;
}

}  // namespace

void KPXEyedropperView::setMaker(Maker maker) { eyedropperViewMaker() = std::move(maker); }

std::shared_ptr<KPXEyedropperView> KPXEyedropperView::createEyedropperViewHeaderOffset(const cg::Rect& parentBounds,
                                                                                      float headerOffset) {
    const auto& maker = eyedropperViewMaker();
    return maker ? maker(parentBounds, headerOffset) : nullptr;
}
