#include "framework/Classes/iosplus/kpx_view_functions.h"

#include <map>
#include <mutex>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "platform/quartz/shape_layer.h"
#include "platform/uikit/bezier_path.h"

namespace kpx {

namespace {

struct NibRegistry {
    std::mutex mutex;
    std::map<std::string, NibBuilder> builders;
};

NibRegistry& registry() {
    static NibRegistry instance;
    return instance;
}

NibBuilder builderFor(const std::string& name) {
    NibRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.builders.find(name);
    return it == r.builders.end() ? NibBuilder{} : it->second;
}

}  // namespace

void UIViewRegisterNib(const std::string& name, NibBuilder builder) {
    NibRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    if (builder) {
        r.builders[name] = std::move(builder);
    } else {
        r.builders.erase(name);
    }
}

bool UIViewHasNib(const std::string& name) { return static_cast<bool>(builderFor(name)); }

ui::ViewPtr UIViewLoadFromNibNamed(const std::string& name) {
    const std::string variant = name + (UIDeviceCurrentDeviceIsPhone() ? "~iphone" : "~ipad");
    NibBuilder build = builderFor(variant);
    if (!build) build = builderFor(name);
    // Built outside the lock: a builder may load nested interfaces.
    return build ? build() : nullptr;
}

void UIViewApplyRoundedCornerMask(ui::View& view, unsigned corners, float radius) {
    const cg::Rect bounds = view.bounds();
    auto mask = ca::ShapeLayer::make();
    mask->setFrame(bounds);
    mask->setPath(ui::bezierPathWithRoundedRect(bounds, corners, {radius, radius}));
    view.layer()->setMask(mask);
    view.setOpaque(false);
}

void UIViewApplyRoundedCornersMaskWithBorder(ui::View& view, float radius, const cg::Color& borderColor,
                                             float borderWidth) {
    const ca::LayerPtr& layer = view.layer();
    layer->setCornerRadius(radius);
    layer->setMasksToBounds(true);
    layer->setBorderWidth(borderWidth);
    layer->setBorderColor(borderColor);
}

}  // namespace kpx
