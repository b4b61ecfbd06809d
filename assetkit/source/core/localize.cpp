/*
 * Sets a translated text on a control and then, if asked, measures the control and writes back a
 * new frame size. The origin is kept for buttons and multiline labels, since only the size fields
 * of their current frame are changed.
 */
#include "assetkit/source/core/localize.h"

#include <algorithm>

#include "platform/uikit/control.h"

namespace assetra::mui {

void Localize(const Localization& localization, ui::Button& button, const std::string& zstring, bool resize) {
    button.setTitle(localization.TranslateZString(zstring), ui::ControlStateNormal);
    if (!resize) return;
    // The layout has to take in the new title before the title and image rectangles are read
    // below.
    button.layoutIfNeeded();
    const cg::Rect content = button.contentRectForBounds(button.bounds());
    cg::Rect around = button.titleRectForContentRect(content);
    // Without an image its rectangle is an empty point somewhere in the content, which says nothing of size.
    if (button.currentImage()) around = around.unionWith(button.imageRectForContentRect(content));
    const ui::EdgeInsets title = button.titleEdgeInsets();
    const ui::EdgeInsets image = button.imageEdgeInsets();
    cg::Rect frame = button.frame();
    // Insets lie outside the measured rectangles, so they are added back, plus one point. A title
    // 80 wide with title insets of 5 on each side and no image insets gives 91.
    frame.size.width = around.size.width + title.left + title.right + image.left + image.right + 1;
    // Height can only grow: a button 44 high whose content and insets need 28 stays at 44.
    frame.size.height =
        std::max(frame.size.height, around.size.height + title.top + title.bottom + image.top + image.bottom);
    button.setFrame(frame);
}

void Localize(const Localization& localization, ui::Label& label, const std::string& zstring, bool resize) {
    label.setText(localization.TranslateZString(zstring));
    if (resize) label.sizeToFit();
}

void LocalizeMultiline(const Localization& localization, ui::Label& label, const std::string& zstring, bool resize) {
    label.setText(localization.TranslateZString(zstring));
    if (!resize) return;
    cg::Rect frame = label.frame();
    // The huge height leaves the text practically unbounded downwards, so the present width alone
    // decides where lines wrap.
    frame.size.height = label.sizeThatFits({frame.size.width, 1e6}).height;
    label.setFrame(frame);
}

}  // namespace assetra::mui
