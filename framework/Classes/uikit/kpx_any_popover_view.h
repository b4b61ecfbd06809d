#pragma once
// The framework's light popover: a bordered box around a view controller's view with an arrow pointing at a
// rectangle, placed on top of the application's visible screen and kept on it sideways. A touch outside
// while it shows dismisses it; its delegate hears of every dismissal at once.

#include <memory>

#include "platform/uikit/image_view.h"
#include "platform/uikit/view.h"
#include "platform/uikit/view_controller.h"

class KPXAnyPopoverViewDelegate {
public:
    virtual ~KPXAnyPopoverViewDelegate() = default;
    virtual void popoverDismissed() = 0;
};

// The platform's arrow directions.
enum KPXPopoverArrowDirection : unsigned {
    KPXPopoverArrowDirectionUp = 1,
    KPXPopoverArrowDirectionDown = 2,
    KPXPopoverArrowDirectionLeft = 4,
    KPXPopoverArrowDirectionRight = 8,
};

class KPXAnyPopoverView : public ui::View {
public:
    static std::shared_ptr<KPXAnyPopoverView> makeWithContentViewController(const ui::ViewControllerPtr& controller);
    explicit KPXAnyPopoverView(const cg::Rect& frame);

    // Any direction mask other than a single up, left or right counts as down. The animated flag has no effect.
    void presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(const cg::Rect& rect, const ui::View* view,
                                                                      unsigned directions, bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return alpha() == 1; }
    // Moves the arrow alone sideways.
    void setPopoverHorizontalOffset(float offset);
    // Yes moves the popover down by 5 points, each time.
    void setAdjustForUiPopoverConsistency(bool adjust);
    bool adjustForUiPopoverConsistency() const { return adjustForUiPopoverConsistency_; }
    float arrowTipSize() const;

    void setDelegate(std::weak_ptr<KPXAnyPopoverViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<KPXAnyPopoverViewDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<ui::ImageView>& arrowView() const { return arrowView_; }
    void setArrowView(std::shared_ptr<ui::ImageView> v) { arrowView_ = std::move(v); }
    const ui::ViewPtr& contentView() const { return contentView_; }
    void setContentView(ui::ViewPtr v) { contentView_ = std::move(v); }

    // The view popovers are placed in: the visible screen of the key window's root navigation controller.
    static ui::ViewPtr hostView();

    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;

    static constexpr double kFadeDuration = 0.25;

private:
    void offsetByX(cg::Float dx);

    ui::ViewPtr contentView_;
    std::shared_ptr<ui::ImageView> arrowView_;
    std::weak_ptr<KPXAnyPopoverViewDelegate> delegate_;
    bool adjustForUiPopoverConsistency_ = false;
};
