/*
 * Keeps the toolbar's drawing button in step with the tool model and drives the slide-out menu
 * beside it. Model changes arrive through observers and end in toolSelectedChange, which picks the
 * images; taps go through touchUpAction, which may toggle the menu and then sends the tool
 * command. Closing takes two steps: the menu is told to slide away, and drawingToolsMenuClose,
 * called back by selector when the slide has ended, restores the images and clears both flags.
 * awakeFromNib must run first, since it creates the menu that the later calls use.
 */
#include "app/Classes/view/nav/drawing_tools/nav_drawing_tool_button.h"

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/uikit/image.h"

namespace {

// The constructor registers this name and awakeFromNib hands it to the menu; the two must agree
// for the end of a slide to be reported.
const char* const kMenuCloseSelector = "drawingToolsMenuClose";

std::string lastPaintingTool() {
    auto data = tool_settings::appData();
    return data ? data->lastPaintingToolSelected() : std::string();
}

bool isPaintingTool(const std::string& tool) { return tool == kPaintBucket || AppData::isBrushTool(tool); }

}  // namespace

NavDrawingToolButton::NavDrawingToolButton(const cg::Rect& frame) : ui::View(frame) {
    // These names must match the ones passed to changeValueForKey in the setters, or observers
    // miss the changes.
    declareProperty("drawMenuIsOpen", [this] { return ns::Variant(drawMenuIsOpen_); });
    declareProperty("drawMenuIsClosing", [this] { return ns::Variant(drawMenuIsClosing_); });
    registerSelector(kMenuCloseSelector, [this] { drawingToolsMenuClose(); });
}

NavDrawingToolButton::~NavDrawingToolButton() { observers_.clear(); }

std::shared_ptr<NavDrawingToolButton> NavDrawingToolButton::make(const cg::Rect& frame) {
    auto view = std::make_shared<NavDrawingToolButton>(frame);
    auto button = std::make_shared<ui::Button>(cg::Rect{0, 0, frame.width(), frame.height()});
    // Weak, because the view owns the button and the button owns this action; a strong capture
    // would be a cycle.
    std::weak_ptr<NavDrawingToolButton> weak = view;
    button->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->touchUpAction();
        },
        ui::ControlEventTouchUpInside);
    view->addSubview(button);
    view->toolButton_ = button;
    return view;
}

void NavDrawingToolButton::awakeFromNib() {
    auto data = tool_settings::appData();
    // The side has to be known before initTools runs at the end, as it is part of the image names.
    isToolbarPositionRight_ = data && data->toolbarPosition() == 1;
    isPad_ = KPXViewConstants::layoutType() == 1;
    auto self = std::static_pointer_cast<NavDrawingToolButton>(shared_from_this());
    drawToolMenu_ = DrawingToolMenu::createDrawingToolMenu();
    drawToolMenu_->setCloseTarget(self, kMenuCloseSelector);
    drawToolMenu_->setHidden(true);
    drawToolMenu_->setDelegate(std::static_pointer_cast<DrawingToolMenuDelegate>(self));
    // The menu becomes a sibling of this view, which is why showOrHideToolMenu can place it with
    // coordinates from frame(). Without a superview it is added nowhere.
    if (auto parent = superview()) parent->addSubview(drawToolMenu_);

    std::weak_ptr<NavDrawingToolButton> weak = self;
    // Either change can alter the image: another tool, or another type given to the brush slot in
    // use.
    for (const char* keyPath : {"instance.appData.toolSelected", "instance.appData.activeBrushSettings.brushType"}) {
        observers_.push_back(tool_settings::observeModel(keyPath, [weak] {
            if (auto view = weak.lock()) view->toolSelectedChange();
        }));
    }
    observers_.push_back(NotificationCenters::viewCenter()->addObserver(
        NavNotification::kName, nullptr, [weak](const ns::Notification& notification) {
            if (auto view = weak.lock()) view->navNotification(notification);
        }));
    initTools();
}

void NavDrawingToolButton::setDrawMenuIsOpen(bool open) {
    changeValueForKey("drawMenuIsOpen", [&] { drawMenuIsOpen_ = open; });
}

void NavDrawingToolButton::setDrawMenuIsClosing(bool closing) {
    changeValueForKey("drawMenuIsClosing", [&] { drawMenuIsClosing_ = closing; });
}

std::string NavDrawingToolButton::getButtonString(const std::string& asset, const std::string& state,
                                                  bool symmetrical) const {
    // For example, "fill" with "normal" gives "btn_fill_normal_left.png" for a toolbar on the
    // left, and "fill" with "highlighted" gives "btn_fill_highlighted.png" when symmetrical.
    std::string name = "btn_" + asset + "_" + state;
    if (!symmetrical) name += isToolbarPositionRight_ ? "_right" : "_left";
    return name + ".png";
}

std::string NavDrawingToolButton::toolTypeAssetName(const std::string& type) {
    if (type == kBrushToolTypePencil || type == kBrushToolTypeBrush || type == kBrushToolTypeMarker ||
        type == kBrushToolTypePen)
        return type;
    return "";
}

// The bucket wins if it is either argument. Otherwise the slots are tried in order and the first
// that equals either argument decides, so with tool kBrush3 and previous kBrush1 the answer is the
// type of slot 1. Callers that want the current brush shown must therefore pass an empty previous
// tool. No match, or a slot without settings, gives "".
std::string NavDrawingToolButton::getButtonName(const std::string& tool, const std::string& previousTool) {
    if (tool == kPaintBucket || previousTool == kPaintBucket) return "fill";
    auto data = tool_settings::appData();
    for (const std::string* slot : {&kBrush1, &kBrush2, &kBrush3, &kBrush4}) {
        if (tool != *slot && previousTool != *slot) continue;
        auto settings = data ? data->settingsForBrush(*slot) : nullptr;
        return toolTypeAssetName(settings ? settings->brushType() : std::string());
    }
    return "";
}

void NavDrawingToolButton::setDefaultButton(const std::string& asset) {
    toolButton_->setImage(ui::Image::imageNamed(getButtonString(asset, "normal", false)), ui::ControlStateNormal);
    toolButton_->setImage(ui::Image::imageNamed(getButtonString(asset, "selected", false)), ui::ControlStateSelected);
    // The highlighted image has a left and a right version only in the pad layout.
    toolButton_->setImage(ui::Image::imageNamed(getButtonString(asset, "highlighted", !isPad_)),
                          ui::ControlStateHighlighted);
}

// The highlighted image is left as setDefaultButton last set it.
void NavDrawingToolButton::setOpenCloseButton(const std::string& asset) {
    toolButton_->setImage(ui::Image::imageNamed(getButtonString(asset, "selected_open", false)),
                          ui::ControlStateSelected);
    toolButton_->setImage(ui::Image::imageNamed(getButtonString(asset, "normal_open", false)),
                          ui::ControlStateNormal);
}

void NavDrawingToolButton::initTools() {
    const std::string tool = tool_settings::selectedTool();
    if (isPaintingTool(tool)) {
        currentToolShown_ = tool;
        toolButton_->setSelected(true);
    } else {
        // With another kind of tool selected, the button still offers the last painting tool,
        // which a tap brings back.
        currentToolShown_ = lastPaintingTool();
        toolButton_->setSelected(false);
    }
    setDefaultButton(getButtonName(currentToolShown_, ""));
}

void NavDrawingToolButton::toolSelectedChange() {
    auto data = tool_settings::appData();
    const std::string tool = tool_settings::selectedTool();
    // Left empty for a brush because getButtonName could otherwise answer for the last painting
    // tool instead of the selected one.
    const std::string previous = data && data->isBrushToolSelected() ? std::string() : lastPaintingTool();
    if (isPaintingTool(tool)) {
        currentToolShown_ = tool;
        toolButton_->setSelected(true);
    } else {
        // currentToolShown_ is kept on purpose here: it is the tool that touchUpAction selects on
        // the next tap.
        toolButton_->setSelected(false);
    }
    const std::string asset = getButtonName(tool, previous);
    if (drawMenuIsOpen_) setOpenCloseButton(asset);
    else setDefaultButton(asset);
}

void NavDrawingToolButton::touchUpAction() {
    // Read before the broadcast and the command, both of which can lead to a change of the
    // button's state. The broadcast excludes kDrawingTools, so navNotification leaves this
    // button's own menu to the toggle below.
    const bool wasSelected = toolButton_->isSelected();
    NavMainView::hideAllPanelsExcept(NavNotification::kDrawingTools);
    if (wasSelected) showOrHideToolMenu(true);
    ToolSelectedCommand::performWithToolSelected(currentToolShown_);
}

void NavDrawingToolButton::showOrHideToolMenu(bool animated) {
    const bool wasOpen = drawMenuIsOpen_;
    // Raised before drawMenuIsOpen drops, so an observer of that flag already sees that a slide is
    // under way. It stays up until drawingToolsMenuClose.
    if (wasOpen) setDrawMenuIsClosing(true);
    setDrawMenuIsOpen(toolButton_->isSelected() && !wasOpen);
    if (!drawMenuIsOpen_) {
        drawToolMenu_->showDrawToolMenu(false, animated);
        return;
    }
    const cg::Rect f = frame();
    drawToolMenu_->setStartingPointY(static_cast<float>(f.minY()));
    cg::Float x;
    // The strip starts at the button's outer edge on the pad layout and one button width further
    // out otherwise. For a button spanning x 0 to 40 on the left that is 40 or 80; for one
    // spanning 280 to 320 on the right, 280 or 240.
    if (isToolbarPositionRight_) x = isPad_ ? f.minX() : f.minX() - f.width();
    else x = isPad_ ? f.maxX() : f.maxX() + f.width();
    drawToolMenu_->setStartingPointX(static_cast<float>(x));
    setOpenCloseButton(getButtonName(tool_settings::selectedTool(), ""));
    drawToolMenu_->setHidden(false);
    drawToolMenu_->showDrawToolMenu(true, animated);
}

// Also ends closings that did not start in showOrHideToolMenu, such as the menu's own timeout, so
// it clears drawMenuIsOpen itself.
void NavDrawingToolButton::drawingToolsMenuClose() {
    setDefaultButton(getButtonName(tool_settings::selectedTool(), lastPaintingTool()));
    setDrawMenuIsOpen(false);
    setDrawMenuIsClosing(false);
}

// Changes the button's state and not the model. While it is deselected this way, a tap only sends
// the tool command and does not toggle the menu.
void NavDrawingToolButton::selectDrawingTool(bool selected) { toolButton_->setSelected(selected); }

void NavDrawingToolButton::navNotification(const ns::Notification& notification) {
    if (!NavNotification::isHideAll(notification)) return;
    if (NavNotification::excludes(notification, NavNotification::kDrawingTools)) return;
    if (!drawMenuIsOpen_) return;
    // drawMenuIsOpen_ stays true during this slide and falls in drawingToolsMenuClose.
    drawToolMenu_->showDrawToolMenu(false, true);
}

void NavDrawingToolButton::cancelTimers() { drawToolMenu_->cancelTimers(); }

void NavDrawingToolButton::willAnimateRotation() { drawToolMenu_->willAnimateRotation(); }

void NavDrawingToolButton::didAnimateRotation() { drawToolMenu_->didAnimateRotation(); }
