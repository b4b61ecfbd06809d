/*
 * Declares the photo-library screen, which is at once a browser controller, the camera roll
 * interface given to callers and the grid's source of thumbnails, together with its tile class.
 * The loading steps are driven by library callbacks: a query number tells current reports from
 * stale ones, and a null group or asset means the end of a list. What the grid shows depends on
 * currentGroup_, which is either the root or an album opened from it.
 */
#pragma once
// The photo-library source: the library's albums as folder tiles sorted by name, an album's photos as
// thumbnail tiles, Add to deliver the chosen photos in the order they were chosen. A library of a single
// album opens on its photos. Refused access shows how to allow it and reloads when the application becomes
// active again.

#include <cstdint>
#include <memory>
#include <string>

#include "assetkit/source/api_impl/tavex_assetra_camera_roll.h"
#include "assetkit/source/core/asset_request_handler.h"
#include "assetkit/source/views/camera_roll_thumbnails.h"
#include "assetkit/source/views/tavex_assetra_browser_controller.h"
#include "assetkit/source/views/tavex_assetra_browser_tile.h"
#include "assetkit/source/views/tavex_assetra_camera_roll_item_identifier.h"
#include "platform/foundation/notification_center.h"
#include "platform/uikit/assets_library.h"
#include "platform/uikit/label.h"

// Adds no state of its own. The separate type lets the controller recognise its own tiles by a
// cast.
class TavexAssetraCameraRollTile : public TavexAssetraBrowserTile {
public:
    static constexpr const char* kReuseIdentifier = "CameraRollItemTileView";
    static const std::string& ReuseIdentifier();
    // Takes no size because the side comes from the controller's thumbnailSize, and the tile has
    // no info badge.
    static std::shared_ptr<TavexAssetraCameraRollTile> init();
};

// The grid's geometry for a pad or a phone, upright or on its side.
TavexAssetraMuiGridViewMetrics CameraRollGridMetrics(bool pad, bool portrait);

class TavexAssetraCameraRollController : public TavexAssetraBrowserController,
                                         public TavexAssetraCameraRoll,
                                         public TavexAssetraMuiAsyncDataView {
public:
    // The groups listed: saved photos, albums and the photo stream.
    static constexpr unsigned kGroupTypes = 50;
    // Counted in listed assets. A smaller value shows new photos sooner but reloads the grid more
    // often while a large album comes in.
    static constexpr int kReloadEvery = 10;
    // The whole string, key path and English text together, is what TranslateZString receives.
    static constexpr const char* kTitle = "$$$/AssetraMui/CameraRoll/Title=Import from the Photo Library";
    static constexpr const char* kLocationServiceError =
        "$$$/AssetraMui/CameraRoll/LocationServiceError=Location Services must be turned on to use this feature.";
    // Used from iOS 6 on; the shorter key below serves earlier systems.
    static constexpr const char* kLocationServiceInstruction6 =
        "$$$/AssetraMui/CameraRoll/LocationServiceInstruction/ios6=To turn Location Services on go to Settings > "
        "Privacy > Photos";
    static constexpr const char* kLocationServiceInstruction =
        "$$$/AssetraMui/CameraRoll/LocationServiceInstruction=To turn Location Services on go to Settings > "
        "Location Services.";

    // Objects of this class must be owned by a shared_ptr, as made here, because the callbacks and
    // view_controller depend on shared_from_this.
    static std::shared_ptr<TavexAssetraCameraRollController> init();
    TavexAssetraCameraRollController();
    ~TavexAssetraCameraRollController() override;

    // The side of a tile's picture.
    static int thumbnailSize();

    // TavexAssetraCameraRoll
    std::shared_ptr<TavexAssetraDataSourceControllerDelegate> delegate() const override { return delegate_.lock(); }
    // Held weakly, so the screen does not keep its delegate alive. Once the delegate has gone, Add
    // and Cancel still call the completion handler but nobody is asked to dismiss the screen.
    void setDelegate(std::weak_ptr<TavexAssetraDataSourceControllerDelegate> d) override { delegate_ = std::move(d); }
    TavexAssetraCameraRollOptionsPtr options() const override { return options_; }
    // Set these before the screen appears: multiple selection is read at that moment and the type
    // filter as each asset arrives. The completion handler is read only when Add or Cancel is
    // pressed.
    void setOptions(TavexAssetraCameraRollOptionsPtr o) override { options_ = std::move(o); }
    // The result shares ownership with the controller, so holding it keeps the whole screen alive.
    ui::ViewControllerPtr view_controller() override { return std::static_pointer_cast<ui::ViewController>(shared_from_this()); }

    // Screen life.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload();
    void didReceiveMemoryWarning();
    void viewIsLayingOut() override { setGridMetrics(); }

    // Actions.
    void header_back_button_clicked(const ns::ObjectPtr& sender) override;
    void footer_add_button_clicked(const ns::ObjectPtr& sender) override;
    void footer_cancel_button_clicked(const ns::ObjectPtr& sender) override;
    bool isTileSelectable(TavexAssetraMuiGridViewTile& tile) override;
    void handleNonSelectableTileTap(TavexAssetraMuiGridViewTile& tile) override;

    // Grid data source.
    int getNumberOfTiles(TavexAssetraMuiGridView& grid) override;
    // The cell is an index into the children of currentGroup_; one past the end gives null.
    TavexAssetraMuiGridViewTilePtr getTileViewTileForCell(TavexAssetraMuiGridView& grid, int cell) override;
    TavexAssetraMuiGridViewTilePtr dequeueReusableTileWithIdentifier(const std::string& identifier);

    // Scaled copies for the tiles the grid shows.
    std::uint32_t CreateRequestIfNeededWithPriority(int index, int priority) override;
    // The token is one that CreateRequestIfNeededWithPriority returned.
    void ChangePriorityPriority(std::uint32_t token, int priority) override;
    void CancelRequest(std::uint32_t token) override;

    // Loading steps.
    void LoadAssetLibrary();
    void LoadAssetLibraryHandlerQueryStop(const ui::ALAssetsGroupPtr& group, int query, bool* stop);
    // Errors of a stale query are ignored, so an old refusal cannot cover a newer load.
    void LoadAssetLibraryErrorHandlerQuery(const ns::ErrorPtr& error, int query);
    void LoadGroup(const TavexAssetraCameraRollItemIdentifierPtr& node);
    // The index goes unused: assets are kept in the order they are reported, and filtered ones
    // would leave gaps in the numbering anyway.
    void LoadGroupHandlerAssetIndexQueryStop(const TavexAssetraCameraRollItemIdentifierPtr& node,
                                             const ui::ALAssetPtr& asset, long index, int query, bool* stop);
    void ShowRootLevel();
    void ApplicationDidBecomeActive(const ns::Notification& notification);
    // Sets the texts each time it shows the labels; hiding leaves them as they are.
    void ToggleLocationServicesError(bool show);
    void setGridMetrics();

    // State.
    const TavexAssetraCameraRollItemIdentifierPtr& rootItem() const { return rootItem_; }
    const TavexAssetraCameraRollItemIdentifierPtr& currentGroup() const { return currentGroup_; }
    int currentQueryNumber() const { return currentQueryNumber_; }
    const std::shared_ptr<ui::ALAssetsLibrary>& library() const { return library_; }
    const ui::LabelPtr& locationServiceError() const { return locationServiceError_; }
    const ui::LabelPtr& locationServiceInstruction() const { return locationServiceInstruction_; }
    // The two setters exist for the screen builder, a free function that cannot reach the private
    // fields. Until it has run, both labels are null.
    void setLocationServiceError(ui::LabelPtr label) { locationServiceError_ = std::move(label); }
    void setLocationServiceInstruction(ui::LabelPtr label) { locationServiceInstruction_ = std::move(label); }
    const CameraRollThumbnails& thumbnails() const { return thumbnails_; }

private:
    // Not to be called from the constructor or destructor, where no shared_ptr owns the object and
    // shared_from_this throws.
    std::shared_ptr<TavexAssetraCameraRollController> Self() {
        return std::static_pointer_cast<TavexAssetraCameraRollController>(shared_from_this());
    }
    TavexAssetraCameraRollItemIdentifierPtr ChildAt(int index) const;
    // A new group is on show: requests for the last one's tiles mean nothing any more.
    void ForgetThumbnailRequests();
    // A token of 0 means the picture came from the cache. A null image means there is none, and
    // the node is left as it was.
    void ThumbnailArrived(const TavexAssetraCameraRollItemIdentifierPtr& node, std::uint32_t token,
                          const ui::ImagePtr& image);

    // Null until the first appearance. It is replaced by a new node on every load, or by the album
    // itself when there is only one.
    TavexAssetraCameraRollItemIdentifierPtr rootItem_;
    TavexAssetraCameraRollItemIdentifierPtr currentGroup_;
    // Raised by each library load and each disappearance. A callback counts only while the number
    // it carries equals this one.
    int currentQueryNumber_ = 1;
    TavexAssetraCameraRollOptionsPtr options_;
    // Made on demand and released when the screen disappears. The assets on the nodes depend on
    // it, so it must outlive their use.
    std::shared_ptr<ui::ALAssetsLibrary> library_;
    // Lock it through delegate() and test the result before each use.
    std::weak_ptr<TavexAssetraDataSourceControllerDelegate> delegate_;
    ui::LabelPtr locationServiceError_;
    ui::LabelPtr locationServiceInstruction_;
    // Set only while a refusal is waiting for the application to become active again, and removed
    // when that happens or the screen disappears.
    ns::ObserverToken becomeActiveObserver_;
    ns::ObserverToken memoryWarningObserver_;
    CameraRollThumbnails thumbnails_;
};
