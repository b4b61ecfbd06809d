/*
 * Checks the layout of the what's new panel and the links behind its social buttons. The panel is
 * created for a width and lays out its header, picture, bullet rows and button pair from that;
 * updateWidth and layoutContent run the layout again. Expected positions are mostly taken from
 * neighbouring frames, so they hold whatever the texts measure, while snapshots from layoutOf
 * compare one layout with the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/view/upsell/whats_new_view.h"
#include "framework/Classes/iosplus/kpx_view_functions.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/application.h"
#include "platform/uikit/url_scheme_handlers.h"

namespace {

struct Layout {
    std::vector<cg::Rect> frames;
    cg::Rect panel;
};

// Copies the frames in subview order, so the snapshot keeps the old values when the panel is laid
// out again.
Layout layoutOf(const WhatsNewView& v) {
    Layout l{{}, v.frame()};
    for (const auto& s : v.subviews()) l.frames.push_back(s->frame());
    return l;
}

class WhatsNewPanel : public ::testing::Test {
protected:
    // A fixture is built anew for each test, so each one gets its own host.
    host::HeadlessHost host;
};

TEST_F(WhatsNewPanel, LaysItselfOutForItsWidth) {
    auto wide = WhatsNewView::createWhatsNewView(320);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->whatsNewHeaderLabel()->text(), "WHAT'S NEW");
    EXPECT_EQ(wide->whatsNewBulletLabel(1)->text(), "Dorvo files can be manually saved to Skyvault");
    auto header = wide->whatsNewHeaderLabel()->frame();
    EXPECT_EQ(header.origin, cg::Point(15, 19));
    EXPECT_EQ(header.width(), 265);
    const cg::Rect image = wide->dorvoImageView()->frame();
    EXPECT_EQ(image.origin, cg::Point(15, header.maxY() + 10));
    // Bullets start 15 right of the picture and are 9 wide, and the text follows directly. With a
    // picture ending at 75, the text would start at 99 and be 320 - 99 - 15 = 206 wide.
    const cg::Float xt = image.maxX() + 15 + 9;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(wide->whatsNewBullet(i)->frame().minX(), image.maxX() + 15);
        EXPECT_EQ(wide->whatsNewBullet(i)->frame().width(), 9);
        EXPECT_EQ(wide->whatsNewBulletLabel(i)->frame().minX(), xt);
        EXPECT_EQ(wide->whatsNewBulletLabel(i)->frame().width(), 320 - xt - 15);
    }
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(wide->whatsNewBulletLabel(i)->frame().minY(), wide->whatsNewBulletLabel(i - 1)->frame().maxY() + 6);
    const cg::Rect fb = wide->facebookButton()->frame();
    const cg::Rect tw = wide->twitterButton()->frame();
    EXPECT_EQ(fb.minY(), wide->whatsNewBulletLabel(2)->frame().maxY() + 20);
    // The buttons stand 7 to each side of the middle, here 160, which makes a gap of 14.
    EXPECT_EQ(fb.maxX(), 160 - 7);
    EXPECT_EQ(tw.minX(), 160 + 7);
    EXPECT_EQ(tw.minY(), fb.minY());
    EXPECT_EQ(wide->frame().height(), fb.maxY() + 5);

    // A narrow width wraps the texts and grows the panel; the header keeps its width.
    const Layout before = layoutOf(*wide);
    wide->updateWidth(200);
    EXPECT_EQ(wide->whatsNewHeaderLabel()->frame().width(), 265);
    // frames[3] is used as the first bullet label's old frame, so this line depends on the order
    // in which the panel holds its subviews.
    EXPECT_GT(wide->whatsNewBulletLabel(0)->frame().height(), before.frames[3].height());
    EXPECT_GT(wide->facebookButton()->frame().minY(), fb.minY());
    EXPECT_GT(wide->frame().height(), before.panel.height());
    EXPECT_EQ(wide->facebookButton()->frame().maxX(), 100 - 7);
    EXPECT_EQ(wide->twitterButton()->frame().minX(), 100 + 7);
}

TEST_F(WhatsNewPanel, SameWidthTwiceGivesTheSameLayout) {
    for (float width : {320.f, 250.f, 180.f, 600.f}) {
        auto panel = WhatsNewView::createWhatsNewView(width);
        // Moved away from the origin before the snapshot, to show that updateWidth keeps the
        // panel's position and changes only its size.
        panel->setFrame({3, 4, panel->frame().width(), panel->frame().height()});
        const Layout first = layoutOf(*panel);
        panel->updateWidth(width);
        const Layout second = layoutOf(*panel);
        EXPECT_EQ(first.panel, second.panel) << width;
        EXPECT_EQ(first.frames, second.frames) << width;
        EXPECT_EQ(second.panel.origin, cg::Point(3, 4));
        // A centred pair whatever the width.
        EXPECT_EQ(panel->facebookButton()->frame().maxX() + 14, panel->twitterButton()->frame().minX());
        // For a width of 250 the middle is 125, so the left button ends at 118 and the right one
        // starts at 132.
        EXPECT_EQ(panel->facebookButton()->frame().maxX() + 7, width / 2);
    }
}

TEST_F(WhatsNewPanel, LongBulletsAreCutAt200Points) {
    auto panel = WhatsNewView::createWhatsNewView(320);
    std::string longText;
    for (int i = 0; i < 200; ++i) longText += "word ";
    // Changing the text is followed by an explicit layoutContent, which measures the label again
    // and moves the rows below it.
    panel->whatsNewBulletLabel(0)->setText(longText);
    panel->layoutContent();
    // Whole lines up to 200 points are kept; the next row follows the cut text.
    const cg::Rect first = panel->whatsNewBulletLabel(0)->frame();
    EXPECT_LE(first.height(), 200);
    // The lower bound shows that the text really ran up to the limit: with whole lines kept, less
    // than one line's height should be left unused.
    EXPECT_GT(first.height(), 170);
    EXPECT_EQ(panel->whatsNewBulletLabel(1)->frame().minY(), first.maxY() + 6);
}

TEST_F(WhatsNewPanel, SocialButtonsOpenTheAppWhenTheDesktopHandlesItElseTheWebPage) {
    std::vector<std::string> opened;
    auto app = ui::Application::sharedApplication();
    app->setOpenURLHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    bool appsHandled = true;
    // Both lambdas read locals by reference, so flipping appsHandled later changes the answer for
    // the panel that already exists.
    ui::setURLSchemeQuery([&](const std::string& scheme) { return appsHandled || scheme == "https"; });
    auto panel = WhatsNewView::createWhatsNewView(320);
    panel->twitterButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    panel->facebookButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(opened, (std::vector<std::string>{AppDataConstants::twitterGoAppURL(), AppDataConstants::facebookAppGoURL()}));
    opened.clear();
    // Now only https is handled, so the same two taps must give the web addresses, again in the
    // order of the taps.
    appsHandled = false;
    panel->twitterButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    panel->facebookButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(opened, (std::vector<std::string>{AppDataConstants::twitterGoURL(), AppDataConstants::facebookGoURL()}));
    // The query refers to appsHandled, a local of this test, so it is taken out before that
    // variable goes away.
    ui::setURLSchemeQuery(nullptr);
}

}  // namespace
