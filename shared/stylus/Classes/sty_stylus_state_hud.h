#pragma once
// The heads-up display of the pressure stylus's connection: a box with a cancel button while the kit waits
// for the user to pair, a box that fades when a stylus becomes active, and one that fades when it goes
// back to disconnected. The boxes are shown in a window of their own, made only while a box shows, and
// stand upright for the status bar's orientation. It follows the stylus manager's pressureStylusState and
// acts on it only through disconnectPressureStylus. Main thread only.

#include <memory>
#include <string>
#include <optional>

#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/image.h"
#include "platform/uikit/view.h"
#include "platform/uikit/window.h"
#include "shared/stylus/Classes/sty_stylus_state_hud_delegate.h"

class STYStylusStateHUD : public ns::Object {
public:
    // Layout of a box, in points.
    static constexpr float kButtonExtraWidth = 32;
    static constexpr float kButtonHeight = 40;
    static constexpr float kMinimumTextWidth = 290;
    static constexpr float kMaximumTextHeight = 200;
    static constexpr float kTopMargin = 21;
    static constexpr float kGap = 13;
    static constexpr float kBottomMargin = 13;
    static constexpr float kSideMargin = 13;
    static constexpr float kFrameMargin = 7;
    // Timing of a box that fades.
    static constexpr double kFadeDelay = 1.25;
    static constexpr double kFadeDuration = 0.3;
    static constexpr double kDisconnectDelay = 0.5;

    // Makes the one display of the process (once; later calls do nothing).
    static void startMonitoringWithDelegate(const std::shared_ptr<STYStylusStateHUDDelegate>& delegate);
    static std::shared_ptr<STYStylusStateHUD> sharedDisplay();
    // Forgets the display (tests).
    static void resetForTesting();

    static std::shared_ptr<STYStylusStateHUD> makeWithDelegate(const std::shared_ptr<STYStylusStateHUDDelegate>& delegate);
    ~STYStylusStateHUD() override;

    void showHud(const ui::ViewPtr& hud);
    void hideHud(const ui::ViewPtr& hud);
    void showHideHud(const ui::ViewPtr& hud);
    void updateOrientation();
    void buttonUp();
    void delayedDisconnect();
    static cg::Size integralCGSize(cg::Size size);

    const ui::ViewPtr& stylusPairingHud() const { return stylusPairingHud_; }
    const ui::ViewPtr& stylusConnectedHud() const { return stylusConnectedHud_; }
    const ui::ViewPtr& stylusDisconnectedHud() const { return stylusDisconnectedHud_; }
    const std::shared_ptr<ui::Window>& window() const { return window_; }
    int currentState() const { return currentState_; }
    const ui::ViewPtr& currentHud() const { return currentHud_; }
    // The pairing box's cancel button; nothing without a title.
    std::shared_ptr<ui::View> pairingCancelButton() const { return pairingCancelButton_.lock(); }

    // A box of a picture, a text and an optional button (only the pairing box has one).
    ui::ViewPtr createStylusHud(const ui::ImagePtr& image, const std::string& labelText,
                                const std::optional<std::string>& buttonText);

private:
    STYStylusStateHUD() = default;
    void setUp(const std::shared_ptr<STYStylusStateHUDDelegate>& delegate);
    void pressureStylusStateChanged();

    ui::ViewPtr stylusPairingHud_;
    ui::ViewPtr stylusConnectedHud_;
    ui::ViewPtr stylusDisconnectedHud_;
    std::shared_ptr<ui::Window> window_;
    int currentState_ = 0;
    ui::ViewPtr currentHud_;
    std::weak_ptr<STYStylusStateHUDDelegate> delegate_;
    std::weak_ptr<ui::View> pairingCancelButton_;
    ns::ObserverToken orientationObservation_;
    ns::ObserverToken stateObservation_;
};
