/*
 * Hands out the screen's outer pieces from four static slots. A filled slot's maker runs on each
 * request, so nothing is cached; an empty slot yields a plain base-class view instead, and callers
 * need no null check for it.
 */
#include "app/Classes/view/sketch/sketch_screen_parts.h"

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
    auto hud = std::make_shared<IBrushHUD>(cg::Rect());
    // The base class's setHUDHidden really unhides the view, so touches must be refused here as
    // well.
    hud->setUserInteractionEnabled(false);
    return hud;
}

// Affects later create calls only; views already handed out stay as they are.
void SketchScreenParts::reset() {
    makeHeader = nullptr;
    makeToolbar = nullptr;
    makePenTipMenu = nullptr;
    makeBrushHUD = nullptr;
}
