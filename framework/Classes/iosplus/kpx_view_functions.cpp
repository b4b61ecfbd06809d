/*
 * Keeps a process-wide table of view builders by name and makes views from it; the corner helpers
 * just pass on to the toolkit. Loading looks up the device's variant, then the plain name, and
 * runs the builder found.
 */
#include "framework/Classes/iosplus/kpx_view_functions.h"

#include <map>
#include <mutex>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "platform/uikit/view_masks.h"

namespace kpx {

namespace {

struct NibRegistry {
    std::mutex mutex;
    std::map<std::string, NibBuilder> builders;
};

// Created on first use, so registration works even during static initialisation of another file.
NibRegistry& registry() {
    static NibRegistry instance;
    return instance;
}

// Returns a copy of the builder, so the caller can run it after the mutex is released, even if the
// entry is replaced meanwhile. An unknown name gives an empty one.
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
    ui::applyRoundedCornerMask(view, corners, radius);
}

void UIViewApplyRoundedCornersMaskWithBorder(ui::View& view, float radius, const cg::Color& borderColor,
                                             float borderWidth) {
    ui::applyRoundedCornersBorder(view, radius, borderColor, borderWidth);
}

}  // namespace kpx
