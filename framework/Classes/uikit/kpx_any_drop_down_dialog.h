#pragma once
// The base of the menus that drop down from a toolbar button: a content view in a thin bordered background,
// hung from an anchor at its top-right corner (or, climbing, its bottom-right corner). It slides the
// background within its own clipped bounds, closes on a touch outside when asked to, and tells its close
// target after every hide.

#include <memory>

#include "platform/foundation/object.h"
#include "platform/uikit/view.h"

class KPXAnyDropDownDialog : public ui::View {
public:
    // For subclasses: the content comes from createContentView. Call init() once the dialog is shared.
    KPXAnyDropDownDialog();
    // A dialog around the given content.
    static std::shared_ptr<KPXAnyDropDownDialog> makeWithView(const ui::ViewPtr& content);

    // Builds the dialog: auto-dismiss on, the content from createContentView, the background.
    void init();
    virtual ui::ViewPtr createContentView() { return nullptr; }

    void setTopRightPosition(cg::Point anchor);
    cg::Point topRightPosition() const { return topRightPosition_; }
    void setBottomRightPosition(cg::Point anchor);
    cg::Point bottomRightPosition() const { return bottomRightPosition_; }
    void setIsClimbUpDialog(bool climbs);
    bool isClimbUpDialog() const { return isClimbUpDialog_; }
    void setAutoDismiss(bool b) { autoDismiss_ = b; }
    bool autoDismiss() const { return autoDismiss_; }

    virtual void showDialogAnimated(bool show, bool animated);
    // The target is held weakly and gets the selector with no argument after every hide.
    void setCloseTargetSelector(std::weak_ptr<ns::Object> target, const ns::Selector& selector);
    // Re-fits the background and the dialog to the content's current size (dropping dialogs only).
    void updateBackgroundViewSize();

    const ui::ViewPtr& dialogContentView() const { return dialogContentView_; }
    void setDialogContentView(ui::ViewPtr v) { dialogContentView_ = std::move(v); }
    const ui::ViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(ui::ViewPtr v) { backgroundView_ = std::move(v); }

    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;

    static constexpr double kShowDuration = 0.4;
    static constexpr double kHideDuration = 0.25;

private:
    void addBackgroundView();
    void completeHide();

    ui::ViewPtr dialogContentView_;
    ui::ViewPtr backgroundView_;
    bool isClimbUpDialog_ = false;
    bool autoDismiss_ = false;
    cg::Point topRightPosition_;
    cg::Point bottomRightPosition_;
    std::weak_ptr<ns::Object> closeTarget_;
    ns::Selector closeSelector_;
};
