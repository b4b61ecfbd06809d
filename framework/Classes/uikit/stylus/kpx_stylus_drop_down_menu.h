#pragma once
// The drop-down menu of the drawing screen's stylus button: the pressure stylus and palm rejection switches
// and, between them while the stylus is wanted or Bluetooth is off, the stylus's status. The switches set the
// stylus manager directly; the menu follows the manager by key-value observation for its whole life, shown or
// hidden, and stays open until its owner closes it.

#include <memory>
#include <string>
#include <vector>

#include "framework/Classes/uikit/kpx_any_drop_down_dialog.h"
#include "framework/Classes/uikit/stylus/kpx_stylus_drop_down_status_view.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/small_controls.h"
#include "platform/uikit/table_view.h"

class KPXStylusDropDownMenu : public KPXAnyDropDownDialog,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
public:
    // Status kinds of setConnectionStatus.
    static constexpr int kStatusBluetoothOff = 0;
    static constexpr int kStatusBusy = 2;
    static constexpr int kStatusReady = 4;
    static constexpr float kRowHeight = 54;

    // A new menu, built (`init`).
    static std::shared_ptr<KPXStylusDropDownMenu> make();
    ~KPXStylusDropDownMenu() override;

    ui::ViewPtr createContentView() override;
    // Fits the table's content to the room below the anchor.
    void updateStylusMenuOrientation();

    void addObservers();
    void removeObservers();
    void updateDropDownView();
    void showStatusRow(bool show);
    // The status row from the manager's state.
    void positionUI();
    void setTableHeight();
    void setConnectionStatus(const std::string& text, int kind);
    void enableDisableDropDownComponents(bool enable);
    void enablePalmRejectionRow(bool enable);
    // A switch of the platform's size, vertically centred at x 223 in a row of `frame`.
    static std::shared_ptr<ui::Switch> createAndPositionSwitch(const cg::Rect& frame);
    void onOffStylusAction();
    void onOffPalmRejectionAction();

    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<cg::Float> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    ui::TableViewCellPtr cellFromTableView(ui::TableView& table, const std::string& identifier, const ui::ViewPtr& row);

    bool observing() const { return !observations_.empty(); }
    bool isShowingStatusViewRow() const { return isShowingStatusViewRow_; }
    const std::shared_ptr<ui::TableView>& contentView() const { return contentView_; }
    const ui::ViewPtr& pressureSensitiveStylusView() const { return pressureSensitiveStylusView_; }
    const std::shared_ptr<ui::Label>& stylusLabel() const { return stylusLabel_; }
    const std::shared_ptr<ui::Switch>& stylusSwitch() const { return stylusSwitch_; }
    const std::shared_ptr<KPXStylusDropDownStatusView>& statusView() const { return statusView_; }
    const ui::ViewPtr& palmRejectionView() const { return palmRejectionView_; }
    const std::shared_ptr<ui::Switch>& palmRejectionSwitch() const { return palmRejectionSwitch_; }

private:
    void buildRows();

    std::vector<ns::ObserverToken> observations_;
    bool isShowingStatusViewRow_ = false;
    std::shared_ptr<ui::TableView> contentView_;
    ui::ViewPtr pressureSensitiveStylusView_;
    std::shared_ptr<ui::Label> stylusLabel_;
    std::shared_ptr<ui::Switch> stylusSwitch_;
    std::shared_ptr<KPXStylusDropDownStatusView> statusView_;
    ui::ViewPtr palmRejectionView_;
    std::shared_ptr<ui::Switch> palmRejectionSwitch_;
};
