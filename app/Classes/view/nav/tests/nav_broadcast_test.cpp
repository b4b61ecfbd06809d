/*
 * Checks the broadcasts by which NavMainView tells panels to show or hide, and the constants used
 * with them. The static calls on NavMainView post a NavNotification on the view centre, and a
 * recorder keeps what arrives so that a test can compare it afterwards. A hide-all may name one
 * panel or slider to spare, either as text or as a shared string object, and the two are matched
 * differently. The last test covers the slider names and value ranges, without any broadcast.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/nav_constants.h"
#include "app/Classes/view/nav/nav_main_view.h"

namespace {

// Records every broadcast on the view centre as it arrives.
class BroadcastRecorder {
public:
    // Observes with a null sender, so posts from any object are recorded. The callback holds this,
    // so the recorder must stay where it was built while it observes.
    BroadcastRecorder()
        : token_(NotificationCenters::viewCenter()->addObserver(NavNotification::kName, nullptr, [this](const ns::Notification& n) {
              userInfos.push_back(n.userInfo());
              senders.push_back(n.object());
              // The cast gives null for a notification of another class; the copy then carries no
              // excluded object.
              const auto* nav = dynamic_cast<const NavNotification*>(&n);
              last = std::make_shared<NavNotification>(n.object(), n.userInfo(), nav ? nav->excludeObject() : nullptr);
              // Judged on the notification as posted, not on the copy, with one entry for each
              // post in the same order as userInfos.
              sparesBrushSize.push_back(NavNotification::excludesObject(n, NavConstants::kBrushSize()));
          })) {}

    std::vector<ns::Dictionary> userInfos;
    std::vector<ns::ObjectPtr> senders;
    std::vector<bool> sparesBrushSize;
    std::shared_ptr<NavNotification> last;  // a copy: the posted one is gone after the post

private:
    // Declared last, so the lists exist before the observer is registered and outlive the token on
    // destruction.
    ns::ObserverToken token_;
};

// A null name leaves the Exclude entry out, while an empty text still writes it with an empty
// value. A key sent with no command is posted all the same, with an empty dictionary, so five
// calls give five records.
TEST(PanelBroadcast, TheTwoFormsCarryTheirEntries) {
    BroadcastRecorder recorder;
    NavMainView::hideAllPanelsExcept(nullptr);
    NavMainView::hideAllPanelsExcept("");
    NavMainView::hideAllPanelsExcept(std::string(NavNotification::kPanMove));
    NavMainView::navNotifyKey(NavNotification::kShow, NavNotification::kLayersPanelUI);
    NavMainView::navNotifyKey(std::nullopt, NavNotification::kColorPickerUI);

    const std::vector<ns::Dictionary> expected = {
        {{"HideAllPanels", "Hide"}},
        {{"HideAllPanels", "Hide"}, {"Exclude", ""}},
        {{"HideAllPanels", "Hide"}, {"Exclude", "PanMove"}},
        {{"LayersPanelUI", "Show"}},
        {},
    };
    EXPECT_EQ(recorder.userInfos, expected);
    // The sender is the class object, which lets observers filter on it, as the next test does.
    for (const auto& sender : recorder.senders) EXPECT_EQ(sender, NavMainView::classObject());
}

// Delivery is synchronous: the counter is read right after the post, with no stepping or waiting.
TEST(PanelBroadcast, EveryObserverHasActedWhenThePostReturns) {
    int acted = 0;
    std::vector<ns::ObserverToken> observers;
    for (int i = 0; i < 5; ++i) {
        observers.push_back(NotificationCenters::viewCenter()->addObserver(NavNotification::kName, NavMainView::classObject(),
                                                                           [&](const ns::Notification&) { ++acted; }));
    }
    NavMainView::hideAllPanelsExcept(nullptr);
    EXPECT_EQ(acted, 5);
    // Nothing travels on the default centre.
    bool heardOnDefault = false;
    // Listens for any sender, so a stray post under this name would be heard whoever made it.
    auto deflt = ns::NotificationCenter::defaultCenter()->addObserver(NavNotification::kName, nullptr,
                                                                      [&](const ns::Notification&) { heardOnDefault = true; });
    NavMainView::navNotifyKey("Hide", NavNotification::kColorPickerUI);
    // Five observers and two posts make 10. This also proves that the second post went out, so the
    // silence on the default centre means something.
    EXPECT_EQ(acted, 10);
    EXPECT_FALSE(heardOnDefault);
}

// excludes compares the text of the name, while excludesObject compares the object itself, so two
// equal strings at different addresses are different sliders.
TEST(PanelBroadcast, SliderNamesAreRecognisedByIdentityOthersByText) {
    BroadcastRecorder recorder;
    NavMainView::hideAllPanelsExcept(NavConstants::kBrushSize());
    ASSERT_TRUE(recorder.last);
    EXPECT_TRUE(NavNotification::isHideAll(*recorder.last));
    EXPECT_TRUE(NavNotification::excludes(*recorder.last, "BrushSize"));
    EXPECT_TRUE(NavNotification::excludesObject(*recorder.last, NavConstants::kBrushSize()));
    EXPECT_FALSE(NavNotification::excludesObject(*recorder.last, NavConstants::kBrushOpacity()));

    // The same text made elsewhere, as a text or as an object of its own, spares no slider.
    NavMainView::hideAllPanelsExcept(std::string("BrushSize"));
    NavMainView::hideAllPanelsExcept(std::make_shared<const std::string>("BrushSize"));
    // One entry per post: the shared constant matches, the plain text does not, and neither does a
    // new object with equal text.
    EXPECT_EQ(recorder.sparesBrushSize, (std::vector<bool>{true, false, false}));
    // The last post is the one with the new object: it fails by identity, yet its text still
    // matches.
    EXPECT_TRUE(NavNotification::excludes(*recorder.last, "BrushSize"));

    // A hide-all with no name and a panel command spare nothing.
    NavMainView::hideAllPanelsExcept(nullptr);
    // A missing name must not count as equal to an empty text or, in the next line, to a null
    // object.
    EXPECT_FALSE(NavNotification::excludes(*recorder.last, ""));
    EXPECT_FALSE(NavNotification::excludesObject(*recorder.last, nullptr));
    NavMainView::navNotifyKey("Show", NavNotification::kColorPickerSliderUI);
    EXPECT_FALSE(NavNotification::isHideAll(*recorder.last));
    EXPECT_EQ(NavNotification::command(*recorder.last, NavNotification::kColorPickerSliderUI), "Show");
    // Asking for a key that the notification does not carry gives an empty text.
    EXPECT_EQ(NavNotification::command(*recorder.last, NavNotification::kColorPickerUI), "");
}

TEST(NavConstants, NamesAreOneObjectEachAndRangesFollowTheModelLimits) {
    // Compares pointers, not text: each call must return the same object, or matching by identity
    // would fail.
    EXPECT_EQ(NavConstants::kBrushSize(), NavConstants::kBrushSize());
    EXPECT_EQ(*NavConstants::kBrushSize(), "BrushSize");
    EXPECT_EQ(*NavConstants::kBrushOpacity(), "BrushOpacity");
    EXPECT_EQ(*NavConstants::kPaintBucketOpacity(), "PaintBucketOpacity");
    EXPECT_EQ(*NavConstants::kEraserSize(), "EraserSize");
    EXPECT_NE(NavConstants::kBrushSize(), std::make_shared<const std::string>("BrushSize"));

    EXPECT_EQ(NavConstants::kSizeSliderMinValue(), kMinBrushSize);
    EXPECT_EQ(NavConstants::kEraserSliderMinValue(), kMinBrushSize);
    EXPECT_EQ(NavConstants::kSizeSliderMaxValue(), kMaxBrushSize);
    EXPECT_EQ(NavConstants::kEraserSliderMaxValue(), kMaxBrushSize);
    // The literal pins the limit itself. If kMaxBrushSize changed, the comparisons above would
    // still pass and this one would fail.
    EXPECT_EQ(NavConstants::kSizeSliderMaxValue(), 60.0f);
    EXPECT_EQ(NavConstants::kOpacitySliderMinValue(), 1.0f);
    EXPECT_EQ(NavConstants::kOpacitySliderMaxValue(), 100.0f);
    EXPECT_EQ(NavConstants::kIndicatorTipHeight(), 22.0f);
}

}  // namespace
