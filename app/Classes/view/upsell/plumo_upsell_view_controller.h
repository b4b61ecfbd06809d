#pragma once
// The full-screen page that announces the successor product: its picture, a heading, a description, a
// button to get the product and one to dismiss the page for good. It lays itself out again whenever the
// device turns.

#include <memory>
#include <string>

#include "platform/foundation/observer_token.h"
#include "platform/uikit/button.h"
#include "platform/uikit/image_view.h"
#include "platform/uikit/label.h"
#include "platform/uikit/view_controller.h"

class PlumoUpsellViewController : public ui::ViewController {
public:
    void viewDidLoad() override;
    // A window's size change lays the screen out again, as a turn of the device does.
    void viewWillLayoutSubviews() override;

    void createViews();
    void updateViews();
    void orientationChanged();

    void getPlumoButtonUp();
    void exitButtonUp();

    // Where the get button leads: the successor application, else its store page (configured in the
    // bundle's information dictionary under "PlumoStoreAppURL" and "PlumoStoreWebURL").
    static std::string successorAppURL() { return "plumo://"; }
    static std::string successorStoreAppURL();
    static std::string successorStoreWebURL();

    bool isPad() const { return isPad_; }
    bool isPhone() const { return isPhone_; }
    bool isShortPhone() const { return isShortPhone_; }
    const std::string& portraitString() const { return portraitString_; }
    const std::string& landscapeString() const { return landscapeString_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Button>& getTavexPlumoButton() const { return getButton_; }
    const std::shared_ptr<ui::Button>& exitButton() const { return exitButton_; }
    const std::shared_ptr<ui::Label>& headingLabel() const { return headingLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }

private:
    void createImageView();
    void createGetPlumoButton();
    void createExitButton();
    void createHeadingLabel();
    void createDescriptionLabel();
    void updateImageView();
    // The height of the heading and the description with the gaps above them.
    cg::Float textsHeight() const;
    cg::Float headingGap() const { return isPad_ ? 58 : (isShortPhone_ ? 12 : 36); }
    cg::Float descriptionGap() const { return isShortPhone_ ? 10 : 24; }
    cg::Size headingLimit() const { return isPad_ ? cg::Size{580, 40} : cg::Size{290, 40}; }
    cg::Size descriptionLimit() const { return isPad_ ? cg::Size{400, 60} : cg::Size{230, 60}; }
    static constexpr cg::Float kTextsAboveButtons = 12;
    void updateGetPlumoButton();
    void updateExitButton();
    void updateHeaderText();
    void updateDesciptionText();
    void addAction(ui::Button& button, void (PlumoUpsellViewController::*action)());

    bool isPad_ = false;
    bool isPhone_ = false;
    bool isShortPhone_ = false;
    std::string landscapeString_;
    std::string portraitString_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Button> getButton_;
    std::shared_ptr<ui::Button> exitButton_;
    std::shared_ptr<ui::Label> headingLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    ns::ObserverToken orientationObserver_;
};
