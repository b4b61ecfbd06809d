#pragma once
// The bar across the top of the drawing screen: the back button, the document's title edited in place,
// the share button, the full-screen button and the stylus button with its menu, connection indicator and
// pressure readouts. In full-screen mode the bar slides away and a strip with its own undo, redo and
// restore buttons takes its place. The drawing screen makes it, lays it out, shows and hides it and is its
// delegate. Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/Classes/view/sketch/sketch_screen_parts.h"
#include "framework/Classes/uikit/kpx_button.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/slider.h"
#include "platform/uikit/small_controls.h"
#include "platform/uikit/text_field.h"

class KPXStylusDropDownMenu;
class NavShareDialog;
class NavShareDialogHost;

// The stylus button: a prefixed-image button whose selected state can be observed ("selected").
class NavStylusButton : public KPXButton {
public:
    explicit NavStylusButton(const cg::Rect& frame = {});
    void setSelected(bool selected) override;
};

class NavSketchHeaderView : public INavSketchHeaderView, public ui::TextFieldDelegate {
public:
    static constexpr const char* kInterfaceFile = "NavSketchHeaderView";
    // The bar's modes.
    static constexpr int kModeShown = 0;
    static constexpr int kModeHidden = 1;
    static constexpr int kModeFullScreen = 2;
    static constexpr double kShowDuration = 0.4;
    static constexpr double kHideDuration = 0.25;
    // The longest title, in UTF-16 units.
    static constexpr std::size_t kMaxTitleLength = 200;
    static constexpr double kBlinkDuration = 0.2;

    explicit NavSketchHeaderView(const cg::Rect& frame);
    ~NavSketchHeaderView() override;

    // A new header from its interface file (the pad's or the phone's), awake.
    static std::shared_ptr<NavSketchHeaderView> createNavSketchHeaderView();
    static void registerInterfaceFiles();
    // Makes the drawing screen build this header (it shows a stand-in until then).
    static void installInDrawingScreen();

    // What the interface file connects before the header wakes.
    struct Outlets {
        ui::ViewPtr headerToolbar;
        ui::ButtonPtr backButton;
        std::shared_ptr<ui::Label> sketchTitle;
        ui::ButtonPtr shareButton;
        ui::ButtonPtr fullScreenButton;
        ui::ButtonPtr editTitleButton;
        ui::TextFieldPtr sketchTitleEdit;
        ui::ButtonPtr fullScreenUndoButton;
        ui::ButtonPtr fullScreenRedoButton;
        ui::ButtonPtr restoreButton;
        ui::ViewPtr fullScreenButtonContainer;
        std::shared_ptr<NavStylusButton> stylusButton;
        ui::ImageViewPtr connectedView;
        ui::ViewPtr pressureIndicatorsView;
        ui::SliderPtr idlePressureSlider;
        ui::SliderPtr maxPressureSlider;
        std::shared_ptr<ui::ProgressView> currentPressureIndicator;
        std::shared_ptr<ui::Label> idlePressureLabel;
        std::shared_ptr<ui::Label> currentPressureLabel;
        std::shared_ptr<ui::Label> maxPressureLabel;
    };
    void setOutlets(Outlets outlets);
    void awakeFromNib();

    // --- Called by the drawing screen -------------------------------------------------------------
    void setNavBarDelegate(std::weak_ptr<NavBarDelegate> delegate) override { navBarDelegate_ = std::move(delegate); }
    std::shared_ptr<NavBarDelegate> navBarDelegate() const { return navBarDelegate_.lock(); }
    void setOwningViewController(std::weak_ptr<ui::ViewController> controller) override {
        owningViewController_ = std::move(controller);
    }
    std::shared_ptr<ui::ViewController> owningViewController() const { return owningViewController_.lock(); }
    ui::ViewPtr headerToolbar() const override { return outlets_.headerToolbar; }
    void positionNav(const cg::Rect& parentBounds) override;
    void showSketchHeaderViewAnimatedDelay(int mode, bool animated, float delay) override;
    void didRotate() override;
    void refreshSketchTitle() override;

    // --- Actions --------------------------------------------------------------------------------------
    void didTapBackButton();
    void didTapEditSketchTitle();
    void didTapCoverButton();
    void didTapFullScreenButton();
    void didTapRestoreButton();
    void didTapFullScreenUndoButton();
    void didTapFullScreenRedoButton();
    void didTapShareButton();
    void didTapStylusButton();
    void didChangeIdleSliderValue();
    void didChangeMaxSliderValue();

    // --- Title editing --------------------------------------------------------------------------------
    // Trims spaces and tabs and renames; false keeps the edit open (a duplicate name).
    bool commitSketchEditTitleRenameWithNewName(const std::string& text);
    void finishCommitSketchEditTitleRename();
    // The edit field is showing.
    bool isEditingTitle() const;
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool textFieldShouldEndEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;

    // --- Layout and state -----------------------------------------------------------------------------
    void positionButtons();
    void positionIPhoneHeader();
    void positionFullScreenButtons();
    void updateUndoRedoButtons();
    void navNotification(const ns::Notification& notification);
    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;

    // --- The stylus controls --------------------------------------------------------------------------
    void showStylusMenuAnimated(bool show, bool animated);
    void styleMenuWillClose();
    void updateStylusMenuDisplay();
    void updateStylusComponents();
    void updateStylusButtonAnimation();
    void animateStylusButton();
    void fadeStylusButtonAnimation(const ui::ViewPtr& view);
    void initializeSliders();
    void updatePressureIndicator();
    void updateIdlePressureIndicator();
    void updateMaxPressureIndicator();

    // --- The share dialog's side of the header --------------------------------------------------------
    // What the share button does once the header lets it (not animating, no title refused, bar shown).
    void openShareDialogFromShareButton();
    // A hide-all broadcast that does not spare the share panel.
    void hideSharePanelsForBroadcast();
    // The header was laid out again.
    void shareLayoutDidChange();
    // After a rotation.
    void shareDidRotate();
    bool sharePopoverShowing() const { return sharePopoverShowing_; }
    void setSharePopoverShowing(bool showing) { sharePopoverShowing_ = showing; }
    // The share dialog, made with the header's first share.
    const std::shared_ptr<NavShareDialog>& shareDialog() const { return shareDialog_; }

    // --- Outlets and state ----------------------------------------------------------------------------
    const Outlets& outlets() const { return outlets_; }
    const ui::ButtonPtr& backButton() const { return outlets_.backButton; }
    const std::shared_ptr<ui::Label>& sketchTitle() const { return outlets_.sketchTitle; }
    const ui::ButtonPtr& shareButton() const { return outlets_.shareButton; }
    const ui::ButtonPtr& fullScreenButton() const { return outlets_.fullScreenButton; }
    const ui::ButtonPtr& editTitleButton() const { return outlets_.editTitleButton; }
    const ui::TextFieldPtr& sketchTitleEdit() const { return outlets_.sketchTitleEdit; }
    const ui::ButtonPtr& fullScreenUndoButton() const { return outlets_.fullScreenUndoButton; }
    const ui::ButtonPtr& fullScreenRedoButton() const { return outlets_.fullScreenRedoButton; }
    const ui::ButtonPtr& restoreButton() const { return outlets_.restoreButton; }
    const ui::ViewPtr& fullScreenButtonContainer() const { return outlets_.fullScreenButtonContainer; }
    const std::shared_ptr<NavStylusButton>& stylusButton() const { return outlets_.stylusButton; }
    const ui::ImageViewPtr& connectedView() const { return outlets_.connectedView; }
    const ui::ViewPtr& pressureIndicatorsView() const { return outlets_.pressureIndicatorsView; }
    const ui::SliderPtr& idlePressureSlider() const { return outlets_.idlePressureSlider; }
    const ui::SliderPtr& maxPressureSlider() const { return outlets_.maxPressureSlider; }
    const std::shared_ptr<ui::ProgressView>& currentPressureIndicator() const { return outlets_.currentPressureIndicator; }
    const std::shared_ptr<ui::Label>& idlePressureLabel() const { return outlets_.idlePressureLabel; }
    const std::shared_ptr<ui::Label>& currentPressureLabel() const { return outlets_.currentPressureLabel; }
    const std::shared_ptr<ui::Label>& maxPressureLabel() const { return outlets_.maxPressureLabel; }
    const ui::ButtonPtr& coverButton() const { return coverButton_; }
    const std::shared_ptr<KPXStylusDropDownMenu>& stylusMenuView() const { return stylusMenuView_; }
    bool isAnimatingStylusIcon() const { return isAnimatingStylusIcon_; }
    bool observing() const { return observing_; }
    bool navHeaderVisible() const { return navHeaderVisible_; }
    bool fullScreenAnimationInProgress() const { return fullScreenAnimationInProgress_; }
    const cg::Rect& parentBounds() const { return parentBounds_; }
    bool wantToGoBack() const { return wantToGoBack_; }
    const cg::Rect& initialShareButonFrame() const { return initialShareButonFrame_; }
    bool isPad() const { return isPad_; }

private:
    std::shared_ptr<NavSketchHeaderView> selfPtr();
    void initializeCoverButton();
    void addObservers();
    void removeObservers();
    // The document's current name, empty without an open document.
    static std::string documentName();

    Outlets outlets_;
    ui::ButtonPtr coverButton_;
    std::weak_ptr<NavBarDelegate> navBarDelegate_;
    std::weak_ptr<ui::ViewController> owningViewController_;
    std::shared_ptr<KPXStylusDropDownMenu> stylusMenuView_;
    std::shared_ptr<NavShareDialogHost> shareHost_;
    std::shared_ptr<NavShareDialog> shareDialog_;
    bool isPad_ = true;
    bool isAnimatingStylusIcon_ = false;
    bool observing_ = false;
    bool sharePopoverShowing_ = false;
    bool navHeaderVisible_ = false;
    bool fullScreenAnimationInProgress_ = false;
    cg::Rect parentBounds_;
    bool wantToGoBack_ = false;
    // Set while the edit field asks whether it may stop editing: the field resigns by itself then.
    bool answeringShouldEnd_ = false;
    cg::Rect initialShareButonFrame_;
    std::vector<ns::ObserverToken> observers_;
};
