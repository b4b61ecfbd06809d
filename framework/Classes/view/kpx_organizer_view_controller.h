#pragma once
// The framework's document organizer screen. It makes the organizer view and is its controller: the view
// asks it for items and hands it the user's actions, which it forwards to its data mediator (none here;
// the application's screen supplies one). Without a mediator it answers neutrally and finishes every item
// action at once. It also slides the launch image away, and only then lets the first-launch prompts come.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/uikit/kpx_autorotate_view_controller.h"
#include "framework/Classes/view/kpx_organizer_data_mediator.h"
#include "framework/Classes/view/kpx_organizer_view.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/view_controller.h"

class KPXOrganizerViewController : public ui::ViewController, public KPXAutorotateViewController {
public:
    static std::shared_ptr<KPXOrganizerViewController> make();
    KPXOrganizerViewController();
    ~KPXOrganizerViewController() override;

    const std::shared_ptr<KPXOrganizerView>& organizerView() const { return organizerView_; }
    // The hook subclasses answer with their mediator. A subclass tells its mediator
    // organizerViewControllerDeallocating in its own destructor (the hook no longer answers in this one).
    virtual std::shared_ptr<KPXOrganizerDataMediator> organizerDataMediator() const { return nullptr; }

    bool showShareButton() const { return showShareButton_; }
    void setShowShareButton(bool show);
    bool showNewItemButton() const { return showNewItemButton_; }
    void setShowNewItemButton(bool show);
    bool showNewItemFromFilePickerButton() const { return showNewItemFromFilePickerButton_; }
    void setShowNewItemFromFilePickerButton(bool show);
    // Where the import menu's arrow points: under the footer's import button, or nothing when it is not shown.
    cg::Rect newItemFromImportAnchor() const;
    cg::Float headerBarHeight() const;
    bool isInModalState() const;
    bool isVisible() const { return visible_; }
    bool optInSet() const { return optInSet_; }
    bool displaySplashScreenAnimation() const { return displaySplashScreenAnimation_; }
    const std::shared_ptr<ui::ImageView>& splashScreen() const { return splashScreen_; }

    // --- The view's questions, answered by the mediator --------------------------------------------
    std::int32_t getNumberOfItems();
    std::shared_ptr<KPXOrganizerViewTile> getTileViewForItem(std::int32_t index);
    std::optional<std::string> folderName() const;
    bool allowSelection(KPXOrganizerViewTile& tile);
    bool allowRenaming(KPXOrganizerViewTile& tile);
    bool showEmptyFolderMessage();
    bool isMultipleOptionsAvailableForSharing(std::int32_t shareType);
    std::vector<std::string> getOptionsListForSharing(std::int32_t shareType);

    // --- The view's actions, passed to the mediator ------------------------------------------------
    void editItemAction(const ns::Variant& identifier);
    void popFolderAction();
    void newItemAction();
    void newItemFromImportAction();
    void deleteItemsAction(const KPXOrganizerItemSet& items);
    void duplicateItemsAction(const KPXOrganizerItemSet& items);
    void saveItemsAction(const KPXOrganizerItemSet& items);
    void shareItemsViaEmailActionFormatType(const KPXOrganizerItemSet& items, std::int32_t format);
    void shareItemsViaOthersActionFormatType(const KPXOrganizerItemSet& items, std::int32_t format);

    // --- Calls to the view -------------------------------------------------------------------------
    void deleteItemsFinished();
    void duplicateItemsFinished();
    void saveItemsFinished();
    void shareItemsFinished();
    void notifyHeaderDidChange();
    // The mediator prunes the grid's selection first.
    void notifyItemsDidChange();
    KPXGridViewTilePtr dequeueReusableTileWithIdentifier(const std::string& identifier);
    void animateFolderTransitionForKey(const ca::AnimationPtr& animation, const std::string& key);
    void showSettingsAnimated(bool show, bool animated);
    virtual void showSettingsPanelAnimated(bool show, bool animated);

    // --- Hooks of the application's screen ------------------------------------------------------------
    virtual bool shouldAutoShowTrackingOptIn() { return !optInSet_; }
    virtual void setUsageTrackingOptIn(bool optIn) { optInSet_ = true; }
    virtual bool shouldAutoShowSettings() { return false; }
    virtual ui::ViewPtr getCustomSettingsView(float width) { return nullptr; }
    virtual void showMyAccountSettingsAction();
    virtual void showPreferencesSettingsAction() {}
    virtual std::int32_t thumbnailContentMode() { return 0; }
    virtual bool scaleSmallThumbs() { return true; }
    // The application became active (and the launch animation ended): the first-launch prompts.
    virtual void handleDidBecomeActive();

    // --- View life and rotation ----------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidUnload();
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskAll; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }
    bool viewSupportsInterfaceOrientation(int) override { return true; }
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

    // The launch image for a frame: the pad's portrait or landscape picture, else the phone's tall or short one.
    static std::string launchImageNameForFrame(const cg::Rect& frame);
    void animateSplashScreen();

    static constexpr double kSplashDelay = 0.25;
    static constexpr double kSplashDuration = 0.5;

private:
    void updateFooterButtons();
    static ui::ImagePtr launchImageForFrame(const cg::Rect& frame);

    std::shared_ptr<KPXOrganizerView> organizerView_;
    bool showShareButton_ = false;
    bool showNewItemButton_ = false;
    bool showNewItemFromFilePickerButton_ = false;
    bool visible_ = false;
    bool optInSet_ = false;
    bool displaySplashScreenAnimation_ = false;
    std::shared_ptr<ui::ImageView> splashScreen_;
};
