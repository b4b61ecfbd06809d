#pragma once
// The document organizer's screen view: a header bar (title, or back button and folder name, and the action
// buttons on the right; on the phone a strip that scrolls sideways), the grid of item tiles, a footer with
// the new and import buttons, the empty-folder message, and over these the confirmation panels of the
// selection modes and the drop-down menus. It owns no documents: its controller answers its questions and
// takes its actions.
//
// Modes (organizerMode): 0 browsing, 1 delete selection, 2 duplicate selection, 3 cloud menu open, 4 copy
// to cloud selection, 5 settings menu open, 6 share menu open, 7 share confirmation.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/uikit/kpx_grid_view.h"
#include "framework/Classes/view/kpx_cloud_drop_down_menu.h"
#include "framework/Classes/view/kpx_organizer_data_mediator.h"
#include "framework/Classes/view/kpx_share_menu_view.h"
#include "framework/Classes/view/settings/kpx_settings_menu_view.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/alert_view.h"
#include "platform/uikit/button.h"
#include "platform/uikit/label.h"
#include "platform/uikit/view.h"

class KPXConfirmationPanel;
class KPXOrganizerViewController;
class KPXOrganizerViewTile;

class KPXOrganizerView : public ui::View,
                         public KPXGridViewDelegate,
                         public KPXSettingsMenuDelegate,
                         public KPXShareMenuDelegate,
                         public ui::AlertViewDelegate {
public:
    enum Mode : std::int32_t {
        kModeBrowsing = 0,
        kModeDelete = 1,
        kModeDuplicate = 2,
        kModeCloudMenu = 3,
        kModeSave = 4,
        kModeSettingsMenu = 5,
        kModeShareMenu = 6,
        kModeShare = 7,
    };
    // How far the phone's header strip scrolls sideways to bring its action buttons into view.
    static constexpr cg::Float kHeaderScrollDistance = 275;
    static constexpr double kHeaderScrollDuration = 0.25;
    static constexpr double kPanelMarginHideDuration = 0.25;
    // The one reuse identifier of the organizer's tiles in the grid.
    static const std::string& tileReuseIdentifier();
    // The panel identifiers; panels are found by the identity of these very strings.
    static const std::string& deletePanelId();
    static const std::string& duplicatePanelId();
    static const std::string& savePanelId();
    static const std::string& sharePanelId();
    static cg::Color backgroundGrey();

    // A view built and ready (initView done).
    static std::shared_ptr<KPXOrganizerView> make(const cg::Rect& frame);
    explicit KPXOrganizerView(const cg::Rect& frame);
    ~KPXOrganizerView() override;

    // Tile sizes: the thumbnail's side and the tile's height with its title line.
    static std::int32_t thumbnailSize();
    static std::int32_t tileSize();

    std::shared_ptr<KPXOrganizerViewController> organizerController() const { return organizerController_.lock(); }
    void setOrganizerController(std::weak_ptr<KPXOrganizerViewController> c) { organizerController_ = std::move(c); }

    // --- Layout and redraw scheduling ------------------------------------------------------------
    void layoutSubviews() override;
    // Item changes cost one grid reload at the next layout, none while updates are deferred.
    void notifyItemsDidChange();
    // Rebuilds the header on the next turn of the run loop.
    void notifyHeaderDidChange();
    bool deferUpdate() const { return deferUpdate_; }
    void setDeferUpdate(bool defer);
    bool updatePending() const { return updatePending_; }
    void willRotateInterface();
    void didRotateInterface();

    // --- Header ------------------------------------------------------------------------------------
    void updateHeaderDisplay();
    void updateHeaderLabel();
    void updateShareButtonDisplay(bool show);
    void setHeaderScrolledAnimated(bool scrolled, bool animated);
    bool isHeaderScrolled() const { return isHeaderScrolled_; }
    cg::Float headerBarWidth() const;
    cg::Float headerBarHeight() const;
    cg::Float footerBarHeight() const { return 40.0; }
    std::optional<std::string> folderName() const;

    // --- Footer and the empty-folder message ----------------------------------------------------------
    void updateNewItemFooterButtonDisplayWithShowNewItemShowNewItemFromFilePicker(bool showNewItem,
                                                                                  bool showNewItemFromFilePicker);
    void showEmptyFolderLabel(bool show);
    void updateEmptyFolderLabel();

    // --- Header and footer button actions -----------------------------------------------------------
    void backButtonClick(const ns::Variant& sender);
    void addItemButtonClick(const ns::Variant& sender);
    void addItemCameraButtonClick(const ns::Variant& sender);
    void rightArrowButtonClick(const ns::Variant& sender);
    void leftArrowButtonClick(const ns::Variant& sender);
    void settingsButtonClick(const ns::Variant& sender);
    void shareButtonClick(const ns::Variant& sender);
    void deleteButtonClick(const ns::Variant& sender);
    void duplicateButtonClick(const ns::Variant& sender);
    void cloudButtonClick(const ns::Variant& sender);
    void saveButtonClick(const ns::Variant& sender);

    // --- Touches while a title is edited ------------------------------------------------------------
    ui::ViewPtr hitTest(cg::Point point, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;

    // --- Grid (the view is the grid's data source) -------------------------------------------------
    std::int32_t getNumberOfTiles(KPXGridView& grid) override;
    KPXGridViewTilePtr getTileViewTileForCell(KPXGridView& grid, std::int32_t cell) override;
    bool allowSelection(KPXGridViewTile& tile) override;
    void singleTapOnTileActionTapLocationTappedTile(std::int32_t selectedBefore, cg::Point location,
                                                     KPXGridViewTile& tile) override;
    void tapHoldReleaseOnTileAction() override;
    void selectionClearedAction() override;
    void singleTapActionTappedTile(cg::Point location, KPXGridViewTile* tile) override {}
    void setGridMetrics();
    // Whatever identifier is asked for, the organizer's one reuse cache answers.
    KPXGridViewTilePtr dequeueReusableTileWithIdentifier(const std::string& identifier);
    void selectTileSelect(KPXGridViewTile* tile, bool select);
    bool allowRenaming(KPXOrganizerViewTile& tile);
    bool shouldStartEditingTile(KPXOrganizerViewTile& tile);
    void didStartEditingTile(KPXOrganizerViewTile& tile);
    void didEndEditingTile();
    std::shared_ptr<KPXOrganizerViewTile> currentTileBeingEdited() const { return currentTileBeingEdited_.lock(); }

    // --- Modes and selection confirmations ---------------------------------------------------------
    std::int32_t organizerMode() const { return organizerMode_; }
    bool isShowingSelectionConfirmationDialog() const;
    std::int32_t adjustOffsetForConfirmationPanel() const;
    void adjustGridForConfirmationPanel(bool show);
    void disableButtons(bool disable);
    void enableButtons(const ns::Variant& sender);
    void cancelDeleteButtonClick(const ns::Variant& sender);
    void confirmDeleteButtonClick(const ns::Variant& sender);
    void deleteSelectedItems();
    void cancelDuplicateButtonClick(const ns::Variant& sender);
    void confirmDuplicateButtonClick(const ns::Variant& sender);
    void cancelSaveButtonClick(const ns::Variant& sender);
    void confirmSaveButtonClick(const ns::Variant& sender);
    void cancelShareButtonClick(const ns::Variant& sender);
    void confirmShareButtonClick(const ns::Variant& sender);
    void confirmShareButtonWithOptionsClick(const ns::Variant& panel);
    void shareSelectedItems();
    void sharePanelButtonClicked(int shareType) override;
    void showShareConfirmationPanelWithOptions(std::int32_t shareType, bool withOptions);
    void hideShareConfirmationPanel();
    // The controller's reports that an action is done; each returns to browsing.
    void deleteItemsFinished();
    void duplicateItemsFinished();
    void saveItemsFinished();
    void shareItemsFinished();
    // Answers for a view without a controller: the action ends at once.
    void deleteItemsAction(const KPXOrganizerItemSet& items) { deleteItemsFinished(); }
    void duplicateItemsAction(const KPXOrganizerItemSet& items) { duplicateItemsFinished(); }
    void saveItemsAction(const KPXOrganizerItemSet& items) { saveItemsFinished(); }
    std::int32_t currentShareType() const { return currentShareType_; }
    std::int32_t currentShareFormat() const { return currentShareFormat_; }
    bool isMultipleOptionsAvailableForSharing() const { return isMultipleOptionsAvailableForSharing_; }
    const std::vector<std::string>& optionsList() const { return optionsList_; }

    // --- Menus, cloud button and first-launch pop-ups ------------------------------------------------
    void showSettingsAnimated(bool show, bool animated);
    void showSettingsPanelAnimated(bool show, bool animated);
    void settingsMenuWillClose();
    void updateSettingsMenuDisplay();
    void showSharePanelAnimated(bool show, bool animated);
    void shareMenuWillClose();
    void updateShareMenuDisplay();
    void showCloudMenuAnimated(bool show, bool animated);
    void cloudMenuWillClose();
    void updateCloudMenuDisplay();
    ui::ViewPtr settingsMenuGetCustomContentView(float width) override;
    void settingsMenuShowMyAccountAction() override;
    void settingsMenuShowPreferencesAction() override;
    void attachCloudObservers();
    void detachCloudObservers();
    void updateCloudButton();
    void cloudButtonStateOff();
    void cloudButtonStateSynchronized();
    void cloudButtonStateSynchronizingInProgess();
    void cloudButtonStateSyncError();
    void cloudButtonNetworkStateOffline();
    void showFirstLaunchPopUps();
    void showUsageTrackingAlert();
    bool isShowingUsageTrackingAlert() const { return isShowingUsageTrackingAlert_; }
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    const std::shared_ptr<ui::AlertView>& usageTrackingAlert() const { return usageTrackingAlert_; }

    // --- Keyboard ----------------------------------------------------------------------------------
    void keyboardWillShow(const ns::Notification& notification);
    void keyboardWillHide(const ns::Notification& notification);

    // --- Parts (made by the view's interface file, or in code on first use) ----------------------------
    std::shared_ptr<ui::View> rootView() const { return rootView_.lock(); }
    std::shared_ptr<KPXGridView> gridView() const { return gridView_.lock(); }
    std::shared_ptr<ui::Label> headerLabel() const { return headerLabel_.lock(); }
    std::shared_ptr<ui::View> toolbarHeaderView() const { return toolbarHeaderView_.lock(); }
    std::shared_ptr<ui::View> headerButtonsView() const { return headerButtonsView_.lock(); }
    std::shared_ptr<ui::Button> cloudButton() const { return cloudButton_.lock(); }
    std::shared_ptr<ui::Button> shareButton() const { return shareButton_.lock(); }
    std::shared_ptr<ui::Button> duplicateButton() const { return duplicateButton_.lock(); }
    std::shared_ptr<ui::Button> deleteButton() const { return deleteButton_.lock(); }
    std::shared_ptr<ui::Button> settingsButton() const { return settingsButton_.lock(); }
    std::shared_ptr<ui::Button> leftArrowButton() const { return leftArrowButton_.lock(); }
    std::shared_ptr<ui::Button> rightArrowButton() const { return rightArrowButton_.lock(); }
    std::shared_ptr<ui::View> footerButtonContainer() const { return footerButtonContainer_.lock(); }
    std::shared_ptr<ui::Button> footerNewItemButton() const { return footerNewItemButton_.lock(); }
    std::shared_ptr<ui::Button> footerItemCameraButton() const { return footerItemCameraButton_.lock(); }
    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<ui::Label>& folderNameLabel() const { return folderNameLabel_; }
    const std::shared_ptr<ui::Label>& emptyFolderLabel() const { return emptyFolderLabel_; }
    const std::shared_ptr<KPXSettingsMenuView>& settingsMenuView() const { return settingsMenuView_; }
    const std::shared_ptr<KPXCloudDropDownMenu>& cloudPanelView() const { return cloudPanelView_; }
    const std::shared_ptr<KPXShareMenuView>& sharePanelView() const { return sharePanelView_; }

    // The interface file's outlets, bound when the parts are built (weak: the root view holds them).
    struct Outlets {
        std::shared_ptr<ui::View> rootView, toolbarHeaderView, headerButtonsView, footerButtonContainer;
        std::shared_ptr<KPXGridView> gridView;
        std::shared_ptr<ui::Label> headerLabel;
        std::shared_ptr<ui::Button> cloudButton, shareButton, duplicateButton, deleteButton, settingsButton;
        std::shared_ptr<ui::Button> leftArrowButton, rightArrowButton;
        std::shared_ptr<ui::Button> footerNewItemButton, footerItemCameraButton;
    };
    // The interface file "KPXOrganizerView": builds the parts for the device and orientation at hand.
    static Outlets buildInterface(const cg::Rect& bounds);

protected:
    // Builds the view: parts, grid set-up, metrics, observers. Called once the view is shared.
    void initView();

private:
    void bindOutlets(const Outlets& outlets);
    void registerActions();
    void initBackButtonAndFolderName();
    void selectionCountChanged();
    std::shared_ptr<KPXConfirmationPanel> currentSelectionPanel() const;
    KPXOrganizerItemSet selectedItems() const;
    void enterOrLeaveSelectionMode(std::int32_t mode);
    void showSelectionPanel(std::int32_t mode);
    void hideSelectionPanel(std::int32_t mode);
    void endSelectionMode(std::int32_t mode);
    void showActivityBlocker();
    static std::shared_ptr<ui::Button> modeButtonOf(const KPXOrganizerView& view, std::int32_t mode);
    void setCloudButtonImages(const std::string& normal, const std::string& selected, const std::string& highlighted,
                              const std::string& disabled);
    void animateGridHeightForKeyboard(const ns::Notification& notification, cg::Float height);

    std::weak_ptr<KPXOrganizerViewController> organizerController_;

    std::weak_ptr<ui::View> rootView_, toolbarHeaderView_, headerButtonsView_, footerButtonContainer_;
    std::weak_ptr<KPXGridView> gridView_;
    std::weak_ptr<ui::Label> headerLabel_;
    std::weak_ptr<ui::Button> cloudButton_, shareButton_, duplicateButton_, deleteButton_, settingsButton_;
    std::weak_ptr<ui::Button> leftArrowButton_, rightArrowButton_;
    std::weak_ptr<ui::Button> footerNewItemButton_, footerItemCameraButton_;

    std::shared_ptr<ui::Button> backButton_;
    std::shared_ptr<ui::Label> folderNameLabel_;
    std::shared_ptr<ui::Label> emptyFolderLabel_;
    std::shared_ptr<KPXSettingsMenuView> settingsMenuView_;
    std::shared_ptr<KPXCloudDropDownMenu> cloudPanelView_;
    std::shared_ptr<KPXShareMenuView> sharePanelView_;
    std::vector<std::string> optionsList_;
    std::shared_ptr<ui::AlertView> usageTrackingAlert_;

    std::int32_t organizerMode_ = kModeBrowsing;
    std::int32_t currentShareType_ = 0;
    std::int32_t currentShareFormat_ = 0;
    bool isMultipleOptionsAvailableForSharing_ = false;
    std::weak_ptr<KPXOrganizerViewTile> currentTileBeingEdited_;
    bool deferUpdate_ = false;
    cg::Size lastViewSize_{0, 0};
    bool updatePending_ = false;
    bool deferUpdateAfterRotate_ = false;
    bool isHeaderScrolled_ = false;
    bool isShowingUsageTrackingAlert_ = false;

    std::vector<ns::ObserverToken> keyboardObservers_;
    std::vector<ns::ObserverToken> cloudObservers_;
};
