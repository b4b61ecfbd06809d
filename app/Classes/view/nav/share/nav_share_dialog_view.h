#pragma once
// The share dialog's view: a small panel that drops from under the drawing screen's header with a
// message and three buttons, share (or save to the album on systems before 6.0), e-mail and send to
// Vectrane. Its texts are chosen once, when it is made.

#include <memory>

#include "platform/uikit/button.h"
#include "platform/uikit/label.h"
#include "platform/uikit/view.h"

class NavShareDialogView : public ui::View {
public:
    static constexpr const char* kMessage =
        "$$$/NavSketchHeaderViewIOS6/ShareDialogMessage=Send Dorvo as an email attachment or share it to another app.";
    static constexpr const char* kOlderSystemMessage =
        "$$$/NavSketchHeaderView/ShareDialogMessage=Send Dorvo as an email attachment or save to your album.";
    static constexpr const char* kShareText = "$$$/NavSketchHeaderViewIOS6/ShareDialogShare=Share";
    static constexpr const char* kSaveToAlbumText = "$$$/NavSketchHeaderView/ShareDialogSaveToAlbum=Save to Album";
    static constexpr const char* kEmailText = "$$$/NavSketchHeaderView/ShareDialogEmail=Email";
    static constexpr const char* kSendToVNText = "$$$/NavSketchHeaderView/ShareDialogSendToVN=Send to Vectrane";

    static constexpr cg::Float kWidth = 320;
    static constexpr cg::Float kHeight = 225;

    // A hidden dialog with its parts and texts.
    static std::shared_ptr<NavShareDialogView> make();
    explicit NavShareDialogView(const cg::Rect& frame);

    const std::shared_ptr<ui::Label>& shareDialogMessageLabel() const { return messageLabel_; }
    const std::shared_ptr<ui::Button>& shareOpenInButton() const { return shareOpenInButton_; }
    const std::shared_ptr<ui::Label>& shareOpenInButtonLabel() const { return shareOpenInButtonLabel_; }
    const std::shared_ptr<ui::Button>& emailButton() const { return emailButton_; }
    const std::shared_ptr<ui::Label>& emailButtonLabel() const { return emailButtonLabel_; }
    const std::shared_ptr<ui::Button>& sendToVNButton() const { return sendToVNButton_; }
    const std::shared_ptr<ui::Label>& sendToVNButtonLabel() const { return sendToVNButtonLabel_; }

private:
    void buildParts();
    void setTexts();

    std::shared_ptr<ui::Label> messageLabel_;
    std::shared_ptr<ui::Button> shareOpenInButton_, emailButton_, sendToVNButton_;
    std::shared_ptr<ui::Label> shareOpenInButtonLabel_, emailButtonLabel_, sendToVNButtonLabel_;
};
