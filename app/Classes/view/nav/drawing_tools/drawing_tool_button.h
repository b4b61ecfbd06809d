#pragma once
// One tool tile of the tool menus: a tinted icon centred in the tile, optionally a strip of the tool's colour
// along the bottom edge and a one-point divider on one side edge, over a background that follows the selected
// state. A transparent button over the whole tile takes the touches; the owner wires it. Two looks: the dark
// slot tiles of the slide-out menu, and the white menu tiles whose icon turns blue when selected.

#include <memory>
#include <optional>
#include <string>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "framework/Classes/uikit/kpx_colorized_image.h"
#include "platform/uikit/button.h"
#include "platform/uikit/view.h"

class DrawingToolButton;
using DrawingToolButtonPtr = std::shared_ptr<DrawingToolButton>;

class DrawingToolButton : public ui::View {
public:
    // The tile with its button; the look's colours and flags set.
    static DrawingToolButtonPtr make(const cg::Rect& frame, bool isPad, bool isMenuButton);
    DrawingToolButton(const cg::Rect& frame, bool isPad, bool isMenuButton);

    const std::shared_ptr<ui::Button>& button() const { return button_; }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    // These three redraw the tile.
    bool showColorSwatch() const { return showColorSwatch_; }
    void setShowColorSwatch(bool show);
    const KPXColorValuePtr& toolColor() const { return toolColor_; }
    void setToolColor(KPXColorValuePtr color);
    const std::string& iconName() const { return iconName_; }
    void setIconName(std::string name);

    // These take effect at the next draw or the next setSelected.
    bool showBorder() const { return showBorder_; }
    void setShowBorder(bool show) { showBorder_ = show; }
    bool isPad() const { return isPad_; }
    void setIsPad(bool pad) { isPad_ = pad; }
    bool isToolbarPositionLeft() const { return isToolbarPositionLeft_; }
    void setIsToolbarPositionLeft(bool left) { isToolbarPositionLeft_ = left; }
    cg::Size iconSize() const { return iconSize_; }
    void setIconSize(cg::Size size) { iconSize_ = size; }
    const cg::Color& iconColor() const { return iconColor_; }
    void setIconColor(const cg::Color& c) { iconColor_ = c; }
    const cg::Color& iconColorSelected() const { return iconColorSelected_; }
    void setIconColorSelected(const cg::Color& c) { iconColorSelected_ = c; }
    const cg::Color& bgColor() const { return bgColor_; }
    void setBgColor(const cg::Color& c) { bgColor_ = c; }
    const cg::Color& bgColorSelected() const { return bgColorSelected_; }
    void setBgColorSelected(const cg::Color& c) { bgColorSelected_ = c; }
    const std::optional<cg::Color>& borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<cg::Color> c) { borderColor_ = std::move(c); }

    // The icon view; made by the first draw that has an icon name.
    const std::shared_ptr<KPXColorizedImage>& colorizedImage() const { return colorizedImage_; }

    void drawRect(const cg::Rect& rect) override;

private:
    void createButton(const cg::Rect& frame);
    void drawIcon();
    void drawColorSwatch(cg::Context& ctx);
    void drawButtonDivider(cg::Context& ctx);

    std::shared_ptr<ui::Button> button_;
    std::shared_ptr<KPXColorizedImage> colorizedImage_;
    KPXColorValuePtr toolColor_;
    std::string iconName_;
    bool selected_ = false;
    bool showColorSwatch_ = false;
    bool showBorder_ = false;
    bool isPad_ = false;
    bool isToolbarPositionLeft_ = false;
    cg::Size iconSize_;
    cg::Color iconColor_;
    cg::Color iconColorSelected_;
    cg::Color bgColor_;
    cg::Color bgColorSelected_;
    std::optional<cg::Color> borderColor_;
};
