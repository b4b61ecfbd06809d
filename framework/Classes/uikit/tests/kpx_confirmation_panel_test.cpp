/*
 * Checks a panel with two buttons, count badges, an info text and a close button that slides into
 * a parent view, and a variant with a drop-down list of options. The fixture makes panels under
 * one shared identifier, with a target that records which selectors arrive and who sent them. A
 * panel leaves its parent once hidden and then sends its hidden message. Its resting place depends
 * on whether the device is set as pad or phone, a global setting that the fixture sets and
 * restores.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/kpx_confirmation_panel_with_options.h"
#include "platform/graphics/text.h"
#include "platform/host/headless_host.h"

namespace {

// Panels are looked up by the identity of this string object and not by its text, so creation and
// lookup must both use this very constant.
const std::string kShare = "ShareConfirmationPanel";

struct PanelTarget : ns::Object {
    std::vector<std::string> calls;
    std::shared_ptr<ns::Object> lastSender;
    PanelTarget() {
        // Each handler captures its own copy of the name, because the loop variable is gone when a
        // button fires. The sender is kept as a strong reference.
        for (std::string s : {"confirm:", "cancel:", "hidden:", "closed:"}) {
            registerSelector(s, [this, s](const ns::Variant& v) {
                calls.push_back(s);
                lastSender = v.object();
            });
        }
    }
};

class ConfirmationPanel : public ::testing::Test {
protected:
    void SetUp() override {
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        window = host.makeWindow({0, 0, 768, 1024});
        parent = ui::View::make({0, 0, 768, 1004});
        window->addSubview(parent);
        target = std::make_shared<PanelTarget>();
    }
    void TearDown() override {
        // The phone test changes this global, and the strong reference to the last panel is
        // dropped so that the target does not keep the panel alive.
        kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
        target->lastSender.reset();
    }
    std::shared_ptr<KPXConfirmationPanel> make() {
        auto p = KPXConfirmationPanel::createConfirmationPanelWithId(kShare);
        p->setActionTargetWhenHidden(target, "hidden:");
        parent->addSubview(p);
        return p;
    }

    host::HeadlessHost host;
    ui::WindowPtr window;
    ui::ViewPtr parent;
    std::shared_ptr<PanelTarget> target;
};

TEST_F(ConfirmationPanel, CountsBelowTheMinimumDisableTheButton) {
    auto p = make();
    p->setButtonLabelForButtonIndexWithSelectorShowConfirmationCount("Share", 2, "confirm:", true);
    // The default minimum is 1, so 0 disables the button and greys the number to 165 / 255, while
    // 1 and 7 enable it with black's 0.
    const struct { std::int32_t count; bool enabled; double grey; } cases[] = {{0, false, 165 / 255.0}, {1, true, 0}, {7, true, 0}};
    for (const auto& c : cases) {
        p->setConfirmationCountForButtonIndex(c.count, 2);
        EXPECT_EQ(p->button2.lock()->isEnabled(), c.enabled) << c.count;
        EXPECT_NEAR(p->countView2.label.lock()->textColor().rgba()[0], c.grey, 1e-6) << c.count;
        EXPECT_EQ(p->countView2.label.lock()->text(), std::to_string(c.count));
    }
    p->setMinimumConfirmationCountForButtonIndex(3, 2);
    EXPECT_TRUE(p->button2.lock()->isEnabled()) << "the minimum waits for the next count";
    p->setConfirmationCountForButtonIndex(2, 2);
    // With the minimum now 3, the count 2 falls short. The new minimum by itself had changed
    // nothing, since the state is worked out when a count is set.
    EXPECT_FALSE(p->button2.lock()->isEnabled());
}

TEST_F(ConfirmationPanel, HiddenBadgeStillUpdatesTheEnabledState) {
    auto p = make();
    p->setButtonLabelForButtonIndexWithSelectorShowConfirmationCount("Delete", 1, "confirm:", false);
    const std::string before = p->countView1.label.lock()->text();
    const cg::Rect frame = p->countView1.view.lock()->frame();
    p->setConfirmationCountForButtonIndex(0, 1);
    EXPECT_FALSE(p->button1.lock()->isEnabled());
    EXPECT_NEAR(p->countView1.label.lock()->textColor().rgba()[0], 165 / 255.0, 1e-6);
    // With the badge switched off, the text and frame stay as they were, yet the same call still
    // sets the button state and the text colour.
    EXPECT_EQ(p->countView1.label.lock()->text(), before);
    EXPECT_EQ(p->countView1.view.lock()->frame(), frame);
}

TEST_F(ConfirmationPanel, IndicesOtherThanOneAddressButtonTwo) {
    auto p = make();
    for (int index : {0, 2, 3}) {
        // Button two is enabled again in each round, so the disabled state seen below comes from
        // this index and not from the one before.
        p->enableButtonForButtonIndex(true, 2);
        p->setConfirmationCountForButtonIndex(0, index);
        EXPECT_FALSE(p->button2.lock()->isEnabled()) << index;
        EXPECT_TRUE(p->button1.lock()->isEnabled()) << index;
    }
}

TEST_F(ConfirmationPanel, BadgeAndLabelAreCentredAsAGroup) {
    auto p = make();
    p->setButtonLabelForButtonIndexWithSelectorShowConfirmationCount("Share", 2, "confirm:", true);
    p->setConfirmationCountForButtonIndex(14, 2);
    auto badge = p->countView2.view.lock();
    auto label = p->button2Label.lock();
    auto button = p->button2.lock();
    const cg::Float textWidth = cg::measureText("14", p->countView2.label.lock()->font()).width;
    // The badge is as wide as its text plus 6 on each side, and starts 5 to the right of the
    // label.
    EXPECT_DOUBLE_EQ(badge->frame().width(), textWidth + 2 * 6);
    EXPECT_DOUBLE_EQ(label->frame().width(), cg::measureText("Share", label->font()).width);
    EXPECT_DOUBLE_EQ(badge->frame().minX(), label->frame().maxX() + 5);
    // Label, spacing of 5 and badge are centred as one block, and the left margin is rounded down
    // to a whole point. The label's frame shares the button's coordinates, hence the button's minX
    // in the next check.
    const cg::Float gap = std::floor((button->frame().width() - label->frame().width() - badge->frame().width() - 5) / 2);
    EXPECT_DOUBLE_EQ(label->frame().minX(), button->frame().minX() + gap);
    EXPECT_EQ(p->countView2.label.lock()->frame().minY(), -1) << "pad";
}

// Whatever the count, the badge's ground covers it from the left corner to the right edge, and its text lies
// on that ground.
TEST_F(ConfirmationPanel, TheBadgeGroundCoversTheWholeCount) {
    auto p = make();
    p->setButtonLabelForButtonIndexWithSelectorShowConfirmationCount("Duplicate", 2, "confirm:", true);
    // One to five digits, so that both narrow and wide badges are tried on the same panel, each
    // count resizing the last one.
    for (int count : {1, 7, 12, 345, 12345}) {
        SCOPED_TRACE(count);
        p->setConfirmationCountForButtonIndex(count, 2);
        auto badge = p->countView2.view.lock();
        auto ground = p->countView2.background.lock();
        auto corner = p->countView2.corner.lock();
        auto label = p->countView2.label.lock();
        const cg::Float w = badge->bounds().width();
        EXPECT_DOUBLE_EQ(corner->frame().minX(), 0);
        // Corner and ground must meet exactly: a gap would show a seam, and an overlap would draw
        // the edge twice.
        EXPECT_DOUBLE_EQ(ground->frame().minX(), corner->frame().maxX());
        EXPECT_DOUBLE_EQ(ground->frame().maxX(), w);
        const cg::Float text = cg::measureText(std::to_string(count), label->font()).width;
        // Works out where the centred text starts within the badge; the next line does the same
        // for its right end. The label's own frame may be wider than the text, so that frame alone
        // proves nothing.
        EXPECT_GE((label->frame().width() - text) / 2 + label->frame().minX(), 0);
        EXPECT_LE(label->frame().minX() + (label->frame().width() + text) / 2, w);
    }
}

TEST_F(ConfirmationPanel, FoundByTheIdentityOfItsIdentifier) {
    auto p = make();
    EXPECT_EQ(KPXConfirmationPanel::panelInViewWithId(*parent, kShare), p);
    const std::string copy = kShare;
    // The copy holds equal text but is another object, so nothing is found.
    EXPECT_EQ(KPXConfirmationPanel::panelInViewWithId(*parent, copy), nullptr);
    EXPECT_EQ(p->identifier(), kShare);
}

TEST_F(ConfirmationPanel, SlidesInOnceAndOutWithNotification) {
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
    auto p = make();
    p->setFrame({0, 0, 400, 120});
    const cg::Rect parentFrame = parent->frame();
    // Without a shown state to leave, the hide must neither remove the panel nor send the hidden
    // message.
    p->showPanelWithParentFrameAnimated(false, parentFrame, false);
    EXPECT_EQ(p->superview(), parent) << "hiding a never-shown panel does nothing";
    EXPECT_TRUE(target->calls.empty());

    p->showPanelWithParentFrameAnimated(true, parentFrame, true);
    // The layer's position is the centre: 184 + 200 = 384 and 1004 + 60 = 1064, just below the
    // parent's bottom edge.
    EXPECT_EQ(p->layer()->presentation().position, cg::Point(384, 1064)) << "starts at (184, 1004)";
    // x is (768 - 400) / 2 = 184. On the pad the panel rests 60 above the edge: 1004 - 120 - 60 =
    // 824.
    EXPECT_EQ(p->frame(), cg::Rect(184, 824, 400, 120));
    host.step(0.5);
    // Moved by hand to a place that no layout would choose, so a second show that laid the panel
    // out again would be noticed.
    p->setFrame({10, 10, 400, 120});
    p->showPanelWithParentFrameAnimated(true, parentFrame, true);
    EXPECT_EQ(p->frame(), cg::Rect(10, 10, 400, 120)) << "a second show moves nothing";

    p->showPanelWithParentFrameAnimated(false, parentFrame, true);
    host.step(0.2);
    // At 0.2 seconds the slide is still running; message and removal both come by 0.3.
    EXPECT_TRUE(target->calls.empty());
    EXPECT_EQ(p->superview(), parent);
    host.step(0.1);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"hidden:"}));
    EXPECT_EQ(target->lastSender, p);
    EXPECT_EQ(p->superview(), nullptr);

    auto q = make();
    q->showPanelWithParentFrameAnimated(true, parentFrame, false);
    // Hides the panels found in the parent without the caller holding any of them.
    KPXConfirmationPanel::hidePanelsForViewParentFrameAnimated(*parent, parentFrame, false);
    EXPECT_EQ(q->superview(), nullptr) << "at once without animation";
    EXPECT_EQ(target->calls.size(), 2u);
}

TEST_F(ConfirmationPanel, OnThePhoneItRestsOnTheEdge) {
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    auto p = make();
    p->setFrame({0, 0, 300, 120});
    p->showPanelWithParentFrameAnimated(true, {0, 0, 320, 460}, false);
    // The phone has no 60 point gap: y is 460 - 120 = 340, and x is (320 - 300) / 2 = 10.
    EXPECT_EQ(p->frame(), cg::Rect(10, 340, 300, 120));
    p->setTargetPositionOffset({7, 30});
    KPXConfirmationPanel::reorientPanelsForViewParentFrameAlignRightAlignTo(*parent, {0, 0, 480, 300}, false, {});
    // The offset now sets the place: x is its 7, and y counts up from the bottom as 300 - 120 - 30
    // = 150.
    EXPECT_EQ(p->frame(), cg::Rect(7, 150, 300, 120));
    KPXConfirmationPanel::reorientPanelsForViewParentFrameAlignRightAlignTo(*parent, {0, 0, 480, 300}, true, {470, 20});
    // Aligned right, the given point replaces the stored offset: x is 470 - 300 = 170 and y is 300
    // - 120 - 20 = 160.
    EXPECT_EQ(p->frame(), cg::Rect(170, 160, 300, 120));
}

TEST_F(ConfirmationPanel, FromTopOverhangsTheRightEdge) {
    auto p = make();
    p->setFrame({0, 0, 400, 120});
    p->setAnimatesFromTop(true);
    p->showPanelWithParentFrameAnimated(true, {0, 0, 768, 44}, false);
    // x is 768 - 400 + 5 = 373, so the panel reaches 5 past the right edge; y is 44 - 120 - 60 =
    // -136.
    EXPECT_EQ(p->frame(), cg::Rect(373, std::floor(44 - 120 - 60.0), 400, 120));
}

TEST_F(ConfirmationPanel, ButtonsSendTheirSelectorsWithThePanel) {
    auto p = make();
    p->setButtonLabelForButtonIndexWithSelectorShowConfirmationCount("Share", 1, "confirm:", false);
    // The target has no such selector registered, so a tap on this button must pass without a call
    // and without failing.
    p->setButtonLabelForButtonIndexWithSelectorShowConfirmationCount("Cancel", 2, "missing:", false);
    p->showCloseButtonWithSelector(true, "closed:");
    p->showPanelWithParentFrameAnimated(true, parent->frame(), false);
    host.step(0.1);
    for (const auto& b : {p->button1.lock(), p->button2.lock(), p->closeButton.lock()}) {
        // Converted to window coordinates after the panel is in place, because the tap is given in
        // the window's space.
        const cg::Rect r = b->convertRectToView(b->bounds(), nullptr);
        host.tap(window, {r.midX(), r.midY()});
    }
    EXPECT_EQ(target->calls, (std::vector<std::string>{"confirm:", "closed:"}));
    // The sender handed to the target is the panel, not the button that was tapped.
    EXPECT_EQ(target->lastSender, p);
    // A sender that is not a button is ignored, so the count of calls stays at 2.
    p->button1Click(ns::Variant("not a button"));
    EXPECT_EQ(target->calls.size(), 2u);
}

TEST_F(ConfirmationPanel, InfoIsTrimmedAndFitsTwoLines) {
    auto p = make();
    p->setInfo("  \n Share three drawings?\n ");
    EXPECT_EQ(p->infoLabel.lock()->text(), "Share three drawings?");
    const cg::Float line = cg::measureText("x", p->infoLabel.lock()->font()).height;
    // Two runs of 200 letters with one space between them, far more than two lines can hold, so
    // the label has to be limited in height and width. The extra 1 below allows for rounding.
    p->setInfo(std::string(400, 'w').insert(200, " "));
    EXPECT_LE(p->infoLabel.lock()->frame().height(), 2 * line + 1);
    EXPECT_LE(p->infoLabel.lock()->frame().width(), p->infoContainer.lock()->bounds().width());
}

TEST_F(ConfirmationPanel, OptionsListKeepsItsRowsAndCheckMark) {
    auto p = KPXConfirmationPanelWithOptions::createConfirmationPanelWithId(kShare);
    parent->addSubview(p);
    p->setDropDownOptionsList({"PNG", "PDF", "Layers"});
    // With nothing chosen yet, the first option is the selected one and gives the button its
    // title.
    EXPECT_EQ(p->optionsDropdownButton.lock()->titleForState(ui::ControlStateNormal), "PNG");
    p->dropDownButtonClick({});
    ASSERT_EQ(p->optionsBtnId().size(), 3u);
    // Rows are 45 apart and 44 high, which leaves 1 between them, and start at y 5. Row 2 is
    // therefore at 5 + 2 * 45 = 95, and the list is 3 * 45 + 9 = 144 high.
    EXPECT_EQ(p->dropDownView()->frame().size, cg::Size(255, 3 * 45 + 9));
    EXPECT_EQ(p->optionsBtnId()[2]->frame(), cg::Rect(5, 95, 245, 44));
    EXPECT_TRUE(p->optionsBtnId()[0]->isSelected());
    // The tapped row is passed as the sender, and the choice is worked out from it. Choosing also
    // closes the list and renames the button.
    p->dropDownListTapped(ns::Variant(p->optionsBtnId()[2]));
    EXPECT_EQ(p->getSelectedOption(), 2);
    EXPECT_EQ(p->dropDownView()->superview(), nullptr);
    EXPECT_EQ(p->optionsDropdownButton.lock()->titleForState(ui::ControlStateNormal), "Layers");
    // Kept to compare by pointer: opening the list again with unchanged options must reuse the
    // same rows and move the check mark from row 0 to row 2.
    const auto rows = p->optionsBtnId();
    p->dropDownButtonClick({});
    EXPECT_EQ(p->optionsBtnId(), rows);
    EXPECT_EQ(p->dropDownView()->superview(), p);
    EXPECT_FALSE(rows[0]->isSelected());
    EXPECT_TRUE(rows[2]->isSelected());
    // Fewer options later: the kept choice never reads past the list.
    p->setDropDownOptionsList({"PNG"});
    // The kept choice is still 2 while the list has one entry, so opening must cope with an index
    // past the end; the tap then sets it to 0.
    p->dropDownButtonClick({});
    p->dropDownListTapped(ns::Variant(p->optionsBtnId()[0]));
    EXPECT_EQ(p->getSelectedOption(), 0);
}

}  // namespace
