#pragma once
// The short "Sent!" display after a push to the desktop product: a black panel with a check mark in a
// window of its own, fully visible for a moment, then faded out and gone. Calls stack displays.

#include <memory>

#include "platform/foundation/observer_token.h"
#include "platform/uikit/view_controller.h"
#include "platform/uikit/window.h"

class ShareHUD {
public:
    static constexpr double kVisibleSeconds = 1.25;
    static constexpr double kFadeSeconds = 0.3;
    static constexpr const char* kSentText = "$$$/ShareHUD/SentToVectraneMessage=Sent!";

    ShareHUD() = delete;
    static void showSendToVectraneHUD();
    // A visible window over the key window's bounds, at the normal level.
    static std::shared_ptr<ui::Window> createWindow();
};

class ShareHUDViewController : public ui::ViewController {
public:
    static constexpr double kPanelWidth = 122;
    static constexpr double kPanelHeight = 100;

    ShareHUDViewController();

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
    // Turns the view upright for the status bar's orientation over the key window's bounds.
    void updateOrientation();
    void updateOrientation(cg::Size size);

private:
    ui::ViewPtr createVectraneHUD();

    ns::ObserverToken orientationObservation_;
};
