#pragma once
// The framework never lets the platform rotate its screens. Root screens on the phone live in this
// navigation controller, which follows the device orientation itself and turns the visible screen's view
// by a transform. Every rotation in the framework takes its angle from `angleForOrientation`.

#include <memory>
#include <vector>

#include "framework/Classes/uikit/kpx_autorotate_view_controller.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/navigation_controller.h"

// 1 → 0, 2 → π, 3 → π/2, 4 → 3π/2, anything else → 0 (radians).
float angleForOrientation(int orientation);
// The bounds of a view of the given size turned upright for the orientation: sideways orientations (3, 4) swap
// width and height, unless the size is already wider than tall (a desktop window in landscape, which is not
// turned at all).
cg::Rect boundsForOrientation(int orientation, cg::Size size);
// Turns a full-screen view upright for the orientation: its rotation and its (possibly swapped) bounds. A
// sideways orientation in a wider-than-tall size needs no turn. Every overlay that turns itself by the
// status bar comes through here.
void turnUprightForOrientation(ui::View& view, int orientation, cg::Size size);
// The quarter turn a full-screen view of the given size needs for the orientation: the orientation's angle,
// or none for a sideways orientation of a size already wider than tall (a desktop window's shape, where
// nothing was turned).
float turnAngleForOrientation(int orientation, cg::Size size);
// The angle of the last valid device orientation any autorotating controller saw; the view is not consulted.
float angleOfViewInWorld(const ui::View* view);

class KPXAutorotateNavigationController : public ui::NavigationController,
                                          public ui::NavigationControllerDelegate {
public:
    static std::shared_ptr<KPXAutorotateNavigationController> make(const ui::ViewControllerPtr& root);
    KPXAutorotateNavigationController() = default;
    ~KPXAutorotateNavigationController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void navigationControllerWillShowViewController(ui::NavigationController&, ui::ViewController& controller,
                                                    bool animated) override;

    void handleOrientationChanged();
    void handleTextFieldDidBeginEditing();
    void handleKeyboardDidHide();

    void updateViewControllerOrientation(ui::ViewController* controller, bool animated);
    void updateStatusBarOrientation(ui::ViewController* controller);
    // The orientation a screen's view shows, read from its view transform.
    static int orientationFor(ui::ViewController& controller);
    void rotateViewToOrientation(ui::ViewController& controller, int orientation, bool animated);

    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }
    bool shouldAutorotate() const { return false; }
    bool prefersStatusBarHidden() const override { return true; }
    ui::ViewController* childViewControllerForStatusBarHidden() const { return nullptr; }

    // Starts the module's orientation state afresh (portrait, no text field editing).
    static void resetOrientationStateForTesting();

private:
    std::vector<ns::ObserverToken> observers_;
};
