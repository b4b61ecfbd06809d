#pragma once
// The three widgets of the brush display: the size disc with its up and down arrows, the opacity chip
// over a checkerboard with its left and right arrows, and the numeric readout. Each is placed by the
// top-left corner of its untransformed frame, so that the display's pop and collapse transforms (about
// the centre) leave the placement alone.

#include <memory>
#include <string>

#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/view.h"

class SizeIndicator;

// Moves a view so that its untransformed frame's origin is at the point, rounded to whole points.
void placeBrushHUDWidget(ui::View& view, cg::Point location);
// Fades a pair of arrows in at once, or out over a third of a second.
void showBrushHUDArrows(const std::shared_ptr<ui::ImageView>& first, const std::shared_ptr<ui::ImageView>& second,
                        bool show);

class SizeWidget : public ui::View {
public:
    static constexpr float kArrowSide = 18;

    static std::shared_ptr<SizeWidget> make(const cg::Rect& frame);
    explicit SizeWidget(const cg::Rect& frame);

    cg::Point location() const { return location_; }
    void setLocation(cg::Point location);
    float brushSize() const { return brushSize_; }
    void setBrushSize(float size);
    bool showArrows() const { return showArrows_; }
    void setShowArrows(bool show);

    const std::shared_ptr<SizeIndicator>& sizeIndicator() const { return sizeIndicator_; }
    const std::shared_ptr<ui::ImageView>& upArrow() const { return upArrow_; }
    const std::shared_ptr<ui::ImageView>& downArrow() const { return downArrow_; }

    void drawRect(const cg::Rect& rect) override;

private:
    void build();

    cg::Point location_;
    float brushSize_ = 0;
    bool showArrows_ = false;
    std::shared_ptr<SizeIndicator> sizeIndicator_;
    std::shared_ptr<ui::ImageView> upArrow_;
    std::shared_ptr<ui::ImageView> downArrow_;
};

class OpacityWidget : public ui::View {
public:
    static constexpr float kArrowSpaceSize = 28;
    static float arrowSpaceSize() { return kArrowSpaceSize; }

    static std::shared_ptr<OpacityWidget> make(const cg::Rect& frame);
    explicit OpacityWidget(const cg::Rect& frame);

    cg::Point location() const { return location_; }
    void setLocation(cg::Point location);
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);
    KPXColorValuePtr color() const { return color_.lock(); }
    void setColor(const KPXColorValuePtr& color);
    bool showArrows() const { return showArrows_; }
    void setShowArrows(bool show);
    const cg::Rect& baseFrame() const { return baseFrame_; }

    const ui::ViewPtr& opacityChip() const { return opacityChip_; }
    const std::shared_ptr<ui::ImageView>& leftArrow() const { return leftArrow_; }
    const std::shared_ptr<ui::ImageView>& rightArrow() const { return rightArrow_; }

    void drawRect(const cg::Rect& rect) override;

private:
    void build();
    void updateChip();

    float opacity_ = 1;
    std::weak_ptr<KPXColorValue> color_;
    cg::Point location_;
    bool showArrows_ = false;
    cg::Rect baseFrame_;
    ui::ViewPtr opacityChip_;
    std::shared_ptr<ui::ImageView> leftArrow_;
    std::shared_ptr<ui::ImageView> rightArrow_;
};

class ReadoutWidget : public ui::View {
public:
    static std::shared_ptr<ReadoutWidget> make(const cg::Rect& frame);
    explicit ReadoutWidget(const cg::Rect& frame);

    cg::Point location() const { return location_; }
    void setLocation(cg::Point location);
    const std::string& readoutValue() const { return readoutValue_; }
    void setReadoutValue(const std::string& value);
    const std::shared_ptr<ui::Label>& readoutLabel() const { return readoutLabel_; }

    void drawRect(const cg::Rect& rect) override;

private:
    void build();

    cg::Point location_;
    std::string readoutValue_;
    std::shared_ptr<ui::Label> readoutLabel_;
};
