/*
 * Shows the stylus settings as a table of two or three rows whose views are built once and kept as
 * members. The stylus manager owns the state: the switches write to it, and observers carry its
 * changes back to the menu. Changes that can add or remove the status row go through
 * updateDropDownView, while those that affect only its content go to positionUI. createContentView
 * has to build the rows before it connects the table and the observers, because both reach into
 * the row views.
 */
#include "framework/Classes/uikit/stylus/kpx_stylus_drop_down_menu.h"

#include <cmath>

#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/bluetooth/central_manager.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/uikit/table_view_cell.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {

constexpr const char* kPressureRowID = "PressureSensitiveStylusRow";
constexpr const char* kStatusRowID = "StatusRow";
constexpr const char* kPalmRejectionRowID = "PalmRejectionRow";
constexpr float kDimmedAlpha = 0.5f;

std::shared_ptr<STYStylusManager> manager() { return STYStylusManager::instance(); }

std::shared_ptr<ui::Label> makeCaption(const cg::Rect& frame, const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(KPXViewConstants::uiBoldFontWithSize(13));
    label->setTextColor(kpx::UIColorWithHex(0x303030, 1));
    label->setText(text);
    return label;
}

ui::ViewPtr makeLine(const cg::Rect& frame) {
    auto line = ui::View::make(frame);
    line->setBackgroundColor(KPXViewConstants::panelBorderColor());
    return line;
}

}  // namespace

// Construction and init() are separate steps because building the content uses shared_from_this(),
// which works only once a shared pointer owns the menu.
std::shared_ptr<KPXStylusDropDownMenu> KPXStylusDropDownMenu::make() {
    auto menu = std::make_shared<KPXStylusDropDownMenu>();
    menu->init();
    return menu;
}

KPXStylusDropDownMenu::~KPXStylusDropDownMenu() { removeObservers(); }

// Only the row's height is used, to centre the switch vertically: a row of 50 and a switch of 31
// give y = round(9.5) = 10.
std::shared_ptr<ui::Switch> KPXStylusDropDownMenu::createAndPositionSwitch(const cg::Rect& frame) {
    auto control = std::make_shared<ui::Switch>();
    const cg::Size size = control->sizeThatFits({});
    control->setFrame({223, std::round((frame.height() - size.height) * 0.5f), size.width, size.height});
    return control;
}

void KPXStylusDropDownMenu::buildRows() {
    const auto strings = kpx::HostStrings();
    const auto stylus = manager();
    // The menu owns the switches and they own their actions, so a strong pointer in an action
    // would form a cycle and keep the menu alive.
    const std::weak_ptr<KPXStylusDropDownMenu> weak = std::static_pointer_cast<KPXStylusDropDownMenu>(shared_from_this());

    pressureSensitiveStylusView_ = ui::View::make({0, 0, 320, kRowHeight});
    pressureSensitiveStylusView_->setBackgroundColor(cg::Color::gray(1));
    pressureSensitiveStylusView_->setAlpha(1);
    // Without host strings the captions stay empty, but the rows are still built.
    stylusLabel_ = makeCaption({20, 20, 200, 14}, strings ? strings->stylusDropDownLabelString() : "");
    stylusLabel_->setBackgroundColor(cg::Color::gray(1));
    pressureSensitiveStylusView_->addSubview(stylusLabel_);
    stylusSwitch_ = createAndPositionSwitch(pressureSensitiveStylusView_->frame());
    stylusSwitch_->setOn(stylus->shouldConnectToFirstAvailableStylus());
    stylusSwitch_->addAction(
        [weak](ui::Control&) {
            if (auto menu = weak.lock()) menu->onOffStylusAction();
        },
        ui::ControlEventValueChanged);
    pressureSensitiveStylusView_->addSubview(stylusSwitch_);

    // Built even if its row is hidden at first, because setConnectionStatus writes to this view
    // without checking whether the row shows.
    statusView_ = std::make_shared<KPXStylusDropDownStatusView>(cg::Rect{0, 0, 320, kRowHeight});
    statusView_->setBackgroundColor(cg::Color::gray(1));
    statusView_->setAlpha(1);
    statusView_->addSubview(makeLine({20, 0, 280, 1}));
    statusView_->init();

    palmRejectionView_ = ui::View::make({0, 0, 320, kRowHeight});
    palmRejectionView_->setBackgroundColor(cg::Color::gray(1));
    palmRejectionView_->addSubview(makeLine({0, 0, 320, 1}));
    auto palmLabel = makeCaption({20, 20, 200, 14}, strings ? strings->stylusDropDownPalmRejectionLabel() : "");
    palmLabel->setBackgroundColor(std::nullopt);
    palmRejectionView_->addSubview(palmLabel);
    palmRejectionSwitch_ = createAndPositionSwitch(palmRejectionView_->frame());
    palmRejectionSwitch_->setOn(stylus->isPalmRejectionOn());
    palmRejectionSwitch_->addAction(
        [weak](ui::Control&) {
            if (auto menu = weak.lock()) menu->onOffPalmRejectionAction();
        },
        ui::ControlEventValueChanged);
    palmRejectionView_->addSubview(palmRejectionSwitch_);
}

ui::ViewPtr KPXStylusDropDownMenu::createContentView() {
    contentView_ = std::make_shared<ui::TableView>(cg::Rect{0, 0, 320, 400}, ui::TableViewStyle::Plain);
    contentView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Rows cannot be selected; the user acts through the switches in them.
    contentView_->setAllowsSelection(false);
    contentView_->setAllowsSelectionDuringEditing(true);
    contentView_->setEditing(false);
    contentView_->setAlwaysBounceVertical(false);
    contentView_->setContentSize({320, 400});
    contentView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight |
                                      ui::ViewAutoresizingFlexibleRightMargin |
                                      ui::ViewAutoresizingFlexibleBottomMargin);
    contentView_->setAutoresizesSubviews(true);
    contentView_->setShowsVerticalScrollIndicator(true);
    contentView_->setScrollEnabled(false);
    contentView_->setClipsToBounds(true);
    contentView_->setBounces(true);
    contentView_->setUserInteractionEnabled(true);
    contentView_->setBackgroundColor(cg::Color::gray(1));
    contentView_->setAccessibilityLabel("StylusScrollView");
    buildRows();

    const auto self = std::static_pointer_cast<KPXStylusDropDownMenu>(shared_from_this());
    contentView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    contentView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));

    // Starts disabled. positionUI below enables the row if Bluetooth is on and the stylus switch
    // is on.
    enablePalmRejectionRow(false);
    // The first row count is set directly, since showStatusRow is for changing a table already
    // filled. It must be known before positionUI computes the height. With Bluetooth off the row
    // shows even if the switch is off, as it carries the warning.
    isShowingStatusViewRow_ =
        stylusSwitch_->isOn() || manager()->bluetoothState() == cb::CentralManagerStatePoweredOff;
    addObservers();
    positionUI();
    // The menu stays open while the user works with the stylus; touches outside it reach the drawing.
    setAutoDismiss(false);
    return contentView_;
}

void KPXStylusDropDownMenu::addObservers() {
    // A second call must not register the reactions twice.
    if (observing()) return;
    using Reaction = void (*)(KPXStylusDropDownMenu&);
    // The lambdas capture nothing, so they convert to plain function pointers and receive the menu
    // as an argument. The switch setting and the Bluetooth state decide whether the status row
    // exists, so those two take the longer path through updateDropDownView.
    const std::pair<const char*, Reaction> observations[] = {
        {"instance.isPalmRejectionOn",
         [](KPXStylusDropDownMenu& m) { m.palmRejectionSwitch_->setOn(manager()->isPalmRejectionOn()); }},
        {"instance.shouldConnectToFirstAvailableStylus", [](KPXStylusDropDownMenu& m) { m.updateDropDownView(); }},
        {"instance.pressureStylusState", [](KPXStylusDropDownMenu& m) { m.positionUI(); }},
        {"instance.isScanningForAvailableStyli", [](KPXStylusDropDownMenu& m) { m.positionUI(); }},
        {"instance.bluetoothState", [](KPXStylusDropDownMenu& m) { m.updateDropDownView(); }},
        {"instance.activeStylus.batteryLevel", [](KPXStylusDropDownMenu& m) { m.statusView_->updateBatteryLevel(); }},
    };
    const std::weak_ptr<KPXStylusDropDownMenu> weak = std::static_pointer_cast<KPXStylusDropDownMenu>(shared_from_this());
    for (const auto& [keyPath, reaction] : observations) {
        // The reaction is copied by an init capture because C++17 lambdas cannot capture a
        // structured binding directly. The weak pointer makes a late notification harmless once
        // the menu is gone.
        observations_.push_back(ns::observeKeyPath(STYStylusManager::classObject(), keyPath, 0,
                                                   [weak, reaction = reaction](const ns::KeyValueChange&) {
                                                       if (auto menu = weak.lock()) reaction(*menu);
                                                   }));
    }
}

void KPXStylusDropDownMenu::removeObservers() { observations_.clear(); }

void KPXStylusDropDownMenu::updateDropDownView() {
    // The switch is brought in line first: the row condition below reads it, and so does
    // enablePalmRejectionRow, reached through positionUI.
    stylusSwitch_->setOn(manager()->shouldConnectToFirstAvailableStylus());
    showStatusRow(stylusSwitch_->isOn() || manager()->bluetoothState() == cb::CentralManagerStatePoweredOff);
    positionUI();
}

void KPXStylusDropDownMenu::showStatusRow(bool show) {
    // Inserting a row that is already there, or deleting one that is not, would contradict the
    // table's row count.
    if (show == isShowingStatusViewRow_) return;
    contentView_->beginUpdates();
    // The flag has to change before endUpdates(), when the table compares the data source's new
    // count with the edits: 2 rows plus one inserted must give 3.
    isShowingStatusViewRow_ = show;
    const std::vector<ui::IndexPath> rows{ui::IndexPath::forRowInSection(1, 0)};
    if (show) {
        contentView_->insertRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
    } else {
        contentView_->deleteRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
    }
    contentView_->endUpdates();
}

// Refreshes height, enabled state and status text from the manager's current values, so it can be
// called again at any time after the rows exist.
void KPXStylusDropDownMenu::positionUI() {
    const auto stylusManager = manager();
    const auto active = stylusManager->activeStylus();
    const int state = stylusManager->pressureStylusState();
    setTableHeight();
    // This undoes the disabling done by setConnectionStatus when Bluetooth was off.
    if (stylusManager->bluetoothState() == cb::CentralManagerStatePoweredOn) enableDisableDropDownComponents(true);
    const auto strings = kpx::HostStrings();
    // Without strings the height and the enabled state are already up to date; only the status
    // text is left as it was.
    if (!strings) return;
    const bool scanning = stylusManager->isScanningForAvailableStyli();
    switch (state) {
        case STYStylusStateDisconnected:
            // A running scan takes precedence over the Bluetooth warning. When disconnected with
            // neither, the status view keeps its last content.
            if (scanning) {
                setConnectionStatus(strings->stylusDropDownStatusLookingLabelString(), kStatusBusy);
            } else if (stylusManager->bluetoothState() == cb::CentralManagerStatePoweredOff) {
                setConnectionStatus(strings->stylusDropDownBluetoothString(), kStatusBluetoothOff);
            }
            break;
        case STYStylusStatePairing:
            setConnectionStatus(strings->stylusDropDownStatusPairingLabelString(), kStatusBusy);
            break;
        case STYStylusStateConnecting:
            setConnectionStatus(strings->stylusDropDownStatusConnectingLabelString(), kStatusBusy);
            break;
        case STYStylusStateConnectedActive:
            // The active stylus can be null even in this state, and the name is then empty.
            setConnectionStatus(active ? active->name() : std::string(), kStatusReady);
            break;
        default: break;
    }
}

void KPXStylusDropDownMenu::setTableHeight() {
    // The status row counts only while it is shown, so the flag must be current before this runs.
    // Rows of 50 give 101 without it and 151 with it.
    float height = pressureSensitiveStylusView_->frame().height() + palmRejectionView_->frame().height() + 1;
    if (isShowingStatusViewRow_) height += statusView_->frame().height();
    const auto& f = contentView_->frame();
    contentView_->setFrame({f.minX(), f.minY(), f.width(), height});
    updateBackgroundViewSize();
}

void KPXStylusDropDownMenu::setConnectionStatus(const std::string& text, int kind) {
    // The scanning, ready and warning displays are switched on separately, so the previous one is
    // cleared before the next appears.
    statusView_->resetStylusStatusView();
    switch (kind) {
        case kStatusBluetoothOff:
            // With Bluetooth off neither switch can be used until positionUI finds it on again.
            enableDisableDropDownComponents(false);
            statusView_->showHideBluetoothWarningView(true, text);
            break;
        case kStatusBusy: statusView_->showHideStylusScanningView(true, text); break;
        case kStatusReady: statusView_->showHideStylusReadyView(true, text); break;
        default: break;
    }
}

void KPXStylusDropDownMenu::enableDisableDropDownComponents(bool enable) {
    stylusSwitch_->setEnabled(enable);
    const float alpha = enable ? 1 : kDimmedAlpha;
    stylusLabel_->setAlpha(alpha);
    pressureSensitiveStylusView_->setAlpha(alpha);
    enablePalmRejectionRow(enable);
}

// Palm rejection needs both the caller's consent and the stylus switch on. With Bluetooth on but
// that switch off, the row stays disabled at half opacity.
void KPXStylusDropDownMenu::enablePalmRejectionRow(bool enable) {
    const bool usable = stylusSwitch_->isOn() && enable;
    palmRejectionSwitch_->setEnabled(usable);
    palmRejectionView_->setAlpha(usable ? 1 : kDimmedAlpha);
}

// Only the manager is written here; the menu itself changes when the observer of this setting
// calls updateDropDownView.
void KPXStylusDropDownMenu::onOffStylusAction() {
    manager()->setShouldConnectToFirstAvailableStylus(stylusSwitch_->isOn());
}

void KPXStylusDropDownMenu::onOffPalmRejectionAction() { manager()->setIsPalmRejectionOn(palmRejectionSwitch_->isOn()); }

void KPXStylusDropDownMenu::updateStylusMenuOrientation() {
    const auto parent = superview();
    if (!parent) return;
    const auto& f = contentView_->frame();
    // Room is what the parent offers below the menu's top edge.
    const float room = parent->bounds().height() - topRightPosition().y;
    if (f.height() > room) {
        // The content grows by the part of the table that does not fit: a height of 200 with room
        // for 168 gives 200 + 32 = 232.
        contentView_->setContentSize({f.width(), f.height() + (f.height() - room)});
        contentView_->flashScrollIndicators();
    } else {
        contentView_->setContentSize({f.width(), f.height()});
    }
}

int KPXStylusDropDownMenu::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    // Has to agree with the flag at all times, since the table checks its edits against this
    // count.
    return isShowingStatusViewRow_ ? 3 : 2;
}

ui::TableViewCellPtr KPXStylusDropDownMenu::cellFromTableView(ui::TableView& table, const std::string& identifier,
                                                              const ui::ViewPtr& row) {
    // A reused cell already contains its row view, because each identifier belongs to one row.
    // Sharing an identifier between rows would bring up the wrong view.
    if (auto reused = table.dequeueReusableCellWithIdentifier(identifier)) return reused;
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
    cell->contentView()->addSubview(row);
    return cell;
}

ui::TableViewCellPtr KPXStylusDropDownMenu::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& path) {
    if (path.row == 0) return cellFromTableView(table, kPressureRowID, pressureSensitiveStylusView_);
    // Row 1 is the status row while that is shown and palm rejection otherwise; palm rejection
    // then moves to row 2.
    if (path.row == 1 && isShowingStatusViewRow_) return cellFromTableView(table, kStatusRowID, statusView_);
    return cellFromTableView(table, kPalmRejectionRowID, palmRejectionView_);
}

std::optional<cg::Float> KPXStylusDropDownMenu::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath& path) {
    // Follows the same row mapping as tableViewCellForRowAtIndexPath; the two must change
    // together, or a row would get another row's height.
    if (path.row == 0) return pressureSensitiveStylusView_->frame().height();
    if (path.row == 1 && isShowingStatusViewRow_) return statusView_->frame().height();
    return palmRejectionView_->frame().height();
}
