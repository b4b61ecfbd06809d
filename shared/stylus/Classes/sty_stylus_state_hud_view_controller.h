#pragma once
// The root controller of the stylus state display's window: it shows one box, turned upright for the
// status bar's orientation whatever the window's own, as every full-screen overlay turns
// (platform/uikit/upright_orientation.h).

#include "platform/uikit/view_controller.h"

class STYSylusStateHudViewController : public ui::ViewController {
public:
    explicit STYSylusStateHudViewController(ui::ViewPtr stylusStateHUDView);

    void loadView() override;
    bool shouldAutorotate() const { return false; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }
    bool prefersStatusBarHidden() const override { return true; }
    // Turns the box for the status bar and gives it the window's size (width and height swapped when it is
    // given a quarter turn: in landscape, unless the window is wider than tall).
    void updateOrientation(cg::Size windowSize);

private:
    ui::ViewPtr stylusStateHUDView_;
};
