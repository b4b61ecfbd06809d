/*
 * Drives the image details panel inside a shown search screen, with taps and a host clock that the
 * tests step forward by hand. The fixture shows the screen first, because the panel is built from
 * that screen's view and grid. A test sets the identifier and texts, calls Show, then reads
 * frames, the selection mark, the footer count or the addresses gathered in opened_. Selection is
 * read from the grid by identifier, so panel, grid and footer must agree on one hit.
 */
#include "assetkit/source/views/tavex_assetra_flickr_google_more_info.h"

#include <gtest/gtest.h>

#include "assetkit/source/views/tests/search_screen_fixture.h"

namespace search_screen_testing {
namespace {

class MoreInfoTest : public SearchScreenTest {
protected:
    void SetUp() override {
        SearchScreenTest::SetUp();
        Show();
        // Multiple selection has to be on before the panel is used, since the tests read the
        // footer's count and add button after preview taps.
        screen_->setMultiselect(true);
        screen_->ChangeUIIsEnabled(true, false);
        panel_ = TavexAssetraFlickrGoogleMoreInfo::initWithContainer(screen_->view(), screen_->gridView());
        panel_->back_button_action = [this](TavexAssetraFlickrGoogleMoreInfo&) { ++backs_; };
    }
    // Fills the panel before Show, as the identifier decides whether the selection mark is already
    // on when the panel appears. The half-second step lets the slide finish, so later taps meet
    // the panel at its resting place.
    void ShowHit(std::int64_t id) {
        panel_->identifier = ns::Variant(id);
        panel_->image_name()->setText("Harbour at dusk");
        panel_->image_size()->setText("1024 x 768 px");
        panel_->image_url()->setText("http://photos.example/p/42");
        panel_->Show(screen_->gridView()->frame());
        host_.step(0.5);
    }
    std::string FooterCount() const { return screen_->footerView()->counterLabel()->text(); }

    TavexAssetraFlickrGoogleMoreInfoPtr panel_;
    int backs_ = 0;
};

TEST_F(MoreInfoTest, StartsHiddenWithItsCaptions) {
    EXPECT_TRUE(panel_->content_view()->isHidden());
    EXPECT_EQ(panel_->content_view()->superview(), screen_->view());
    EXPECT_DOUBLE_EQ(panel_->selection()->alpha(), 0.0);
    EXPECT_FALSE(panel_->selection()->isHidden());
    EXPECT_EQ(panel_->size_label()->text(), "Size :");
    EXPECT_EQ(panel_->url_label()->text(), "URL :");
    EXPECT_EQ(panel_->copyright_label()->text(), "Image may be subject to copyright.");
    EXPECT_EQ(panel_->copyright_learn_more()->titleForState(ui::ControlStateNormal), "Learn more");
}

TEST_F(MoreInfoTest, SlidesInOverTheGridOnAPad) {
    screen_->gridView()->setFrame({0, 100, 768, 800});
    panel_->identifier = ns::Variant(std::int64_t(1));
    panel_->Show(screen_->gridView()->frame());
    EXPECT_FALSE(panel_->content_view()->isHidden());
    // The panel starts 60 points above the grid and keeps its bottom edge: 100 - 60 = 40 for the
    // top, 800 + 60 = 860 for the height, and both frames end at 900. The frame already has its
    // final value before the clock moves.
    EXPECT_EQ(panel_->content_view()->frame(), cg::Rect(0, 40, 768, 860));
    host_.step(0.5);
    EXPECT_EQ(panel_->content_view()->frame(), cg::Rect(0, 40, 768, 860));
}

TEST_F(MoreInfoTest, PreviewTapsSelectAndDeselectTheHitWithTheFooter) {
    ShowHit(2);
    EXPECT_EQ(FooterCount(), "0");
    TapView(panel_->preview());
    EXPECT_TRUE(screen_->gridView()->isSelected(ns::Variant(std::int64_t(2))));
    EXPECT_EQ(FooterCount(), "1");
    EXPECT_TRUE(screen_->footerView()->add_button()->isEnabled());
    // The mark is shown and hidden through alpha, not isHidden, so the state has to be read from
    // alpha.
    EXPECT_DOUBLE_EQ(panel_->selection()->alpha(), 1.0);
    TapView(panel_->preview());
    EXPECT_FALSE(screen_->gridView()->isSelected(ns::Variant(std::int64_t(2))));
    EXPECT_EQ(FooterCount(), "0");
    EXPECT_DOUBLE_EQ(panel_->selection()->alpha(), 0.0);
}

TEST_F(MoreInfoTest, ShowingASelectedHitShowsTheMarkAtOnce) {
    screen_->gridView()->select(ns::Variant(std::int64_t(4)));
    panel_->identifier = ns::Variant(std::int64_t(4));
    panel_->Show(screen_->gridView()->frame());
    // No clock step comes before this check: a hit selected earlier must have its mark as soon as
    // Show returns, without waiting for the slide.
    EXPECT_DOUBLE_EQ(panel_->selection()->alpha(), 1.0);
}

TEST_F(MoreInfoTest, AddressTapOpensOnlyWebAddresses) {
    const struct {
        const char* text;
        bool opens;
    } cases[] = {{"http://photos.example/p/42", true},
                 {"https://pages.example/a?b=c", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"ftp://x.example/y", false},
                 {"", false}};
    ShowHit(1);
    for (const auto& c : cases) {
        // Emptied on each pass, so an address opened by an earlier case cannot make a later one
        // pass or fail.
        opened_.clear();
        panel_->image_url()->setText(c.text);
        TapView(panel_->image_url());
        if (c.opens)
            EXPECT_EQ(opened_, std::vector<std::string>{c.text});
        else
            EXPECT_TRUE(opened_.empty()) << c.text;
    }
}

TEST_F(MoreInfoTest, TitleAndBackClose) {
    ShowHit(1);
    // Tapping the title runs the same action as the back button, hence the count of two after one
    // tap on each.
    TapView(panel_->image_name());
    EXPECT_EQ(backs_, 1);
    TapView(panel_->back_button());
    EXPECT_EQ(backs_, 2);
    // The action is optional. With none set, a click must return quietly and leave the count at 2.
    panel_->back_button_action = nullptr;
    panel_->back_button_clicked();
    EXPECT_EQ(backs_, 2);
}

TEST_F(MoreInfoTest, LearnMoreOpensTheUsageRightsPage) {
    ShowHit(1);
    TapView(panel_->copyright_learn_more());
    ASSERT_EQ(opened_.size(), 1u);
    // A result of 0 from rfind with start position 0 means the address begins with this text;
    // whatever follows it is left open.
    EXPECT_EQ(opened_[0].rfind("https://www.tavex.com/go/usagerights_zazeziroz", 0), 0u);
}

TEST_F(MoreInfoTest, DismissRightAfterShowClearsTheIdentifierAtOnceAndTheFieldsAfterTheSlide) {
    panel_->identifier = ns::Variant(std::int64_t(3));
    panel_->image_name()->setText("Harbour");
    panel_->image_size()->setText("1 x 1 px");
    panel_->image_url()->setText("http://x.example/");
    panel_->SetPreview(ui::Image::imageNamed("Info_fp"));
    panel_->Show(screen_->gridView()->frame());
    // Called with no step after Show, so the dismissal starts while the slide in has had no time
    // to run.
    panel_->Dismiss();
    EXPECT_TRUE(panel_->identifier.isNil());
    // The identifier goes at once, but the texts stay until the slide out ends, so the panel does
    // not turn blank while still in view.
    EXPECT_EQ(panel_->image_name()->text(), "Harbour");
    host_.step(0.5);
    EXPECT_TRUE(panel_->content_view()->isHidden());
    EXPECT_EQ(panel_->image_name()->text(), "");
    EXPECT_EQ(panel_->image_size()->text(), "");
    EXPECT_EQ(panel_->image_url()->text(), "");
    EXPECT_FALSE(panel_->preview()->image());
    // The panel rests one point past the right edge of the screen's view, fully outside it.
    EXPECT_EQ(panel_->content_view()->frame().origin.x, screen_->view()->bounds().size.width + 1);
}

TEST_F(MoreInfoTest, PhoneSlidesInFromTheRightOverTheWholeView) {
    assetra::mui::SetPadIdiom(false);
    // The fixture built its panel before the idiom changed, so this test makes a second one under
    // the phone setting.
    auto phonePanel = TavexAssetraFlickrGoogleMoreInfo::initWithContainer(screen_->view(), screen_->gridView());
    // Read before Show, because the phone panel must keep the size it was built with and move only
    // its origin to (0, 0).
    const cg::Size own = phonePanel->content_view()->frame().size;
    phonePanel->Show(screen_->gridView()->frame());
    host_.step(0.5);
    EXPECT_EQ(phonePanel->content_view()->frame(), cg::Rect(0, 0, own.width, own.height));
}

}  // namespace
}  // namespace search_screen_testing
