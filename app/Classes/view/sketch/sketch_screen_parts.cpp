#include "app/Classes/view/sketch/sketch_screen_parts.h"

#include "app/Classes/view/sketch/hud/brush_hud.h"

namespace {

// The brush display in the screen's slot: a pass-through frame holding the display itself, which gets its
// presses and drags from the screen, never touches of its own.
class BrushHUDHost : public IBrushHUD {
public:
    static std::shared_ptr<BrushHUDHost> make(const cg::Rect& frame) {
        auto host = std::make_shared<BrushHUDHost>(frame);
        host->addSubview(host->hud_);
        return host;
    }
    explicit BrushHUDHost(const cg::Rect& frame)
        : IBrushHUD(frame), hud_(BrushHUD::make(cg::Rect(0, 0, frame.size.width, frame.size.height))) {
        setUserInteractionEnabled(false);
        hud_->ui::View::setHidden(true);
    }
    void setInitialLocation(cg::Point location) override { hud_->setInitialLocation(location); }
    bool handlePanGestureLocation(int state, cg::Point location) override { return hud_->handlePanGesture(state, location); }
    void willAnimateRotation(const cg::Rect& frame) override {
        setFrame(frame);
        hud_->willAnimateRotation(cg::Rect(0, 0, frame.size.width, frame.size.height));
    }
    void setHUDHidden(bool hidden) override { hud_->setHidden(hidden); }
    const std::shared_ptr<BrushHUD>& hud() const { return hud_; }

private:
    std::shared_ptr<BrushHUD> hud_;
};

}  // namespace

SketchScreenParts::HeaderMaker SketchScreenParts::makeHeader;
SketchScreenParts::ToolbarMaker SketchScreenParts::makeToolbar;
SketchScreenParts::PenTipMenuMaker SketchScreenParts::makePenTipMenu;
SketchScreenParts::BrushHUDMaker SketchScreenParts::makeBrushHUD;

std::shared_ptr<INavSketchHeaderView> SketchScreenParts::createHeader() {
    if (makeHeader) return makeHeader();
    return std::make_shared<INavSketchHeaderView>(cg::Rect());
}

std::shared_ptr<INavMainView> SketchScreenParts::createToolbar() {
    if (makeToolbar) return makeToolbar();
    return std::make_shared<INavMainView>(cg::Rect());
}

std::shared_ptr<IPenTipMenu> SketchScreenParts::createPenTipMenu(const cg::Rect& frame) {
    if (makePenTipMenu) return makePenTipMenu(frame);
    // The stand-in must not take the touches meant for the drawing beneath.
    auto menu = std::make_shared<IPenTipMenu>(cg::Rect());
    menu->setUserInteractionEnabled(false);
    return menu;
}

std::shared_ptr<IBrushHUD> SketchScreenParts::createBrushHUD(const cg::Rect& frame) {
    if (makeBrushHUD) return makeBrushHUD(frame);
    return BrushHUDHost::make(frame);
}

void SketchScreenParts::reset() {
    makeHeader = nullptr;
    makeToolbar = nullptr;
    makePenTipMenu = nullptr;
    makeBrushHUD = nullptr;
}
