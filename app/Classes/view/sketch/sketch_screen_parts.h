#pragma once
// The pieces of the drawing screen that other parts of the application provide: the header bar, the
// toolbar, the stylus pen-tip menu and the on-canvas brush display. Each is a view with the operations the
// screen calls; its owner fills the slot with a maker. While a slot is empty the screen gets a stand-in
// view that shows nothing and ignores every call; the brush display's stand-in is the real display. Filled once at start-up, main thread only.

#include <functional>
#include <memory>

#include "app/Classes/view/nav/nav_bar_delegate.h"
#include "app/Classes/view/nav/toolbar/nav_container_view.h"
#include "platform/uikit/view.h"
#include "platform/uikit/view_controller.h"

// The header bar (`NavSketchHeaderView`). Touches on its own empty area reach the drawing below.
class INavSketchHeaderView : public NavContainerView {
public:
    using NavContainerView::NavContainerView;
    virtual void setNavBarDelegate(std::weak_ptr<NavBarDelegate> delegate) {}
    // The controller that presents the header's popovers and sheets.
    virtual void setOwningViewController(std::weak_ptr<ui::ViewController> controller) {}
    // The bar's visible strip; its height offsets the toolbar. Null while there is none.
    virtual ui::ViewPtr headerToolbar() const { return nullptr; }
    virtual void positionNav(const cg::Rect& parentBounds) {}
    // 0 shown, 1 hidden, 2 hidden with its full-screen button.
    virtual void showSketchHeaderViewAnimatedDelay(int state, bool animated, float delay) {}
    virtual void willAnimateRotation() {}
    virtual void didRotate() {}
    virtual void refreshSketchTitle() {}
};

// The toolbar (`NavMainView`).
class INavMainView : public ui::View {
public:
    using ui::View::View;
    virtual void setNavBarDelegate(std::weak_ptr<NavBarDelegate> delegate) {}
    virtual void positionNavWithVerticalOffset(const cg::Rect& parentBounds, float offset) {}
    // 1 open, 0 closed to its tab, 2 off screen.
    virtual void showMainNavAnimated(int state, bool animated) {}
    virtual void willBeShown() {}
    virtual void willAnimateRotation() {}
    virtual void didAnimateRotation() {}
    virtual void cancelTimers() {}
    virtual void showLayersPanel() {}
};

// The stylus pen-tip menu (`PenTipMenu`).
class IPenTipMenu : public ui::View {
public:
    using ui::View::View;
    virtual void showHideMenu() {}
    virtual void willAnimateRotation(const cg::Rect& frame) {}
    virtual void didAnimateRotation() {}
};

// The on-canvas brush display (`BrushHUD`). Points are in its superview's coordinates.
class IBrushHUD : public ui::View {
public:
    using ui::View::View;
    virtual void setInitialLocation(cg::Point location) {}
    virtual bool handlePanGestureLocation(int state, cg::Point location) { return false; }
    virtual void willAnimateRotation(const cg::Rect& frame) {}
    // Shows or hides the display (the real one animates).
    virtual void setHUDHidden(bool hidden) { setHidden(hidden); }
};

struct SketchScreenParts {
    using HeaderMaker = std::function<std::shared_ptr<INavSketchHeaderView>()>;
    using ToolbarMaker = std::function<std::shared_ptr<INavMainView>()>;
    using PenTipMenuMaker = std::function<std::shared_ptr<IPenTipMenu>(const cg::Rect& frame)>;
    using BrushHUDMaker = std::function<std::shared_ptr<IBrushHUD>(const cg::Rect& frame)>;

    static HeaderMaker makeHeader;
    static ToolbarMaker makeToolbar;
    static PenTipMenuMaker makePenTipMenu;
    static BrushHUDMaker makeBrushHUD;

    // The slot's maker, or the stand-in.
    static std::shared_ptr<INavSketchHeaderView> createHeader();
    static std::shared_ptr<INavMainView> createToolbar();
    static std::shared_ptr<IPenTipMenu> createPenTipMenu(const cg::Rect& frame);
    static std::shared_ptr<IBrushHUD> createBrushHUD(const cg::Rect& frame);
    // Empties every slot (tests).
    static void reset();
};
