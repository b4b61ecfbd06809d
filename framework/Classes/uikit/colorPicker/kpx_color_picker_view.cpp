#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view.h"

#include <utility>

namespace {

KPXColorPickerView::Factory& slot() {
    static KPXColorPickerView::Factory factory;
    return factory;
}

}  // namespace

KPXColorPickerView::KPXColorPickerView(const cg::Rect& frame) : ui::View(frame) {}

void KPXColorPickerView::setFactory(Factory factory) { slot() = std::move(factory); }

bool KPXColorPickerView::hasFactory() { return static_cast<bool>(slot()); }

std::shared_ptr<KPXColorPickerView> KPXColorPickerView::createColorPickerView(bool right,
                                                                              const KPXColorValuePtr& initialColor) {
    if (!slot()) return nullptr;
    return slot()(right, initialColor);
}

void KPXColorPickerView::setAnchorPoint(cg::Point point) {
    cg::Rect f = frame();
    if (f.origin == point) return;
    f.origin = point;
    setFrame(f);
}
