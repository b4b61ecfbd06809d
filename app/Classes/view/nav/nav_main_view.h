#pragma once
// The drawing toolbar: a vertical bar on the left or right edge of the drawing screen with the drawing-tool
// button, the eraser and layers buttons, the undo and redo control, the pan and move control and the tab that
// collapses and opens it. It shows the settings flyout of the current painting tool, follows the page model
// by observation, and takes part in the panel broadcast, which every panel of the drawing screen posts through
// the two class methods here, with the class object as sender.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Classes/view/nav/flyouts/color_picker_slider_delegate.h"
#include "app/Classes/view/nav/layers/layers_panel_delegate.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "app/Classes/view/sketch/sketch_screen_parts.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/button.h"
#include "platform/uikit/image_view.h"

class LayersPanel;
class NavContainerView;
class NavDrawingToolButton;
class NavPanMoveButton;
class NavSettingsBrush;
class NavSettingsEraser;
class NavSettingsPaintBucket;
class NavUndoRedoButton;

class NavMainView : public INavMainView,
                    public ColorPickerSliderDelegate,
                    public KPXColorPickerDelegate,
                    public KPXColorPickerThemesProvider,
                    public LayersPanelDelegate {
public:
    static constexpr const char* kInterfaceFile = "NavMainView";
    // States of the bar.
    static constexpr int kCollapsed = 0;
    static constexpr int kOpen = 1;
    static constexpr int kHidden = 2;
    static constexpr double kOpenDuration = 0.4;
    static constexpr double kCollapseDuration = 0.25;
    static constexpr double kTabSlideDuration = 0.25;
    static constexpr double kFlyoutSlideDuration = 0.125;
    // How far above the undo and redo control's bottom edge the flyouts begin, less one point.
    static constexpr float kFlyoutVerticalOffset = 36.0f;

    explicit NavMainView(const cg::Rect& frame);
    ~NavMainView() override;

    // A new toolbar from its interface file (the pad's or the phone's), awake.
    static std::shared_ptr<NavMainView> createNavMainView();
    static void registerInterfaceFiles();
    // Makes the drawing screen build this toolbar (it shows a stand-in until then).
    static void installInDrawingScreen();
    void awakeFromNib();

    // The sender of every panel broadcast.
    static const std::shared_ptr<ns::ClassObject>& classObject();
    // Form 1: {key: value}; no value gives an empty user info.
    static void navNotifyKey(const std::optional<std::string>& value, const std::string& key);
    // Form 2: {"HideAllPanels": "Hide", "Exclude": name}; without a name the "Exclude" entry is absent.
    // A slider name must be the object NavConstants returns for it to be spared; a text always compares as
    // text and never spares a slider.
    static void hideAllPanelsExcept(const PanelName& name);
    static void hideAllPanelsExcept(const std::string& name);
    static void hideAllPanelsExcept(const char* name);
    static void hideAllPanelsExcept(std::nullptr_t) { hideAllPanelsExcept(PanelName()); }

    // --- Called by the drawing screen ------------------------------------------------------------
    std::shared_ptr<NavBarDelegate> navBarDelegate() const { return navBarDelegate_.lock(); }
    void setNavBarDelegate(std::weak_ptr<NavBarDelegate> delegate) override { navBarDelegate_ = std::move(delegate); }
    // Takes the size of `bounds` and centres the buttons vertically below `verticalOffset`.
    void positionNavWithVerticalOffset(const cg::Rect& bounds, float verticalOffset) override;
    void showMainNavAnimated(int state, bool animated) override { showMainNavAnimatedDelay(state, animated, 0); }
    void showMainNavAnimatedDelay(int state, bool animated, double delay) override;
    void willBeShown() override;
    // Cancels the toolbar's delayed calls and those of its drawing-tool button, undo and redo control and
    // flyouts (not the pan and move control's automatic closing).
    void cancelTimers() override;
    void willAnimateRotation() override;
    void didAnimateRotation() override;

    // --- The colour pickers and the layers panel (nav_main_view_panels.cpp) ---------------------------
    void showLayersAnimated(bool show, bool animated) override;
    // Opens the layers panel as a tap on the layers button does, unless the button is selected.
    void showLayersPanel() override;
    // The layers panel; null before its first opening.
    const std::shared_ptr<LayersPanel>& layersSettings() const { return layersSettings_; }
    // Its bottom-left corner.
    cg::Point layersPanelAnchor(const LayersPanel& panel, bool open) const;
    void handleChooseImageFromFilePickerAction() override;
    // The full picker; null before its first use, and always while the colour subsystem makes none.
    std::shared_ptr<KPXColorPickerView> colorPicker() const override { return colorPicker_.lock(); }
    std::shared_ptr<KPXColorPickerView> colorPickerSlider() const { return colorPickerSlider_.lock(); }
    // The colour shown before the last change, from the paint bucket's flyout while it is the current
    // tool's, from the brush flyout otherwise; and that flyout's previous-colour triangle.
    KPXColorValuePtr previousColor() const override;
    void showPreviousColorIndicator(bool show) override;
    // The current painting tool's colour: the bucket's while its flyout shows, the active brush's otherwise.
    KPXColorValuePtr currentColor() const;
    void showColorPickerAnimatedDelay(bool show, bool animated, float delay);
    // The slider always moves animated; the flag is not used.
    void showColorPickerSliderAnimated(bool show, bool animated);
    // Places the pickers (and the layers panel) against the bar's inner edge when open, at the screen edge
    // otherwise.
    void updatePanelAnchors(bool open);
    cg::Point colorPickerAnchor(const KPXColorPickerView& picker, bool open) const;
    void handleColorSliderTouchesMoved(float distance) override;

    // KPXColorPickerDelegate. Palette swatches are numbered 1 to 5.
    void didSelectColorInColorPicker(const KPXColorValuePtr& color, KPXColorPickerView& picker) override;
    void didTapEyedropperButtonInColorPicker(KPXColorPickerView& picker) override;
    void paletteColorChangedIndexInColorPicker(const KPXColorValuePtr& color, int index,
                                              KPXColorPickerView& picker) override;
    void paletteChangedInColorPicker(const std::vector<KPXColorValuePtr>& colors, KPXColorPickerView& picker) override;
    void didTapColorCaptureButton(KPXColorPickerView& picker) override;
    // KPXColorPickerThemesProvider.
    int numberOfThemesInColorPicker(KPXColorPickerView& picker) override;
    std::vector<KPXColorValuePtr> getThemeAtIndexInColorPicker(int index, KPXColorPickerView& picker) override;
    void addThemeInColorPicker(const std::vector<KPXColorValuePtr>& colors, KPXColorPickerView& picker) override;
    void deleteThemeAtIndexInColorPicker(int index, KPXColorPickerView& picker) override;

    // What the interface file connects before the toolbar wakes.
    struct Outlets {
        std::shared_ptr<NavContainerView> navContainer;
        ui::ImageViewPtr menuBackground;
        std::string menuBackgroundImageName;
        std::shared_ptr<NavDrawingToolButton> drawingToolButton;
        ui::ButtonPtr eraseButton;
        ui::ButtonPtr layersButton;
        std::shared_ptr<NavUndoRedoButton> undoRedoButton;
        std::shared_ptr<NavPanMoveButton> panMoveButton;
        ui::ButtonPtr closeNavButton;
        ui::ButtonPtr openNavButton;
    };
    void setOutlets(Outlets outlets);

    // --- Outlets and state ----------------------------------------------------------------------------
    bool isPad() const { return isPad_; }
    const cg::Rect& parentBounds() const { return parentBounds_; }
    int mainNavViewState() const { return mainNavViewState_; }
    const std::shared_ptr<NavUndoRedoButton>& undoRedoButton() const { return undoRedoButton_; }
    const std::shared_ptr<NavPanMoveButton>& panMoveButton() const { return panMoveButton_; }
    const std::shared_ptr<NavDrawingToolButton>& drawingToolButton() const { return drawingToolButton_; }
    const ui::ButtonPtr& eraseButton() const { return eraseButton_; }
    const ui::ButtonPtr& layersButton() const { return layersButton_; }
    const ui::ImageViewPtr& menuBackground() const { return menuBackground_; }
    const std::shared_ptr<NavContainerView>& navContainer() const { return navContainer_; }
    const ui::ButtonPtr& closeNavButton() const { return closeNavButton_; }
    const ui::ButtonPtr& openNavButton() const { return openNavButton_; }
    const std::shared_ptr<NavSettingsBrush>& navSettingsBrush() const { return navSettingsBrush_; }
    const std::shared_ptr<NavSettingsEraser>& navSettingsEraser() const { return navSettingsEraser_; }
    const std::shared_ptr<NavSettingsPaintBucket>& navSettingsPaintBucket() const { return navSettingsPaintBucket_; }
    // The tool whose flyout shows; empty before the first.
    const std::string& currentToolSettings() const { return currentToolSettings_; }
    // The name of the background image last set (the phone's changes with the menus).
    const std::string& menuBackgroundImageName() const { return menuBackgroundImageName_; }
    // How much smaller than designed the column is drawn (1 where the window holds it whole).
    double columnScale() const { return columnScale_; }
    // The width of the bar's dark ground on screen.
    double barWidth() const;

    // --- Steps ---------------------------------------------------------------------------------------
    void closeNav();
    void openNav();
    void navButtonAction(const ui::ViewPtr& sender);
    void toolSelectedChange(bool initial);
    void showSettingsNavAnimated(const std::string& tool, bool animated);
    // The flyout of a tool (brush slots, eraser, bucket); null for any other tool.
    ui::ViewPtr flyoutForTool(const std::string& tool) const;
    cg::Rect calculateFrameShow(const ui::View& flyout, bool show) const;
    void showSettingsForTool(bool show, const std::string& tool);
    void editInProgressChange();
    void viewBeingTransformedChange();
    void updateMenuBackground();
    void navNotification(const ns::Notification& notification);
    void colorThemesChange();
    void currentColorChange();

    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;

private:
    bool isRight() const;
    void setMenuBackgroundImage(const std::string& name);
    void createSettingsFlyouts();
    void swapFlyouts(const ui::ViewPtr& old, const std::string& tool, bool animated);
    std::shared_ptr<KPXColorPickerView> createColorPicker(bool slider);
    void createLayersPanel();
    // The panel's side of a hide-all: spared by a few names on the pad, and on the phone only while a merge
    // awaits confirmation.
    bool layersPanelSpared(const ns::Notification& hideAll) const;
    double panelX(double panelWidth, bool open) const;
    void setColorPickersVisible(bool visible);
    void setColorSlidersVisible(bool visible);
    void hideColorPickers();
    // A window lower than the column: the whole column (buttons, flyouts, captions) is drawn at the scale
    // that fits it, never larger than designed.
    void fitColumnToHeight(double available);
    cg::AffineTransform columnTransform() const;

    double columnScale_ = 1;
    bool isPad_ = false;
    cg::Rect parentBounds_;
    int mainNavViewState_ = kCollapsed;
    std::weak_ptr<NavBarDelegate> navBarDelegate_;
    std::shared_ptr<NavUndoRedoButton> undoRedoButton_;
    std::shared_ptr<NavPanMoveButton> panMoveButton_;
    std::shared_ptr<NavDrawingToolButton> drawingToolButton_;
    ui::ButtonPtr eraseButton_;
    ui::ButtonPtr layersButton_;
    ui::ImageViewPtr menuBackground_;
    std::shared_ptr<NavContainerView> navContainer_;
    ui::ButtonPtr closeNavButton_;
    ui::ButtonPtr openNavButton_;
    std::shared_ptr<NavSettingsBrush> navSettingsBrush_;
    std::shared_ptr<NavSettingsEraser> navSettingsEraser_;
    std::shared_ptr<NavSettingsPaintBucket> navSettingsPaintBucket_;
    std::string currentToolSettings_;
    std::string menuBackgroundImageName_;
    std::vector<ns::ObserverToken> observers_;
    std::weak_ptr<KPXColorPickerView> colorPicker_;
    std::weak_ptr<KPXColorPickerView> colorPickerSlider_;
    std::shared_ptr<LayersPanel> layersSettings_;

};
