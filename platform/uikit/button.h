#pragma once
// A button: a control with a title, an image and a background image for each state, laid out within its
// content rectangle by the content alignment and edge insets.

#include <map>
#include <optional>
#include <string>

#include "platform/uikit/control.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"

namespace ui {

enum class ButtonType { Custom, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    explicit Button(const cg::Rect& frame = {});
    static std::shared_ptr<Button> buttonWithType(ButtonType type);
    ButtonType buttonType() const { return type_; }

    // Per-state values. A state without its own value shows the normal state's.
    void setTitle(const std::string& title, unsigned state);
    void setTitleColor(std::optional<cg::Color> color, unsigned state);
    void setTitleShadowColor(std::optional<cg::Color> color, unsigned state);
    void setImage(ImagePtr image, unsigned state);
    void setBackgroundImage(ImagePtr image, unsigned state);
    std::string titleForState(unsigned state) const;
    std::optional<cg::Color> titleColorForState(unsigned state) const;
    std::optional<cg::Color> titleShadowColorForState(unsigned state) const;
    ImagePtr imageForState(unsigned state) const;
    ImagePtr backgroundImageForState(unsigned state) const;
    // The values for the current state.
    std::string currentTitle() const { return titleForState(state()); }
    cg::Color currentTitleColor() const;
    ImagePtr currentImage() const { return imageForState(state()); }
    ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

    const LabelPtr& titleLabel() const { attachParts(); return titleLabel_; }
    const ImageViewPtr& imageView() const { attachParts(); return imageView_; }
    // The title font (the title label's).
    void setFont(const cg::Font& font);

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& i) { contentInsets_ = i; setNeedsLayout(); }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& i) { titleInsets_ = i; setNeedsLayout(); }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets& i) { imageInsets_ = i; setNeedsLayout(); }
    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool b) { adjustsWhenHighlighted_ = b; refresh(); }
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool b) { adjustsWhenDisabled_ = b; refresh(); }
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool b) { showsTouch_ = b; }

    // The rectangle queries, each overridable to move the parts.
    virtual cg::Rect backgroundRectForBounds(const cg::Rect& bounds) const { return bounds; }
    virtual cg::Rect contentRectForBounds(const cg::Rect& bounds) const { return insetRect(bounds, contentInsets_); }
    virtual cg::Rect titleRectForContentRect(const cg::Rect& contentRect) const;
    virtual cg::Rect imageRectForContentRect(const cg::Rect& contentRect) const;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
    cg::Size sizeThatFits(cg::Size size) const override;

private:
    template <class T> static T lookup(const std::map<unsigned, T>& table, unsigned state);
    void refresh();
    // The parts join the button on first need: a view cannot take subviews while it is being constructed.
    void attachParts() const;
    void didMoveToSuperview() override { attachParts(); }
    cg::Size titleSize() const;
    cg::Size imageSize() const;
    // The left edge of the image and title block and the top of an element of the given height.
    cg::Float blockX(const cg::Rect& area, cg::Float width) const;
    cg::Float elementY(const cg::Rect& area, cg::Float height) const;

    ButtonType type_ = ButtonType::Custom;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, std::optional<cg::Color>> titleColors_;
    std::map<unsigned, std::optional<cg::Color>> shadowColors_;
    std::map<unsigned, ImagePtr> images_;
    std::map<unsigned, ImagePtr> backgrounds_;
    LabelPtr titleLabel_;
    ImageViewPtr imageView_;
    ImageViewPtr backgroundView_;
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    bool adjustsWhenHighlighted_ = true;
    bool adjustsWhenDisabled_ = true;
    bool showsTouch_ = false;
    mutable bool partsAttached_ = false;
};

using ButtonPtr = std::shared_ptr<Button>;

}  // namespace ui
