#pragma once
// The small dark panel shown over the drawing when nothing could be pasted from the shared clipboard: a
// sad face and three fixed English lines, on rounded translucent dark grey.

#include <memory>

#include "platform/uikit/label.h"
#include "platform/uikit/view.h"

class CloudClipboardErrorView : public ui::View {
public:
    static constexpr double kWidth = 292;
    static constexpr double kHeight = 211;
    static constexpr float kCornerRadius = 25;

    static std::shared_ptr<CloudClipboardErrorView> createCloudClipboardErrorView();
    // A bare view: createCloudClipboardErrorView dresses it, which needs it shared.
    explicit CloudClipboardErrorView(const cg::Rect& frame);

    const std::shared_ptr<ui::Label>& sadFaceLabel() const { return sadFaceLabel_; }
    const std::shared_ptr<ui::Label>& line1Label() const { return line1Label_; }
    const std::shared_ptr<ui::Label>& line2Label() const { return line2Label_; }
    const std::shared_ptr<ui::Label>& line3Label() const { return line3Label_; }

private:
    void build();

    std::shared_ptr<ui::Label> sadFaceLabel_;
    std::shared_ptr<ui::Label> line1Label_;
    std::shared_ptr<ui::Label> line2Label_;
    std::shared_ptr<ui::Label> line3Label_;
};
