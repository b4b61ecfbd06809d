/*
 * Finds a button's state images from one name prefix. Both setters store the prefix and walk the
 * same suffix table, handing an image to the button only for states whose file the main bundle
 * holds.
 */
#include "framework/Classes/uikit/kpx_button.h"

#include <utility>

#include "platform/foundation/bundle.h"
#include "platform/uikit/image.h"

namespace {

constexpr std::pair<unsigned, const char*> kStateSuffixes[] = {
    {ui::ControlStateNormal, "_normal"},
    {ui::ControlStateHighlighted, "_highlighted"},
    {ui::ControlStateSelected, "_selected"},
    {ui::ControlStateDisabled, "_disabled"},
};

template <typename Setter>
void setStateImages(const std::string& prefix, Setter set) {
    for (const auto& [state, suffix] : kStateSuffixes) {
        // A state without its own image shows the normal one, as the platform's buttons do.
        if (auto name = KPXButton::fullImageName(prefix, suffix)) set(ui::Image::imageNamed(*name), state);
    }
}

}  // namespace

std::optional<std::string> KPXButton::fullImageName(const std::string& prefix, const std::string& suffix) {
    const std::string name = prefix + suffix;
    auto bundle = ns::Bundle::main();
    // The bundle is asked for name and type apart, while the result joins them: "ok" with
    // "_normal" is looked up as "ok_normal" of type "png" and returned as "ok_normal.png". No main
    // bundle counts as no image.
    if (!bundle || bundle->pathForResource(name, kFileType).empty()) return std::nullopt;
    return name + "." + kFileType;
}

void KPXButton::setImagePrefix(const std::string& prefix) {
    imagePrefix_ = prefix;
    setStateImages(prefix, [this](ui::ImagePtr image, unsigned state) { setImage(std::move(image), state); });
}

void KPXButton::setBackgroundImagePrefix(const std::string& prefix) {
    backgroundImagePrefix_ = prefix;
    setStateImages(prefix,
                   [this](ui::ImagePtr image, unsigned state) { setBackgroundImage(std::move(image), state); });
}
