#pragma once
// The frame every full-screen settings page shares: a black title bar with the page's title, a scrolling
// area on dark grey that the page fills, and a white bottom bar whose Close button goes back to the
// screen underneath. Built for 320 × 480 and stretched with its container.

#include <memory>
#include <optional>
#include <string>

#include "framework/Classes/uikit/kpx_autorotate_view_controller.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"
#include "platform/uikit/scroll_view.h"
#include "platform/uikit/view_controller.h"

class KPXSettingsViewController : public ui::ViewController, public KPXAutorotateViewController {
public:
    // Builds the page; subclasses call it first, then fill `scrollingContentView` and set its content size.
    void loadView() override;
    // The title bar's text; none here.
    virtual std::optional<std::string> viewTitle() const { return std::nullopt; }

    const std::shared_ptr<ui::ScrollView>& scrollingContentView() const { return scrollingContentView_; }
    void setScrollingContentView(std::shared_ptr<ui::ScrollView> view) { scrollingContentView_ = std::move(view); }
    // The page's background, which the labels of subclasses take as theirs.
    const cg::Color& scrollingContentViewBackgroundColor() const { return backgroundColor_; }
    void setScrollingContentViewBackgroundColor(const cg::Color& color) { backgroundColor_ = color; }

    // The autorotating navigation controller turns the page itself, so the platform is asked for portrait
    // only there; anywhere else every orientation is fine.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
    bool viewSupportsInterfaceOrientation(int orientation) override { return true; }
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double duration) override {
        willAnimateRotationToInterfaceOrientation(static_cast<int>(o), duration);
    }
    // The hook for pages that lay their content out again on rotation.
    virtual void updateUiPositions(bool portrait) {}
    // The Close button's action: back to the previous screen, animated.
    virtual void closeViewAction();

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<ui::Label>& closeLabel() const { return closeLabel_; }

private:
    std::shared_ptr<ui::ScrollView> scrollingContentView_;
    cg::Color backgroundColor_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<ui::Label> closeLabel_;
};
