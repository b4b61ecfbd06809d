/*
 * Builds and lays out a full-screen announcement page whose picture, texts and buttons are sized
 * for a pad, a phone or a short phone. viewDidLoad reads the device flags once, creates the views
 * without frames and then runs updateViews, which runs again on a turn of the device or a layout
 * pass. Such a pass pins the buttons to the bottom edge, gives the picture the height that the
 * texts leave above them, and hangs the heading and then the description below the picture. Taps
 * reach the controller through a weak pointer and end in commands.
 */
#include "app/Classes/view/upsell/plumo_upsell_view_controller.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/control/commands/open_url_command.h"
#include "app/Classes/control/commands/whats_new_commands.h"
#include "app/Classes/view/components/view_constants.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/notification_center.h"
#include "platform/uikit/image.h"
#include "platform/uikit/orientation.h"

namespace {

cg::Color hex(unsigned value) { return kpx::UIColorWithHex(value, 1); }

// To the nearest whole number, halves away from zero.
cg::Float nearest(cg::Float x) { return std::round(x); }

// A missing key, a value that is not a string and an empty string all give the fallback. The type
// is tested first, so stringValue is read only from a string.
std::string infoTextOr(const char* key, const std::string& fallback) {
    const ns::Value value = ns::Bundle::main()->objectForInfoDictionaryKey(key);
    return value.isString() && !value.stringValue().empty() ? value.stringValue() : fallback;
}

// Face up, face down and unknown say nothing about portrait or landscape: the screen's orientation decides.
bool deviceIsPortrait() {
    switch (ui::deviceOrientation()) {
    case ui::DeviceOrientation::Portrait:
    case ui::DeviceOrientation::PortraitUpsideDown: return true;
    case ui::DeviceOrientation::LandscapeLeft:
    case ui::DeviceOrientation::LandscapeRight: return false;
    default: return kpx::UIDeviceIsPortraitOrientation();
    }
}

// The label starts with an empty frame; placeCentred gives it a real one in each layout pass.
std::shared_ptr<ui::Label> makeCentredLabel(const std::string& text, float fontSize) {
    auto label = std::make_shared<ui::Label>(cg::Rect{});
    label->setText(text);
    label->setFont(ViewConstants::uiLightFontWithSize(fontSize));
    label->setTextColor(hex(0x333333));
    label->setBackgroundColor(cg::Color::clear());
    // Zero lifts the limit on lines, so the text can wrap the way the word-wrapped measuring
    // assumes.
    label->setNumberOfLines(0);
    label->setTextAlignment(cg::TextAlignment::Center);
    return label;
}

// A picture that cannot be loaded counts as 0 by 0: updateImageView then skips the shrinking with
// its divisions, and the heading starts one headingGap below the top edge.
cg::Size pictureSize(const std::string& name) {
    auto image = ui::Image::imageNamed(name);
    return image ? image->size() : cg::Size{0, 0};
}

}  // namespace

std::string PlumoUpsellViewController::successorStoreAppURL() {
    return infoTextOr("PlumoStoreAppURL", "https://www.tavex.com/go/plumo_store_app");
}

std::string PlumoUpsellViewController::successorStoreWebURL() {
    return infoTextOr("PlumoStoreWebURL", "https://www.tavex.com/go/plumo_store_web");
}

void PlumoUpsellViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The flags come before createViews, which picks pictures, titles, fonts and colours by them;
    // updateViews in turn needs the views that createViews makes.
    isPad_ = kpx::UIDeviceCurrentDeviceIsPad();
    isPhone_ = kpx::UIDeviceCurrentDeviceIsPhone();
    isShortPhone_ = kpx::UIDeviceCurrentDeviceIsShortPhone();
    view()->setBackgroundColor(cg::Color::gray(1));
    createViews();
    updateViews();
    // A strong pointer here would keep the controller alive for as long as the observer stayed
    // registered. Once the controller is gone, lock() gives null and the notification does
    // nothing.
    std::weak_ptr<ui::ViewController> weak = self();
    orientationObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::DeviceOrientationDidChangeNotification, nullptr, [weak](const ns::Notification&) {
            if (auto me = std::static_pointer_cast<PlumoUpsellViewController>(weak.lock())) me->orientationChanged();
        });
}

// The controller owns the button and the button holds this closure, so a strong pointer would
// close a cycle and neither would be freed.
void PlumoUpsellViewController::addAction(ui::Button& button, void (PlumoUpsellViewController::*action)()) {
    std::weak_ptr<ui::ViewController> weak = self();
    button.addAction(
        [weak, action](ui::Control&) {
            if (auto me = std::static_pointer_cast<PlumoUpsellViewController>(weak.lock())) ((*me).*action)();
        },
        ui::ControlEventTouchUpInside);
}

// The picture is added first, so the buttons and labels added after it are drawn on top wherever
// they overlap.
void PlumoUpsellViewController::createViews() {
    createImageView();
    createGetPlumoButton();
    createExitButton();
    createHeadingLabel();
    createDescriptionLabel();
}

void PlumoUpsellViewController::createImageView() {
    // The short phone is tested before the phone, so a device with both flags set gets the short
    // picture. With no flag set both names stay empty and updateImageView leaves the picture
    // alone.
    if (isPad_) {
        portraitString_ = "upsell_iPad_portrait.png";
        landscapeString_ = "upsell_iPad_landscape.png";
    } else if (isShortPhone_) {
        portraitString_ = "upsell_iPhone4_portrait.png";
        landscapeString_ = "upsell_iPhone4_landscape.png";
    } else if (isPhone_) {
        portraitString_ = "upsell_iPhone5_portrait.png";
        landscapeString_ = "upsell_iPhone5_landscape.png";
    }
    imageView_ = std::make_shared<ui::ImageView>(cg::Rect{});
    view()->addSubview(imageView_);
}

void PlumoUpsellViewController::createGetPlumoButton() {
    getButton_ = std::make_shared<ui::Button>(cg::Rect{});
    getButton_->setBackgroundColor(hex(0xDE6026));
    getButton_->setTitleColor(hex(0xFFFFFF), ui::ControlStateNormal);
    getButton_->setFont(ViewConstants::uiLightFontWithSize(16));
    // The title fits what getPlumoButtonUp does: a pad is offered the product itself, a phone a
    // web page.
    getButton_->setTitle(isPad_ ? kpx::LocalizeZString("$$$/Upsell/GetTavexPlumo=Get Tavex Plumo")
                                : kpx::LocalizeZString("$$$/Upsell/LearnMore=Learn More"),
                         ui::ControlStateNormal);
    if (isPad_) getButton_->layer()->setCornerRadius(4);
    addAction(*getButton_, &PlumoUpsellViewController::getPlumoButtonUp);
    view()->addSubview(getButton_);
}

void PlumoUpsellViewController::createExitButton() {
    exitButton_ = std::make_shared<ui::Button>(cg::Rect{});
    const auto font = ViewConstants::uiLightFontWithSize(16);
    const std::string title = kpx::LocalizeZString("$$$/Upsell/NoThanks=No Thanks");
    exitButton_->setTitle(title, ui::ControlStateNormal);
    exitButton_->setFont(font);
    // The cross goes to the right of the title.
    const cg::Float shift = cg::measureText(title, font).width + 17;
    // Equal and opposite insets move the image without changing its width: a title 60 wide gives a
    // shift of 77, so both the left and the right edge go 77 to the right. The shift is measured
    // from the localized title, so it follows the length of a translation.
    exitButton_->setImageEdgeInsets({0, shift, 0, -shift});
    if (isPad_) {
        exitButton_->setBackgroundColor(cg::Color::gray(1));
        exitButton_->setTitleColor(hex(0x3F4C56), ui::ControlStateNormal);
        exitButton_->setImage(ui::Image::imageNamed("upsell_exit.png"), ui::ControlStateNormal);
    } else {
        exitButton_->setBackgroundColor(hex(0x262626));
        exitButton_->setTitleColor(hex(0xFFFFFF), ui::ControlStateNormal);
        exitButton_->setImage(ui::Image::imageNamed("upsell_exit_iphone_portrait.png"), ui::ControlStateNormal);
    }
    addAction(*exitButton_, &PlumoUpsellViewController::exitButtonUp);
    view()->addSubview(exitButton_);
}

void PlumoUpsellViewController::createHeadingLabel() {
    headingLabel_ = makeCentredLabel(kpx::LocalizeZString("$$$/Upsell/HeaderText=Make the switch to Tavex Plumo"),
                                     isPad_ ? 32 : 15);
    view()->addSubview(headingLabel_);
}

void PlumoUpsellViewController::createDescriptionLabel() {
    descriptionLabel_ = makeCentredLabel(
        kpx::LocalizeZString("$$$/Upsell/BodyText=Tavex Dorvo will no longer be updated, but Tavex Plumo combines "
                             "the best of Dorvo with great new features."),
        isPad_ ? 16 : 12);
    view()->addSubview(descriptionLabel_);
}

// Works out each frame afresh from the view's bounds and the frames set earlier in the same pass,
// so a repeated call gives the same layout. The heading reads the picture's frame and the
// description reads the heading's, so the last three calls must keep their order.
void PlumoUpsellViewController::updateViews() {
    // The buttons first: the picture's room depends on where they are.
    updateGetPlumoButton();
    updateExitButton();
    updateImageView();
    updateHeaderText();
    updateDesciptionText();
}

void PlumoUpsellViewController::orientationChanged() { updateViews(); }

void PlumoUpsellViewController::updateImageView() {
    // Only a pad switches pictures; a phone keeps the portrait one however it is held.
    const std::string& name = isPad_ && !deviceIsPortrait() ? landscapeString_ : portraitString_;
    if (name.empty()) return;
    imageView_->setImage(ui::Image::imageNamed(name));
    const cg::Size size = pictureSize(name);
    // A window lower than the screen the picture was drawn for: the picture shrinks, centred, so that the
    // texts under it still end above the buttons.
    const cg::Float room = std::floor(getButton_->frame().minY() - kTextsAboveButtons - textsHeight());
    // On a pad 600 high the buttons start at 522; less 12 and the gaps of 58 and 24, that leaves
    // 428 minus the heights of the two texts. A room of zero or less gives no usable scale, so it
    // is left out here.
    if (size.height > room && room > 0 && size.height > 0) {
        // The smaller ratio wins, so the picture keeps its proportions and fits both ways: 1000 by
        // 400 with a room of 300 in a view 800 wide gives min(0.75, 0.8), hence 750 by 300 at x
        // 25.
        const cg::Float k = std::min(room / size.height, view()->bounds().width() / size.width);
        const cg::Size fitted{std::floor(size.width * k), std::floor(size.height * k)};
        imageView_->setFrame({std::floor((view()->bounds().width() - fitted.width) / 2), 0, fitted.width, fitted.height});
        return;
    }
    // A window wider than the screen it was drawn for has the picture in its middle, over the texts.
    imageView_->setFrame({std::max<cg::Float>(0, std::floor((view()->bounds().width() - size.width) / 2)), 0, size.width,
                          size.height});
}

// Measures the texts instead of reading the labels' frames, which at this point still come from
// the pass before. Limits and gaps are the ones updateHeaderText and updateDesciptionText use, so
// the height reserved here is the height they then take up.
cg::Float PlumoUpsellViewController::textsHeight() const {
    const auto height = [](const ui::Label& label, cg::Size limit) {
        return cg::measureText(label.text(), label.font(), limit, cg::LineBreakMode::WordWrap).height;
    };
    return headingGap() + height(*headingLabel_, headingLimit()) + descriptionGap() +
           height(*descriptionLabel_, descriptionLimit());
}

void PlumoUpsellViewController::viewWillLayoutSubviews() {
    // Until createViews has run the view pointers are null, and updateViews would dereference them
    // if a layout pass came that early.
    if (headingLabel_) updateViews();
}

// On a pad of 768 by 1024 the button lands at x (768 - 264) / 2 = 252 and y 946, which leaves 16
// below it. On a phone it fills the left half of a bar 50 high along the bottom edge.
void PlumoUpsellViewController::updateGetPlumoButton() {
    const cg::Rect b = view()->bounds();
    if (isPad_)
        getButton_->setFrame({nearest((b.width() - 264) / 2), b.height() - 78, 264, 62});
    else
        getButton_->setFrame({0, b.height() - 50, nearest(b.width() / 2), 50});
}

// Shares the get button's top and height. On a phone both take the same rounded half as their
// common edge, so they meet without a gap: a width of 321 gives 160.5, rounded to 161, where one
// ends and the other starts.
void PlumoUpsellViewController::updateExitButton() {
    const cg::Rect b = view()->bounds();
    if (isPad_)
        exitButton_->setFrame({b.width() - 175, b.height() - 78, 175, 62});
    else
        exitButton_->setFrame({nearest(b.width() / 2), b.height() - 50, nearest(b.width() / 2), 50});
}

namespace {

// Centres a label's measured text within `limit` under `top`.
void placeCentred(ui::Label& label, cg::Size limit, cg::Float top, cg::Float width) {
    // The frame is exactly the measured size, so its maxY is where the text ends and the next item
    // can hang from it. x is rounded down to a whole point: a text 401 wide in 768 gives 183.5, so
    // 183.
    const cg::Size size = cg::measureText(label.text(), label.font(), limit, cg::LineBreakMode::WordWrap);
    label.setFrame({std::floor((width - size.width) / 2), top, size.width, size.height});
}

}  // namespace

void PlumoUpsellViewController::updateHeaderText() {
    placeCentred(*headingLabel_, headingLimit(), imageView_->frame().maxY() + headingGap(), view()->bounds().width());
}

void PlumoUpsellViewController::updateDesciptionText() {
    placeCentred(*descriptionLabel_, descriptionLimit(), headingLabel_->frame().maxY() + descriptionGap(),
                 view()->bounds().width());
}

void PlumoUpsellViewController::getPlumoButtonUp() {
    // A pad names an application URL to try first, with the store page as the fallback; a phone
    // passes an empty one, which leaves just the web page.
    if (isPad_)
        OpenURLCommand::performWithAppOrWebPage(successorAppURL(), successorStoreAppURL());
    else
        OpenURLCommand::performWithAppOrWebPage({}, successorStoreWebURL());
}

// Leaves the page marked as viewed, which a tap on the get button does not do.
void PlumoUpsellViewController::exitButtonUp() { UpsellDisplayedCommand::perform(); }
