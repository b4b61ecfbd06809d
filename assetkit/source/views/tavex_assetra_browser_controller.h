#pragma once
// The base of every browsing screen of the kit: a header, the thumbnail grid and a footer of Cancel, Add and
// the selection counter. The base keeps the footer in step with the grid's selection, dims the screen
// behind the transfer panel, slides the grid between folders, and takes the allowed orientations from the
// session. What the tiles show and what Back, Add and Cancel do is the subclass's.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "assetkit/source/views/tavex_assetra_async_grid_view.h"
#include "assetkit/source/views/tavex_assetra_browser_footer.h"
#include "assetkit/source/views/tavex_assetra_browser_header.h"
#include "assetkit/source/views/tavex_assetra_content_view.h"
#include "assetkit/source/views/tavex_assetra_progress_view_owner.h"
#include "platform/uikit/label.h"
#include "platform/uikit/view_controller.h"

class TavexAssetraBrowserController;

// A screen's interface: makes the root view (normally a content view) and fills the outlets gridView,
// headerView, footerView and uiCollectionLabel of the controller. Screens register theirs by name.
using TavexAssetraScreenInterface = std::function<void(TavexAssetraBrowserController& owner, bool pad)>;
void RegisterScreenInterface(const std::string& name, TavexAssetraScreenInterface build);

class TavexAssetraBrowserController : public ui::ViewController,
                                      public TavexAssetraContentViewDelegate,
                                      public TavexAssetraBrowserHeaderDelegate,
                                      public TavexAssetraBrowserFooterDelegate,
                                      public TavexAssetraProgressViewDelegate,
                                      public TavexAssetraMuiGridViewDelegate {
public:
    // The interface is the pad one unless the idiom is the phone's.
    TavexAssetraBrowserController(std::string padInterface, std::string phoneInterface);

    // The standard screen: a content view with the header on top, the grid and the footer at the bottom.
    static void BuildStandardScreen(TavexAssetraBrowserController& owner, bool pad);

    void setMultiselect(bool multiselect);
    bool multiselect() const { return multiselect_; }

    void showModalBackground();
    // Removes the dimming view and lets it go.
    void hideModalBackground();
    void showProgressView(bool uploadMode);
    void updateProgressInProgressView(float progress);
    void hideProgressView();
    void transionWithSlidingAnimation(bool fromLeft);
    void TavexAssetraBrowserControllerRelease();

    // Outlets.
    const std::shared_ptr<TavexAssetraAsyncGridView>& gridView() const { return gridView_; }
    const std::shared_ptr<TavexAssetraBrowserHeader>& headerView() const { return headerView_; }
    const std::shared_ptr<TavexAssetraBrowserFooter>& footerView() const { return footerView_; }
    const ui::LabelPtr& uiCollectionLabel() const { return uiCollectionLabel_; }
    void setGridView(std::shared_ptr<TavexAssetraAsyncGridView> v) { gridView_ = std::move(v); }
    void setHeaderView(std::shared_ptr<TavexAssetraBrowserHeader> v) { headerView_ = std::move(v); }
    void setFooterView(std::shared_ptr<TavexAssetraBrowserFooter> v) { footerView_ = std::move(v); }
    void setUiCollectionLabel(ui::LabelPtr v) { uiCollectionLabel_ = std::move(v); }
    const ui::ViewPtr& modalView() const { return modalView_; }
    const std::shared_ptr<TavexAssetraProgressViewOwner>& progressView() const { return progressView_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
    bool shouldAutorotate() const { return true; }

    // Overridden by the screens; the base's answers are these.
    void viewIsLayingOut() override {}
    void cancelProgressView(const ns::ObjectPtr&) override {}
    bool isTileSelectable(TavexAssetraMuiGridViewTile&) override { return true; }
    void handleNonSelectableTileTap(TavexAssetraMuiGridViewTile&) override {}
    void singleTapOnTileAction(int) override { refreshFooter(); }
    void doubleTapOnTileAction() override { refreshFooter(); }
    void tapHoldReleaseOnTileAction() override { refreshFooter(); }
    void selectionClearedAction() override;
    bool shouldProcessDoubleTapGestureLocation(TavexAssetraMuiGridViewTile&, cg::Point) override { return multiselect_; }
    void tapHoldOnEmptySpaceAction() override {}

protected:
    // Counts the grid's selection into the footer: Add enabled exactly with something selected.
    void refreshFooter();

private:
    std::string padInterface_;
    std::string phoneInterface_;
    bool multiselect_ = false;
    ui::LabelPtr uiCollectionLabel_;
    std::shared_ptr<TavexAssetraAsyncGridView> gridView_;
    std::shared_ptr<TavexAssetraBrowserHeader> headerView_;
    std::shared_ptr<TavexAssetraBrowserFooter> footerView_;
    ui::ViewPtr modalView_;
    std::shared_ptr<TavexAssetraProgressViewOwner> progressView_;
};
