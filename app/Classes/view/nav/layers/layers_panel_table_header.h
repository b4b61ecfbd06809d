#pragma once
// The header at the top of the layers panel: add, duplicate, delete (delete mode on and off), merge (merge
// the active layer with the one below, or cancel a merge awaiting confirmation) and layer operations (opens
// the layer operations menu). It enables the buttons from the open page; in delete or merge mode only that
// mode's button stays enabled, in front.

#include <memory>

#include "platform/uikit/button.h"

class LayerOperationsMenuViewController;
class LayersPanel;

class LayersPanelTableHeader : public ui::View {
public:
    static constexpr double kFadeDuration = 0.3;

    explicit LayersPanelTableHeader(const cg::Rect& frame);
    ~LayersPanelTableHeader() override;

    struct Outlets {
        std::weak_ptr<LayersPanel> layersPanel;
        ui::ButtonPtr addLayerButton;
        ui::ButtonPtr duplicateLayerButton;
        ui::ButtonPtr deleteLayerButton;
        ui::ButtonPtr mergeLayerButton;
        ui::ButtonPtr layerOpsButton;
    };
    void setOutlets(Outlets outlets);
    const Outlets& outlets() const { return o_; }
    std::shared_ptr<LayersPanel> layersPanel() const { return o_.layersPanel.lock(); }
    void awakeFromNib();

    void updateFromModel() { updateHeaderState(false); }
    // The panel enters or leaves delete or merge mode.
    void willTransitionModeAnimated(bool mode, bool animated) { updateHeaderState(animated); }
    void updateHeaderState(bool animated);

    // Button actions.
    void touchUpInAddButton();
    void touchUpInDuplicateButton();
    void touchUpInDeleteButton();
    void touchUpInMergeButton();
    void touchUpInFlipButton();

    // Where the layer operations menu points from, in the panel's coordinates.
    cg::Rect layerOperationsMenuRect() const;
    void computeOriginAndShowLayerPopup(bool animated);
    void willAnimateRotation();
    void didAnimateRotation();
    bool showPopupAfterRotation() const { return showPopupAfterRotation_; }
    const std::shared_ptr<LayerOperationsMenuViewController>& layerOperationsMenu() const { return layerOperationsMenu_; }

private:
    // --- The layer operations menu (layers_panel_header_menu.cpp) ------------------------------------
    // Everything the header asks of the menu goes through these four.
    void makeLayerOperationsMenu();
    bool layerOperationsMenuIsShowing() const;
    void showLayerOperationsMenu(const cg::Rect& rect, bool animated);
    void dismissLayerOperationsMenu(bool animated);

    Outlets o_;
    bool showPopupAfterRotation_ = false;
    std::shared_ptr<LayerOperationsMenuViewController> layerOperationsMenu_;
};
