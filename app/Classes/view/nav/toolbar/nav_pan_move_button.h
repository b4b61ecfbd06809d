#pragma once
// The toolbar's control for the pan and move tools. It shows the button of whichever of the two was used last;
// a tap on it while its tool is selected pops the other button out beside it, and a tap on the popped-out button
// selects that tool and makes it the shown one. The pop-out closes by itself after 5 s, on a panel broadcast
// that does not spare "PanMove", and when another tool is selected. "panMoveMenuIsOpen" and
// "panMoveMenuIsClosing" are observable, for the toolbar's phone background.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/button.h"

class NavPanMoveButton : public ui::View {
public:
    static constexpr double kOpenDuration = 0.3;
    static constexpr double kCloseDuration = 0.2;
    static constexpr double kAutomaticCloseDelay = 5.0;
    static constexpr const char* kHidePan = "hidePan";
    static constexpr const char* kHideMove = "hideMove";

    explicit NavPanMoveButton(const cg::Rect& frame);
    ~NavPanMoveButton() override;
    // Both buttons filling `frame`'s size (move hidden), the clipping view beside them towards the drawing of
    // a left-hand toolbar; the actions wired.
    static std::shared_ptr<NavPanMoveButton> make(const cg::Rect& frame);
    void awakeFromNib();

    const ui::ButtonPtr& panButton() const { return panButton_; }
    const ui::ButtonPtr& moveButton() const { return moveButton_; }
    const ui::ViewPtr& clippingView() const { return clippingView_; }
    int toolbarRight() const { return toolbarRight_; }
    const std::string& toolDisplayed() const { return *toolDisplayed_; }
    bool showPanButtonFlag() const { return showPanButtonFlag_; }
    bool showMoveButtonFlag() const { return showMoveButtonFlag_; }
    const std::string& panDefaultImage() const { return panDefaultImage_; }
    const std::string& panSelectedImage() const { return panSelectedImage_; }
    const std::string& panHighlightedImage() const { return panHighlightedImage_; }
    const std::string& moveDefaultImage() const { return moveDefaultImage_; }
    bool panMoveMenuIsOpen() const { return panMoveMenuIsOpen_; }
    void setPanMoveMenuIsOpen(bool open);
    bool panMoveMenuIsClosing() const { return panMoveMenuIsClosing_; }
    void setPanMoveMenuIsClosing(bool closing);

    // "btn_<tool>_<state>_right.png" or "..._left.png" by the toolbar side.
    std::string getButtonString(const std::string& tool, const std::string& state) const;
    void positionPanMove(int side);

    void touchUpInPan();
    void touchUpInMove();
    void updateButtons(bool animated);
    void hidePopoutAnimated(bool animated);
    void expandOrCollapseButtons(bool animated);
    void showPanButtonAnimated(bool show, bool animated);
    void showMoveButtonAnimated(bool show, bool animated);
    void hidePan();
    void hideMove();
    void hidePanStop();
    void hideMoveStop();
    void navNotification(const ns::Notification& notification);

private:
    // The two members of the control, seen from one of them.
    struct Member {
        ui::ButtonPtr button;
        const std::string* tool;
        std::string word;
        std::string* defaultImage;
        std::string* highlightedImage;
        std::string* selectedImage;
        bool* flag;
        const char* autoClose;
    };
    Member pan();
    Member move();
    void touchUpIn(const Member& own, const Member& other);
    void showSliding(const Member& sliding, const Member& shown, bool show, bool animated);
    void finishSlide(const Member& sliding, const Member& shown);
    void setImages(const ui::ButtonPtr& button, const std::string& normal, const std::string& highlighted);

    ui::ButtonPtr panButton_;
    ui::ButtonPtr moveButton_;
    ui::ViewPtr clippingView_;
    int toolbarRight_ = 0;
    const std::string* toolDisplayed_;
    bool showPanButtonFlag_ = false;
    bool showMoveButtonFlag_ = false;
    std::string panDefaultImage_, moveDefaultImage_;
    std::string panHighlightedImage_, moveHighlightedImage_;
    std::string panSelectedImage_, moveSelectedImage_;
    bool panMoveMenuIsClosing_ = false;
    bool panMoveMenuIsOpen_ = false;
    bool isPad_ = true;
    std::vector<ns::ObserverToken> observers_;
};
