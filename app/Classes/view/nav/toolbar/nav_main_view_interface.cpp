/*
 * Builds the toolbar's view tree in code, in one form for the pad and one for the phone, and
 * registers both builders in place of interface files. A layout function supplies the frames, the
 * public builder makes the undo and redo control that suits the device, and a shared build step
 * assembles the rest. That step connects the buttons, hands the parts to the toolbar as outlets
 * and then wakes them.
 */
#include "app/Classes/view/nav/toolbar/nav_main_view_interface.h"

#include "app/Classes/view/nav/drawing_tools/nav_drawing_tool_button.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/toolbar/nav_container_view.h"
#include "app/Classes/view/nav/toolbar/nav_pan_move_button.h"
#include "app/Classes/view/nav/toolbar/pop_out_undo_redo_button.h"
#include "app/Classes/view/nav/toolbar/split_undo_redo_button.h"
#include "app/Classes/view/nav/toolbar/toolbar_parts.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "platform/uikit/image.h"

namespace {

// The frames of one layout, in the container's coordinates, for the left edge.
struct Layout {
    cg::Size container;
    cg::Rect background;
    // Filled by position in the layout functions, so the order here must match the order of the
    // rectangles there.
    cg::Rect drawingTool, eraser, layers, undoRedo, panMove, close, open;
    const char* backgroundImage;
};

constexpr double kCell = 60;

// One column: the tool buttons at the top, the flyouts under the undo and redo control, pan and move and the
// collapse button at the bottom. The margin outside the background leaves room for the pop-outs, the
// drawing-tool strip and the flyouts' big sliders, all of which open towards the drawing.
Layout padLayout() {
    // The background spans x 520 to 590 in a container 70 + 2 × 520 = 1110 wide. The buttons start
    // at 525, and the open button sits at 590, just outside the background, where it can stay in
    // reach when the bar is closed.
    const double w = 70, inset = 520, height = 680, x = inset + 5;
    return {{w + 2 * inset, height},
            {inset, 0, w, height},
            {x, 5, kCell, kCell},
            {x, 70, kCell, kCell},
            {x, 135, kCell, kCell},
            {x, 198, kCell, kCell + 4},
            {x, height - 135, kCell, kCell},
            {x, height - 70, kCell, kCell},
            {inset + w, height - 70, 30, kCell},
            "toolbar_bg~ipad.png"};
}

// Two columns: the outer one along the screen edge, the inner one towards the drawing; the flyouts under the
// last row.
Layout phoneLayout() {
    // The columns start at x 344 and 404, with rows at 4, 64 and 124. From the top, the outer one
    // holds the drawing tool, layers and eraser, and the inner one pan and move, close, and undo
    // and redo.
    const double w = 128, inset = 340, height = 450, outer = inset + 4, inner = inset + 64;
    return {{w + 2 * inset, height},
            {inset, 0, w, height},
            {outer, 4, kCell, kCell},
            {outer, 124, kCell, kCell},
            {outer, 64, kCell, kCell},
            {inner, 124, kCell, kCell},
            {inner, 4, kCell, kCell},
            {inner, 64, kCell, kCell},
            {inset + w, 64, 30, kCell},
            "toolbar_bg_left.png"};
}

// Takes the undo and redo control by its common base type. The callback lets the caller wake the
// concrete control at the right moment in the order below.
std::shared_ptr<NavMainView> build(const Layout& l, std::shared_ptr<NavUndoRedoButton> undoRedo,
                                   const std::function<void()>& wakeUndoRedo) {
    auto view = std::make_shared<NavMainView>(cg::Rect{0, 0, l.container.width, l.container.height});
    auto container = std::make_shared<NavContainerView>(cg::Rect{0, 0, l.container.width, l.container.height});
    view->addSubview(container);
    auto background = std::make_shared<ui::ImageView>(l.background);
    background->setImage(ui::Image::imageNamed(l.backgroundImage));
    container->addSubview(background);

    // The buttons live inside the toolbar, so actions that held it strongly would form a cycle and
    // keep it alive for good.
    std::weak_ptr<NavMainView> weak = view;
    auto wire = [weak](const ui::ButtonPtr& button, void (NavMainView::*action)()) {
        button->addAction(
            [weak, action](ui::Control&) {
                if (auto toolbar = weak.lock()) (toolbar.get()->*action)();
            },
            ui::ControlEventTouchUpInside);
    };
    auto wireNavButton = [weak](const ui::ButtonPtr& button) {
        // Weak for the same reason: the button owns this action and would otherwise own itself.
        std::weak_ptr<ui::Button> sender = button;
        button->addAction(
            [weak, sender](ui::Control&) {
                if (auto toolbar = weak.lock()) toolbar->navButtonAction(sender.lock());
            },
            ui::ControlEventTouchUpInside);
    };

    auto drawingTool = NavDrawingToolButton::make(l.drawingTool);
    auto eraser = toolbar_parts::makeButton(l.eraser, "btn_eraser_left.png", "btn_eraser_highlighted.png", "");
    eraser->setImage(ui::Image::imageNamed("btn_eraser_selected_left.png"), ui::ControlStateSelected);
    wireNavButton(eraser);
    auto layers = toolbar_parts::makeButton(l.layers, "btn_layers_left.png", "btn_layers_highlighted_left.png", "");
    layers->setImage(ui::Image::imageNamed("btn_layers_selected.png"), ui::ControlStateSelected);
    wireNavButton(layers);
    undoRedo->setFrame(l.undoRedo);
    auto panMove = NavPanMoveButton::make(l.panMove);
    auto close = toolbar_parts::makeButton(l.close, "btn_nav_hide_left.png", "btn_nav_hide_highlighted_left.png", "");
    wire(close, &NavMainView::closeNav);
    auto open = toolbar_parts::makeButton(l.open, "btn_nav_show_left.png", "btn_nav_show_highlighted_left.png", "");
    wire(open, &NavMainView::openNav);
    // Later subviews lie on top, so the drawing tool, added last, is in front of the other parts
    // where they overlap.
    for (const ui::ViewPtr& part : {ui::ViewPtr(layers), ui::ViewPtr(eraser), ui::ViewPtr(undoRedo),
                                    ui::ViewPtr(panMove), ui::ViewPtr(close), ui::ViewPtr(open),
                                    ui::ViewPtr(drawingTool)})
        container->addSubview(part);

    // Must come before the toolbar wakes, since the outlets are what it has to work with. The list
    // is positional.
    view->setOutlets({container, background, l.backgroundImage, drawingTool, eraser, layers, undoRedo, panMove, close,
                      open});

    // The parts wake before the file's owner, as they would from an interface file.
    drawingTool->awakeFromNib();
    wakeUndoRedo();
    panMove->awakeFromNib();
    view->awakeFromNib();
    return view;
}

}  // namespace

std::shared_ptr<NavMainView> NavMainViewInterface::buildPad() {
    const Layout l = padLayout();
    // Kept as the concrete type so that the lambda can wake it; build sees just the base.
    auto undoRedo = PopOutUndoRedoButton::make(l.undoRedo);
    return build(l, undoRedo, [undoRedo] { undoRedo->awakeFromNib(); });
}

std::shared_ptr<NavMainView> NavMainViewInterface::buildPhone() {
    const Layout l = phoneLayout();
    auto undoRedo = SplitUndoRedoButton::make(l.undoRedo);
    return build(l, undoRedo, [undoRedo] { undoRedo->awakeFromNib(); });
}

void NavMainView::registerInterfaceFiles() {
    // The suffix picks the device's form under the shared file name. Each call of a registered
    // builder makes a fresh toolbar.
    kpx::UIViewRegisterNib(std::string(kInterfaceFile) + "~ipad", [] { return NavMainViewInterface::buildPad(); });
    kpx::UIViewRegisterNib(std::string(kInterfaceFile) + "~iphone", [] { return NavMainViewInterface::buildPhone(); });
}
