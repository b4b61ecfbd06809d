/*
 * Builds four background image names from one stem, where only the normal state's suffix varies:
 * stem "a" with "_up" gives "a_up.png" beside "a_highlighted.png". Names go to imageNamed without
 * a bundle check first.
 */
#include "framework/Classes/uikit/kpx_button_background_images.h"

#include "platform/uikit/image.h"

namespace kpx {

void SetButtonBackgroundImages(ui::Button& button, const std::string& stem, const std::string& normalSuffix) {
    button.setBackgroundImage(ui::Image::imageNamed(stem + normalSuffix + ".png"), ui::ControlStateNormal);
    button.setBackgroundImage(ui::Image::imageNamed(stem + "_highlighted.png"), ui::ControlStateHighlighted);
    button.setBackgroundImage(ui::Image::imageNamed(stem + "_selected.png"), ui::ControlStateSelected);
    button.setBackgroundImage(ui::Image::imageNamed(stem + "_disabled.png"), ui::ControlStateDisabled);
}

}  // namespace kpx
