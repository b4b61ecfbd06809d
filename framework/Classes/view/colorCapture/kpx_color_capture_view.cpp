/*
 * Keeps the one maker for the whole process in a function-local static, built empty on first use;
 * createOrientation calls it, and setting an empty maker clears the slot again.
 */
#include "framework/Classes/view/colorCapture/kpx_color_capture_view.h"

namespace {

KPXColorCaptureView::Maker& captureViewMaker() {
    static KPXColorCaptureView::Maker maker;
    return maker;
}

}  // namespace

void KPXColorCaptureView::setMaker(Maker maker) { captureViewMaker() = std::move(maker); }

std::shared_ptr<KPXColorCaptureView> KPXColorCaptureView::createOrientation(const cg::Rect& frame, int orientation) {
    const auto& maker = captureViewMaker();
    return maker ? maker(frame, orientation) : nullptr;
}
