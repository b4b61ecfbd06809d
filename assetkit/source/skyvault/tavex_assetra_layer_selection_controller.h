#pragma once
// The layer chooser the cloud browser slides in over itself when a layered asset is to be downloaded as a
// rendition: the asset's layers as rows with tick boxes, the layers visible in the document ticked at first,
// and a preview pane (folding away in portrait, beside the rows in landscape). Add stores the chosen
// layers in the asset's download information and moves on to the next layered asset, last first; when
// none is left, or on Cancel, the browser is told. Made once per browser and reused.
#include <memory>
#include <string>
#include <vector>
#include "assetkit/source/network/cloud_data_connection.h"
#include "assetkit/source/skyvault/tavex_assetra_layer_selection_item_identifier.h"
#include "assetkit/source/skyvault/tavex_assetra_rendition_selector.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_item_identifier.h"
#include "assetkit/source/views/tavex_assetra_async_grid_view.h"
#include "assetkit/source/views/tavex_assetra_content_view.h"
#include "platform/uikit/button.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/small_controls.h"
#include "platform/uikit/view_controller.h"

class TavexAssetraLayerSelectionController : public ui::ViewController,
                                             public TavexAssetraContentViewDelegate,
                                             public TavexAssetraMuiGridViewDelegate,
                                             public TavexAssetraMuiAsyncDataView,
                                             public TavexAssetraRenditionSelectorSupport {
public:
    static constexpr const char* kPadInterface = "layer_selection_controller_ipad";
    static constexpr const char* kPhoneInterface = "layer_selection_controller_iphone";

    static std::shared_ptr<TavexAssetraLayerSelectionController> init();
    TavexAssetraLayerSelectionController() = default;

    static double thumbnailSize();
    static std::optional<std::string> getMimeTypeFromDownloadType(int type);
    // The size of the button's title in its title label's font; zero without a title.
    static cg::Size getButtonLabelSize(const ui::Button& button);

    void setRequestedAssets(std::vector<TavexAssetraSVBItemIdentifierPtr> assets);
    const std::vector<TavexAssetraSVBItemIdentifierPtr>& requestedAssets() const { return requestedAssets_; }
    void setDelegate(std::weak_ptr<TavexAssetraRenditionSelectorDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TavexAssetraRenditionSelectorDelegate> delegate() const { return delegate_.lock(); }
    // The browser's connection, which outlives every use of the chooser; none between uses.
    void setConnection(assetra::mui::cloud::CloudDataConnection* connection) { connection_ = connection; }
    assetra::mui::cloud::CloudDataConnection* connection() const { return connection_; }
    const std::vector<TavexAssetraLayerSelectionItemIdentifierPtr>& itemList() const { return itemList_; }
    const TavexAssetraSVBItemIdentifierPtr& currentAsset() const { return currentAsset_; }
    unsigned long previewTaskID() const { return previewTaskID_; }
    bool previewPaneHidden() const { return previewPaneHidden_; }

    void updateCurrentAsset();
    void updateHeaderLabel();
    void queryForNewComp();
    void updatePreview(ui::ImagePtr image);
    void setGridMetrics();

    void Show() override;
    void Dismiss() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewIsLayingOut() override;
    void didReceiveMemoryWarning();
    bool prefersStatusBarHidden() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
    bool shouldAutorotate() const { return true; }

    // Grid.
    int getNumberOfTiles(TavexAssetraMuiGridView& grid) override;
    TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) override;
    TavexAssetraMuiGridViewTilePtr dequeueReusableTileWithIdentifier(const std::string& identifier);
    bool isTileSelectable(TavexAssetraMuiGridViewTile&) override { return true; }
    void handleNonSelectableTileTap(TavexAssetraMuiGridViewTile&) override {}
    void tapHoldReleaseOnTileAction() override {}
    void singleTapOnTileAction(int selectedBefore) override;
    void selectionClearedAction() override;
    bool shouldProcessTapGestureLocation(TavexAssetraMuiGridViewTile& tile, cg::Point location) override;

    // Requests: no layer request exists, so none is made.
    std::uint32_t CreateRequestIfNeededWithPriority(int, int) override { return 0; }
    void CancelRequest(std::uint32_t token) override;
    void ChangePriorityPriority(std::uint32_t token, int priority) override;
    void handleGetLayerThumbnail(unsigned long taskId, int result, const std::shared_ptr<assetra::mui::cloud::Item>& item,
                                 int kind, const ui::ImagePtr& image);

    // Buttons.
    void cancelButtonClicked(const ns::ObjectPtr& sender);
    void addCompButtonClicked(const ns::ObjectPtr& sender);
    void showHidePreviewPaneClicked(const ns::ObjectPtr& sender);

    // Outlets.
    const ui::ButtonPtr& cancelButton() const { return cancelButton_; }
    const ui::ButtonPtr& addCompButton() const { return addCompButton_; }
    const ui::ButtonPtr& showHidePreviewButton() const { return showHidePreviewButton_; }
    const std::shared_ptr<TavexAssetraAsyncGridView>& gridView() const { return gridView_; }
    const ui::LabelPtr& previewPaneTitle() const { return previewPaneTitle_; }
    const ui::LabelPtr& layersPaneTitle() const { return layersPaneTitle_; }
    const ui::ImageViewPtr& preview() const { return preview_; }
    const ui::ViewPtr& previewPane() const { return previewPane_; }
    const ui::ViewPtr& selectionPane() const { return selectionPane_; }
    const ui::ViewPtr& mainView() const { return mainView_; }
    const ui::ViewPtr& footerView() const { return footerView_; }
    const ui::ViewPtr& previewTitleView() const { return previewTitleView_; }
    const ui::ViewPtr& shadowView() const { return shadowView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }

private:
    std::vector<unsigned> selectedLayerIndices() const;
    void refreshAddButton();
    // The preview and selection frames of a portrait layout of this width and height.
    cg::Rect portraitPreviewFrame(double width, double height) const;

    std::weak_ptr<TavexAssetraRenditionSelectorDelegate> delegate_;
    assetra::mui::cloud::CloudDataConnection* connection_ = nullptr;
    std::vector<TavexAssetraSVBItemIdentifierPtr> requestedAssets_;
    std::vector<TavexAssetraLayerSelectionItemIdentifierPtr> itemList_;
    TavexAssetraSVBItemIdentifierPtr currentAsset_;
    unsigned long previewTaskID_ = 0;
    bool previewPaneHidden_ = false;

    ui::ButtonPtr cancelButton_, addCompButton_, showHidePreviewButton_;
    std::shared_ptr<TavexAssetraAsyncGridView> gridView_;
    ui::LabelPtr previewPaneTitle_, layersPaneTitle_;
    ui::ImageViewPtr preview_;
    ui::ViewPtr previewPane_, selectionPane_, mainView_, footerView_, previewTitleView_, shadowView_;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator_;
};
