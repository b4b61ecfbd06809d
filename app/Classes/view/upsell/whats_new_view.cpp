/*
 * Builds a small "what's new" panel in code and sizes it to a given width. The builder is
 * registered under the interface name, and createWhatsNewView loads the panel through that name,
 * then sets its width, which triggers the layout. Texts are filled in while the panel is being
 * built, because the layout measures them to place the rows and buttons. The panel keeps only weak
 * references to its parts, so the accessors can return null and the code checks for that before
 * using them.
 */
#include "app/Classes/view/upsell/whats_new_view.h"

#include <algorithm>

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/control/commands/open_url_command.h"
#include "app/Classes/view/components/view_constants.h"
#include "framework/Classes/iosplus/kpx_color_functions.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/uikit/image.h"

namespace {

constexpr cg::Float kMargin = 15;
constexpr cg::Float kHeaderTop = 19;
constexpr cg::Float kHeaderWidth = 265;
constexpr cg::Float kBulletWidth = 9;
constexpr cg::Float kRowGap = 6;
constexpr cg::Float kButtonGap = 7;  // each side of the middle
constexpr cg::Float kBulletTextMaxHeight = 200;

// The label starts with an empty rectangle; layoutContent gives it a real frame once its text can
// be measured.
std::shared_ptr<ui::Label> makeLabel(const cg::Font& font, const cg::Color& colour) {
    auto label = std::make_shared<ui::Label>(cg::Rect{});
    label->setFont(font);
    label->setTextColor(colour);
    label->setBackgroundColor(cg::Color::clear());
    return label;
}

std::shared_ptr<ui::Button> makeSocialButton(const std::string& title, const std::string& image) {
    // layoutContent reads this 110 by 30 size back and changes only the position, so a button's
    // size is decided here.
    auto button = std::make_shared<ui::Button>(cg::Rect{0, 0, 110, 30});
    button->setBackgroundImage(ui::Image::imageNamed(image), ui::ControlStateNormal);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(cg::Color::gray(1), ui::ControlStateNormal);
    button->setFont(ViewConstants::uiBoldFontWithSize(13));
    return button;
}

// Measures with no width limit, so the label's text and font must be set first.
cg::Float oneLineHeight(const ui::Label& label) { return cg::measureText(label.text(), label.font()).height; }

}  // namespace

void WhatsNewView::registerInterfaceFile() {
    kpx::UIViewRegisterNib(kInterfaceFile, [] {
        // The starting size is provisional: updateWidth replaces the width and layoutContent the
        // height.
        auto panel = std::make_shared<WhatsNewView>(cg::Rect{0, 0, 320, 200});
        panel->setBackgroundColor(cg::Color::gray(1));
        const cg::Color text = kpx::UIColorWithHex(0x333333, 1);
        auto header = makeLabel(ViewConstants::uiBoldFontWithSize(15), kpx::UIColorWithHex(0xDE6026, 1));
        panel->addSubview(header);
        panel->header_ = header;
        auto image = std::make_shared<ui::ImageView>(cg::Rect{0, 0, 60, 60});
        image->setImage(ui::Image::imageNamed("whatsnew_dorvo.png"));
        panel->addSubview(image);
        panel->image_ = image;
        for (int i = 0; i < 3; ++i) {
            auto bullet = makeLabel(ViewConstants::uiNormalFontWithSize(13), text);
            bullet->setText("•");
            auto label = makeLabel(ViewConstants::uiNormalFontWithSize(13), text);
            // Zero lifts the limit on the number of lines, so a long text can wrap in the height
            // measured for it.
            label->setNumberOfLines(0);
            label->setLineBreakMode(cg::LineBreakMode::WordWrap);
            panel->addSubview(bullet);
            panel->addSubview(label);
            panel->bullets_[i] = bullet;
            panel->bulletLabels_[i] = label;
        }
        auto facebook = makeSocialButton("Facebook", "btn_whatsnew_facebook.png");
        auto twitter = makeSocialButton("Twitter", "btn_whatsnew_twitter.png");
        // The actions hold the panel weakly. The panel owns its buttons and they own their
        // actions, so a strong capture would form a cycle that keeps the panel alive.
        std::weak_ptr<WhatsNewView> weak = panel;
        facebook->addAction([weak](ui::Control&) { if (auto p = weak.lock()) p->goToFacebook(); },
                            ui::ControlEventTouchUpInside);
        twitter->addAction([weak](ui::Control&) { if (auto p = weak.lock()) p->goToTwitter(); },
                           ui::ControlEventTouchUpInside);
        panel->addSubview(facebook);
        panel->addSubview(twitter);
        panel->facebook_ = facebook;
        panel->twitter_ = twitter;
        // Runs after the labels are stored, since it reaches them through the accessors and skips
        // those that are null.
        panel->awakeFromNib();
        return panel;
    });
}

std::shared_ptr<WhatsNewView> WhatsNewView::createWhatsNewView(float width) {
    if (!kpx::UIViewHasNib(kInterfaceFile)) registerInterfaceFile();
    // The cast gives null if the loaded view is of another type, so callers must be ready for a
    // null result.
    auto panel = std::dynamic_pointer_cast<WhatsNewView>(kpx::UIViewLoadFromNibNamed(kInterfaceFile));
    if (panel) panel->updateWidth(width);
    return panel;
}

void WhatsNewView::awakeFromNib() {
    if (auto h = whatsNewHeaderLabel()) h->setText(kpx::LocalizeZString("$$$/WhatsNew/WhatsNewHeader=WHAT'S NEW"));
    const char* texts[3] = {
        "$$$/WhatsNew/WhatsNewBulletText1=Automatic sync to Skyvault is permanently disabled",
        "$$$/WhatsNew/WhatsNewBulletText2=Dorvo files can be manually saved to Skyvault",
        "$$$/WhatsNew/WhatsNewBulletText3=Dorvo files can be manually imported from Skyvault",
    };
    // The count must match the texts above and the size of bulletLabels_, as the accessor does no
    // range check.
    for (int i = 0; i < 3; ++i)
        if (auto l = whatsNewBulletLabel(i)) l->setText(kpx::LocalizeZString(texts[i]));
}

void WhatsNewView::updateWidth(float width) {
    const cg::Rect f = frame();
    // The width has to be in the frame before the layout runs, because layoutContent reads it from
    // there.
    setFrame({f.minX(), f.minY(), width, f.height()});
    layoutContent();
}

void WhatsNewView::layoutContent() {
    auto header = whatsNewHeaderLabel();
    auto image = dorvoImageView();
    auto facebook = facebookButton();
    auto twitter = twitterButton();
    // Without one of these parts the panel keeps its present frame, and nothing is moved.
    if (!header || !image || !facebook || !twitter) return;
    const cg::Float v = frame().width();

    const cg::Float headerHeight = oneLineHeight(*header);
    header->setFrame({kMargin, kHeaderTop, kHeaderWidth, headerHeight});
    const cg::Float y0 = kHeaderTop + headerHeight + 10;
    const cg::Rect imageFrame{kMargin, y0, image->frame().width(), image->frame().height()};
    image->setFrame(imageFrame);

    const cg::Float xb = imageFrame.maxX() + kMargin;
    const cg::Float xt = xb + kBulletWidth;
    // At width 320 with the 60-wide image, xb is 90, xt is 99 and wt is 206. A panel narrower than
    // 114 would give a negative width, so it stops at zero.
    const cg::Float wt = std::max<cg::Float>(0, v - xt - kMargin);
    auto firstBullet = whatsNewBullet(0);
    // The three bullets share one character and font, so the first one's height serves for all.
    const cg::Float hb = firstBullet ? oneLineHeight(*firstBullet) : 0;

    cg::Float y = y0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) y += kRowGap;
        if (auto bullet = whatsNewBullet(i)) bullet->setFrame({xb, y, kBulletWidth, hb});
        auto text = whatsNewBulletLabel(i);
        if (!text) continue;
        // The height follows the wrapped text up to 200, and y then moves by that height, so a
        // longer text pushes down the rows and buttons below it.
        const cg::Float h =
            std::min(kBulletTextMaxHeight, cg::measureText(text->text(), text->font(), {wt, kBulletTextMaxHeight},
                                                           cg::LineBreakMode::WordWrap)
                                               .height);
        text->setFrame({xt, y, wt, h});
        y += h;
    }

    const cg::Float yb = y + 20;
    const cg::Size fb = facebook->frame().size;
    const cg::Size tw = twitter->frame().size;
    // At width 320 Facebook starts at 160 - 7 - 110 = 43 and Twitter at 167, leaving 14 between
    // them.
    facebook->setFrame({v / 2 - kButtonGap - fb.width, yb, fb.width, fb.height});
    twitter->setFrame({v / 2 + kButtonGap, yb, tw.width, tw.height});
    for (const auto& b : {facebook, twitter}) {
        b->layer()->setCornerRadius(3);
        // Clipping makes the background image follow the rounded corners.
        b->setClipsToBounds(true);
    }
    const cg::Rect f = frame();
    // The height comes from the content, not from the old frame, so a repeated layout with the
    // same width and texts gives the same result.
    setFrame({f.minX(), f.minY(), v, yb + fb.height + 5});
}

// Runs from the button's touch-up action, which holds a strong reference to the panel during the
// call.
void WhatsNewView::goToTwitter() {
    OpenURLCommand::performWithAppOrWebPage(AppDataConstants::twitterGoAppURL(), AppDataConstants::twitterGoURL());
}

void WhatsNewView::goToFacebook() {
    OpenURLCommand::performWithAppOrWebPage(AppDataConstants::facebookAppGoURL(), AppDataConstants::facebookGoURL());
}
