/*
 * Builds the image buttons for the toolbar's controls, leaving their actions and visibility to the
 * caller.
 */
#include "app/Classes/view/nav/toolbar/toolbar_parts.h"

#include "platform/uikit/image.h"

namespace toolbar_parts {

ui::ButtonPtr makeButton(const cg::Rect& frame, const std::string& normal, const std::string& highlighted,
                         const std::string& disabled) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setAdjustsImageWhenHighlighted(false);
    // The platform's own dimming is wanted only when no disabled image is given; otherwise it
    // would be laid over that image.
    button->setAdjustsImageWhenDisabled(disabled.empty());
    button->setImage(ui::Image::imageNamed(normal), ui::ControlStateNormal);
    if (!highlighted.empty()) button->setImage(ui::Image::imageNamed(highlighted), ui::ControlStateHighlighted);
    if (!disabled.empty()) button->setImage(ui::Image::imageNamed(disabled), ui::ControlStateDisabled);
    return button;
}

}  // namespace toolbar_parts
