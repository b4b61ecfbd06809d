/*
 * Builds the preferences page by hand from fixed coordinates and connects its controls to commands
 * and services. loadView creates the controls, then viewDidLoad fills them from the model and the
 * analytic service, so it depends on loadView having run. After that each control's action reads
 * the control and passes the new value straight on, with no separate save step. The addLabel,
 * addLink and addAction helpers carry the shared styling and the callback wiring for the sections.
 */
#include "app/Classes/view/settings/preferences_view_controller.h"

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/control/commands/open_url_command.h"
#include "app/Classes/control/commands/smoothing_after_drawing_command.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/components/view_constants.h"
#include "app/Classes/view/settings/settings_constants.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "platform/uikit/image.h"
#include "platform/uikit/image_view.h"

namespace {

constexpr unsigned kFlexibleWidth = ui::ViewAutoresizingFlexibleWidth;
// Tall enough for both layouts: the last link ends at y 640 on the pad and at 775 on the phone.
constexpr float kContentHeight = 850;

cg::Color linkColor() { return kpx::UIColorWithHex(0x197BCE, 1); }

// Opens a web address the page shows; the desktop's browser takes it.
void openWebPage(const std::string& url) { OpenURLCommand::performWithAppOrWebPage({}, url); }

}  // namespace

// Creates no controls yet; the control accessors return null until loadView has run.
std::shared_ptr<PreferencesViewController> PreferencesViewController::createController() {
    return std::make_shared<PreferencesViewController>();
}

std::optional<std::string> PreferencesViewController::viewTitle() const { return SettingsConstants::preferencesString(); }

// Connects a member function to a control for every event in the given mask. The controller owns
// controls whose callbacks lead back to it, so the callback holds a weak pointer: a strong one
// would form a cycle that keeps both alive. Once the controller is gone, the action does nothing.
void PreferencesViewController::addAction(ui::Control& control, void (PreferencesViewController::*action)(),
                                          unsigned events) {
    std::weak_ptr<ui::ViewController> weak = self();
    control.addAction(
        [weak, action](ui::Control&) {
            if (auto me = std::static_pointer_cast<PreferencesViewController>(weak.lock())) ((*me).*action)();
        },
        events);
}

// Adds a label in the page's common style to the scrolling content, so frames are in that view's
// coordinates. A line count other than 1, including the 0 used for the toggle captions, switches
// on word wrapping.
std::shared_ptr<ui::Label> PreferencesViewController::addLabel(const cg::Rect& frame, const std::string& text,
                                                               const cg::Font& font, unsigned autoresizing,
                                                               int lines) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(cg::Color::gray(1));
    label->setBackgroundColor(scrollingContentViewBackgroundColor());
    label->setAutoresizingMask(autoresizing);
    if (lines != 1) label->setLineBreakMode(cg::LineBreakMode::WordWrap);
    label->setNumberOfLines(lines);
    scrollingContentView()->addSubview(label);
    return label;
}

// Makes a button that looks like a text link. The selected state gets the same colour as the
// normal one, so the link does not change its look between them.
std::shared_ptr<ui::Button> PreferencesViewController::addLink(const cg::Rect& frame, const std::string& title,
                                                               void (PreferencesViewController::*action)()) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    button->setFont(ViewConstants::uiNormalFontWithSize(13));
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(linkColor(), ui::ControlStateNormal);
    button->setTitleColor(linkColor(), ui::ControlStateSelected);
    addAction(*button, action, ui::ControlEventTouchUpInside);
    scrollingContentView()->addSubview(button);
    return button;
}

void PreferencesViewController::loadView() {
    KPXSettingsViewController::loadView();
    // Layout type 1 takes the pad coordinates; any other value takes the phone ones.
    const bool pad = ViewConstants::layoutType() == 1;
    const float x = pad ? 50 : 25;
    // Picks the pad or phone number for one coordinate. It returns a float, so a line count chosen
    // with it is converted to int in the addLabel call.
    auto pick = [pad](float padValue, float phoneValue) { return pad ? padValue : phoneValue; };
    const auto bold14 = ViewConstants::uiBoldFontWithSize(14);
    const auto normal13 = ViewConstants::uiNormalFontWithSize(13);

    // Only these two sections are chained: the first starts at y 27 and ends at 102 if the
    // segmented control keeps its frame, so smoothing starts at 142. The rows below use fixed
    // positions and do not move when a section grows. The smoothing toggle ends at 212 on the pad
    // and 232 on the phone, just above the next title at 252 or 270.
    const float y1 = createToolbarLeftRightPrefSectionAtPoint({x, 27});
    createSmoothingPrefSectionAtPoint({x, y1 + 40});

    addLabel({x, pick(252, 270), pick(200, 250), 30}, SettingsConstants::allowUsageTrackingTitleString(), bold14,
             kFlexibleWidth);
    addLabel({x, pick(275, 300), pick(200, 280), pick(40, 50)}, SettingsConstants::allowUsageTrackingInfoString(),
             normal13, kFlexibleWidth, 7);
    addLink({x, pick(320, 360), 200, 20}, SettingsConstants::allowUsageTrackingTermsLinkString(),
            &PreferencesViewController::termsOfUseLinkAction);

    // The 40 wide button starts 10 left of the text margin and ends at x + 30, leaving 5 before
    // its label at x + 35. Both share a vertical centre: 367 on the pad and 405 on the phone.
    checkbox_ = std::make_shared<ui::Button>(cg::Rect{x - 10, pick(347, 385), 40, 40});
    checkbox_->setImage(ui::Image::imageNamed("kpx_btn_checkbox_unchecked.png"), ui::ControlStateNormal);
    checkbox_->setImage(ui::Image::imageNamed("kpx_btn_checkbox_checked.png"), ui::ControlStateSelected);
    checkbox_->setImage(ui::Image::imageNamed("kpx_btn_checkbox_unchecked_disabled.png"), ui::ControlStateDisabled);
    checkbox_->setBackgroundColor(scrollingContentViewBackgroundColor());
    checkbox_->setEnabled(true);
    addAction(*checkbox_, &PreferencesViewController::allowUsageTrackingAction, ui::ControlEventTouchUpInside);
    scrollingContentView()->addSubview(checkbox_);
    addLabel({x + 35, pick(357, 385), 280, pick(20, 40)}, SettingsConstants::allowUsageTrackingLabelString(),
             normal13, kFlexibleWidth, 2);

    addLabel({x, pick(400, 450), pick(250, 270), 20}, SettingsConstants::appTitleString(), bold14, kFlexibleWidth);
    addLabel({x, pick(425, 470), 250, 20},
             SettingsConstants::appVersionString() + AppDataConstants::applicationVersion(), normal13, kFlexibleWidth);
    addLabel({x, pick(445, 490), pick(100, 265), pick(100, 185)}, SettingsConstants::appCopyrightString(), normal13,
             kFlexibleWidth, pick(9, 15));
    addLabel({x, pick(550, 675), pick(250, 270), pick(20, 40)}, SettingsConstants::thirdPartyLabelString(), normal13,
             kFlexibleWidth, 2);
    addLink({x, pick(570, 710), 300, 20}, SettingsConstants::thirdPartyLinkString(),
            &PreferencesViewController::thirdPartyLinkAction);
    // The heading and its link are placed from one value: the link sits at 620 on the pad and 755
    // on the phone.
    const float privacyY = pick(600, 740);
    addLabel({x, privacyY, 300, 20}, SettingsConstants::privacyPolicyLabelString(), normal13,
             ui::ViewAutoresizingNone);
    addLink({x, privacyY + pick(20, 15), 500, 20}, SettingsConstants::privacyPolicyLinkString(),
            &PreferencesViewController::privacyPolicyLinkAction);

    auto& scroll = scrollingContentView();
    // Only the height is replaced; the width stays as the base class set it.
    scroll->setContentSize({scroll->contentSize().width, kContentHeight});

    if (pad) {
        auto banner = std::make_shared<ui::ImageView>(cg::Rect{250, 0, 50, 80});
        banner->setBackgroundColor(scrollingContentViewBackgroundColor());
        // The flexible left and bottom margins keep the banner at its distance from the right and
        // top edges when the content view is resized.
        banner->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleBottomMargin);
        banner->setImage(ui::Image::imageNamed("btn_tavex_banner.png"));
        scroll->addSubview(banner);
        banner_ = banner;
    }
}

float PreferencesViewController::createToolbarLeftRightPrefSectionAtPoint(cg::Point p) {
    const float x = static_cast<float>(p.x);
    const float y = static_cast<float>(p.y);
    addLabel({x, y, 200, 15}, SettingsConstants::drawingToolbarString(), ViewConstants::uiBoldFontWithSize(14),
             kFlexibleWidth);
    const float descriptionY = y + 15 + 5;
    addLabel({x, descriptionY, 250, 20}, SettingsConstants::setDrawingToolbarPreferenceString(),
             ViewConstants::uiNormalFontWithSize(13), kFlexibleWidth, 3);
    // The order of the titles fixes the meaning of the index: 0 is left and 1 is right, as
    // viewDidLoad and leftRightSegmentedToolsAction expect.
    segmented_ = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{
        SettingsConstants::drawingToolbarLeftString(), SettingsConstants::drawingToolbarRightString()});
    segmented_->setFrame({x, descriptionY + 20 + 5, 196, 30});
    // Through the cast, name lookup starts in ui::Control, so a setEnabled declared by the
    // segmented control cannot hide the one for the whole control.
    static_cast<ui::Control&>(*segmented_).setEnabled(true);
    segmented_->setSelected(true);
    segmented_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    segmented_->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Top);
    segmented_->setBackgroundColor(scrollingContentViewBackgroundColor());
    addAction(*segmented_, &PreferencesViewController::leftRightSegmentedToolsAction, ui::ControlEventValueChanged);
    scrollingContentView()->addSubview(segmented_);
    // For y = 27 the description is at 47 and the control at 72, so with its height of 30 the
    // result is 102.
    return static_cast<float>(segmented_->frame().maxY());
}

float PreferencesViewController::createSmoothingPrefSectionAtPoint(cg::Point p) {
    const float x = static_cast<float>(p.x);
    const float y = static_cast<float>(p.y);
    const bool pad = ViewConstants::layoutType() == 1;
    addLabel({x, y, 250, 20}, SettingsConstants::strokeSmoothingLabelString(), ViewConstants::uiBoldFontWithSize(14),
             kFlexibleWidth);
    const float messageY = y + 25;
    const float messageHeight = pad ? 20 : 40;
    addLabel({x, messageY, 280, messageHeight}, SettingsConstants::strokeSmoothingMsgString(),
             ViewConstants::uiNormalFontWithSize(13), kFlexibleWidth, 7);

    const auto captionFont = ViewConstants::uiBoldFontWithSize(13);
    // The left caption is measured first because its width decides where the toggle and the right
    // caption go. With x = 50 and a width of 90, the toggle covers 145 to 190 and the right
    // caption starts at 195.
    const cg::Size caption = cg::measureText(SettingsConstants::strokeSmothingWhileDrawingLabelString(), captionFont,
                                             {200, 20}, cg::LineBreakMode::WordWrap);
    const float n = static_cast<float>(caption.width);
    const float h = static_cast<float>(caption.height);

    toggle_ = std::make_shared<PreferencesToggleControl>(cg::Rect{x + n + 5, messageY + messageHeight + 5, 45, 20});
    if (auto track = ui::Image::imageNamed("slider_track.png")) {
        // The outer 10 points at the left and right keep their shape, and the part between them
        // stretches to the track's width.
        auto resizable = track->resizableImageWithCapInsets({0, 10, 0, 10});
        toggle_->setMinimumTrackImage(resizable, ui::ControlStateNormal);
        toggle_->setMaximumTrackImage(resizable, ui::ControlStateNormal);
    }
    toggle_->setThumbImage(ui::Image::imageNamed("thumbslider_round_normal.png"), ui::ControlStateNormal);
    toggle_->setThumbImage(ui::Image::imageNamed("thumbslider_round_down.png"), ui::ControlStateHighlighted);
    // Listening to both events also stores the choice when the finger slides off the toggle before
    // lifting.
    addAction(*toggle_, &PreferencesViewController::finishSmoothingValueChange,
              ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside);
    scrollingContentView()->addSubview(toggle_);

    const cg::Rect t = toggle_->frame();
    // Centres the captions on the toggle: one at y 192 with height 20 and a text height of 16
    // gives 194.
    const float captionY = static_cast<float>(t.minY() + t.height() / 2 - h / 2);
    auto left = addLabel({x, captionY, n, h}, SettingsConstants::strokeSmothingWhileDrawingLabelString(), captionFont,
                         ui::ViewAutoresizingNone, 0);
    auto right = addLabel({x + n + 5 + t.width() + 5, captionY, 250, h},
                          SettingsConstants::strokeSmoothingAfterDrawingLabelString(), captionFont,
                          ui::ViewAutoresizingNone, 0);
    left->setTextAlignment(cg::TextAlignment::Left);
    right->setTextAlignment(cg::TextAlignment::Left);
    return static_cast<float>(captionY + t.height());
}

void PreferencesViewController::viewDidLoad() {
    KPXSettingsViewController::viewDidLoad();
    auto model = Model::instance();
    AppData* data = model ? model->appData().get() : nullptr;
    // Position 1 selects the right segment; any other value, or a missing model, selects the left.
    segmented_->setSelectedSegmentIndex(data && data->toolbarPosition() == 1 ? 1 : 0);
    checkbox_->setSelected(AnalyticService::privacyStatus() == 1);
    // Uses the same rest values that the toggle snaps to, so a first tap is recognised as a tap
    // and flips it. Without a model it rests at the low end, while drawing.
    toggle_->setValue(data && data->strokePostFitOption() == 1 ? toggle_->highPosition() : toggle_->lowPosition());
}

void PreferencesViewController::leftRightSegmentedToolsAction() {
    ToolbarPositionCommand::performWithToolbarPosition(segmented_->selectedSegmentIndex() != 0 ? 1 : 0);
}

void PreferencesViewController::finishSmoothingValueChange() {
    // The exact comparison relies on endTrackingWithTouch having already moved the value to a rest
    // position. On a range of 0 to 1, 0.97 passes true for smoothing after drawing and 0.03 passes
    // false.
    SmoothingAfterDrawingCommand::perform(toggle_->value() == toggle_->highPosition());
}

void PreferencesViewController::allowUsageTrackingAction() {
    // The selected state is flipped here by hand and then read back, so a ticked box stores 1 and
    // a cleared one 2. viewDidLoad ticks the box for 1 only.
    checkbox_->setSelected(!checkbox_->isSelected());
    AnalyticService::updatePrivacyStatus(checkbox_->isSelected() ? 1 : 2);
}

void PreferencesViewController::termsOfUseLinkAction() { openWebPage(AppDataConstants::learnMoreGoURL()); }

// Opens the very text shown on the link, so replacing that string changes the destination too. The
// other two links take their addresses from AppDataConstants, apart from their titles.
void PreferencesViewController::thirdPartyLinkAction() { openWebPage(SettingsConstants::thirdPartyLinkString()); }

void PreferencesViewController::privacyPolicyLinkAction() { openWebPage(AppDataConstants::privacyPolicyGoURL()); }
