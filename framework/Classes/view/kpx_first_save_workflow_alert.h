#pragma once
// The invitation to turn on cloud synchronisation after the first save: a full-screen overlay in a window of
// its own at the status-bar level, with a message, a picture and two buttons, "Start Syncing" and "Not Now".
// Either button ends the first-save workflow and hides the alert. At most one exists; it is driven through
// the class functions. On a pad layout it turns with the status bar by a transform; on a phone it stays
// as built, full-screen.

#include <memory>

#include "platform/foundation/object.h"
#include "platform/foundation/variant.h"
#include "platform/graphics/geometry.h"
#include "platform/uikit/view_controller.h"
#include "platform/uikit/window.h"

class KPXFirstSaveWorkflowAlert : public ui::ViewController {
public:
    // Sizes of the bordered panel and its content on a pad.
    static constexpr cg::Size kPadPanelSize{330, 490};
    static constexpr cg::Size kPadContentSize{320, 480};
    static constexpr cg::Float kPadContentInset = 5;
    static constexpr float kFontSize = 13.5f;
    // The message is measured within this box.
    static constexpr cg::Size kMessageMeasureBox{320, 60};

    // The class as an object: the observer of the status-bar orientation while the alert is up.
    static const std::shared_ptr<ns::ClassObject>& classObject();

    // Shows the alert over the key window's frame unless it is already shown.
    static void show();
    // Removes the alert and stops observing the orientation; nothing when it is not shown.
    static void hide();
    // On a pad layout, turns the alert to the status bar's orientation within its window's bounds.
    static void handleOrientationChanged();

    // The shown alert and its window, or null.
    static std::shared_ptr<KPXFirstSaveWorkflowAlert> current();
    static ui::WindowPtr alertWindow();

    KPXFirstSaveWorkflowAlert();

    void loadView() override;
    // Rotates and sizes the view for the status bar's orientation and centres the panel in it.
    void updateOrientation(cg::Size size);
    void startSyncingButtonAction(const ns::Variant& sender);
    void notNowButtonAction(const ns::Variant& sender);

    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override {
        return o == ui::InterfaceOrientation::Portrait;
    }
    // The alert turns itself by a transform.
    bool shouldAutorotate() const { return false; }
    bool prefersStatusBarHidden() const override { return true; }

    // The bordered panel holding the content, centred in the view.
    const ui::ViewPtr& backgroundView() const { return backgroundView_; }

private:
    ui::ViewPtr backgroundView_;
};
