/*
 * Checks AppData as a whole: the four brush slots, the tool selection, the paint bucket, the
 * post-fit option and the version state. A launch builds an AppData from the settings storage,
 * prepareForSave writes its state back under one key, and another launch on the same storage plays
 * the part of a relaunch. Stored values that do not fit must leave the defaults in place. Slots
 * are recognised by the identity of their settings record but looked up by the text of the tool
 * name, and several tests depend on that difference.
 */
#include <gtest/gtest.h>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/model/app_data.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/user_defaults.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {

class AppDataTest : public ::testing::Test {
protected:
    // The stylus manager is a shared instance whose data is saved along with AppData, so it is
    // reset together with the defaults. Otherwise one test's stylus state could reach the next.
    void SetUp() override {
        ns::UserDefaults::resetStandardUserDefaults();
        STYStylusManager::resetInstanceForTesting();
        settings = ModelSettingsStorage::standardSettingsStorage();
    }
    void TearDown() override {
        STYStylusManager::resetInstanceForTesting();
        ns::UserDefaults::resetStandardUserDefaults();
    }
    // Two launches in one test share nothing but the settings storage and process-wide state, so a
    // value seen by the second must have been saved by the first.
    AppDataPtr launch() { return AppData::createAppData(settings, nullptr); }
    // Plants a saved state before the launch, which lets a test supply values that the setters and
    // prepareForSave would not produce.
    void storeAppData(ns::Dictionary d) { settings->setObjectForKey(ns::Value(std::move(d)), AppData::kAppDataKey); }

    std::shared_ptr<ModelSettingsStorage> settings;
};

// A failed ASSERT leaves only this helper, not the calling test. It still keeps the component
// reads below from going through a null colour.
void expectColor(const KPXColorValuePtr& color, float r, float g, float b) {
    ASSERT_TRUE(color);
    EXPECT_NEAR(color->component(0), r, 1e-6);
    EXPECT_NEAR(color->component(1), g, 1e-6);
    EXPECT_NEAR(color->component(2), b, 1e-6);
}

TEST_F(AppDataTest, FirstLaunchGivesTheDefaults) {
    auto data = launch();
    EXPECT_EQ(data->brush1Settings()->brushType(), kBrushToolTypePencil);
    EXPECT_EQ(data->brush2Settings()->brushType(), kBrushToolTypeBrush);
    EXPECT_EQ(data->brush3Settings()->brushType(), kBrushToolTypeMarker);
    EXPECT_EQ(data->brush4Settings()->brushType(), kBrushToolTypePen);
    EXPECT_EQ(data->activeBrushSettings(), data->brush1Settings());
    // The addresses are compared here: the selected tool must be the constant itself, not just a
    // string with equal text.
    EXPECT_EQ(&data->toolSelected(), &kBrush1);
    EXPECT_EQ(data->activeBrushTool(), kBrush1);
    // Colour components run from 0 to 1, so the expected values are 8-bit channels divided by 255;
    // 180 becomes about 0.706.
    expectColor(data->paintBucketSettings()->color(), 180 / 255.0f, 56 / 255.0f, 49 / 255.0f);
    EXPECT_FLOAT_EQ(data->paintBucketSettings()->opacity(), 1.0f);
    EXPECT_FLOAT_EQ(data->eraserSize(), 50.0f);
    EXPECT_EQ(data->toolbarPosition(), 0);
    EXPECT_EQ(data->strokePostFitOption(), 0);
    ASSERT_TRUE(data->clipboardData());
    EXPECT_EQ(data->settings(), settings);
    // The marker's values are the single-precision ones of its table row.
    auto marker = data->brush3Settings();
    EXPECT_FLOAT_EQ(marker->brushSize(), 40.0f);
    EXPECT_FLOAT_EQ(marker->brushYScale(), 0.5f);
    EXPECT_FLOAT_EQ(marker->brushAngle(), 90.0f);
    EXPECT_FLOAT_EQ(marker->opacity(), 0.7f);
    expectColor(marker->color(), 1.0f, 240 / 255.0f, 0.0f);
    auto pen = data->brush4Settings();
    EXPECT_FLOAT_EQ(pen->brushYScale(), 0.2f);
    EXPECT_EQ(pen->velocityType(), 2);
}

TEST_F(AppDataTest, SaveAndResumeRoundTrip) {
    auto data = launch();
    // Each value set here differs from what a first launch gives, such as eraser size 33 against
    // 50, so a field that is not saved shows up as its default.
    data->brush2Settings()->setBrushSize(22.0f);
    data->paintBucketSettings()->setOpacity(0.5f);
    data->setEraserSize(33.0f);
    data->setToolbarPosition(1);
    data->setStrokePostFitOption(2);
    data->setBrushStrokeCounter(41);
    data->setAppRatingPerformed(true);
    data->setActiveBrushSettings(data->brush2Settings());
    data->prepareForSave();

    auto again = launch();
    EXPECT_FLOAT_EQ(again->brush2Settings()->brushSize(), 22.0f);
    EXPECT_FLOAT_EQ(again->paintBucketSettings()->opacity(), 0.5f);
    EXPECT_FLOAT_EQ(again->eraserSize(), 33.0f);
    EXPECT_EQ(again->toolbarPosition(), 1);
    EXPECT_EQ(again->strokePostFitOption(), 2);
    EXPECT_EQ(again->brushStrokeCounter(), 41);
    EXPECT_TRUE(again->appRatingPerformed());
    EXPECT_EQ(again->activeBrushSettings(), again->brush2Settings());
    // The name is stored as plain text, yet after loading the selection must again refer to the
    // shared constant.
    EXPECT_EQ(&again->toolSelected(), &kBrush2);
    EXPECT_EQ(settings->objectForKey(AppData::kAppDataKey)["initialTool"].stringValue(), "brush2");
    EXPECT_TRUE(settings->objectForKey(AppData::kAppDataKey)["stylusManagerData"].isDictionary());
}

TEST_F(AppDataTest, RelaunchSelectsTheActiveSlotNotTheEraser) {
    auto data = launch();
    data->setActiveBrushSettings(data->brush3Settings());
    // Choosing the eraser leaves slot 3 as the active brush settings. The slot is what the saved
    // state records, so the relaunch starts with brush 3.
    data->setToolSelected(kEraser);
    data->prepareForSave();
    auto again = launch();
    EXPECT_EQ(again->toolSelected(), kBrush3);
    // The history of earlier tools is not restored: each of these starts out as the selected
    // brush, so none still names the eraser.
    EXPECT_EQ(again->previousTool(), kBrush3);
    EXPECT_EQ(again->lastPaintingToolSelected(), kBrush3);
    EXPECT_EQ(again->lastPaintingOrEraserToolSelected(), kBrush3);
    EXPECT_EQ(again->activeBrushSettings(), again->brush3Settings());
}

TEST_F(AppDataTest, StoredValuesOutsideTheirRangeAreIgnored) {
    // Three entries are unusable: a tool that is no brush slot, a toolbar position above 1 and a
    // brush that is not a dictionary. The post-fit text is valid and must still be read, which
    // shows that one bad entry does not discard the others.
    storeAppData({{"initialTool", ns::Value("paintBucket")}, {"toolbarPosition", ns::Value(2)},
                  {"brush1", ns::Value("not a dictionary")}, {"strokePostFit", ns::Value("fitRawData")}});
    auto data = launch();
    EXPECT_EQ(data->toolSelected(), kBrush1);
    EXPECT_EQ(data->activeBrushSettings(), data->brush1Settings());
    EXPECT_EQ(data->toolbarPosition(), 0);
    EXPECT_EQ(data->brush1Settings()->brushType(), kBrushToolTypePencil);
    EXPECT_EQ(data->strokePostFitOption(), 1);

    // On saving, a position beyond the range is limited rather than dropped: 7 is stored as 1. On
    // loading, the 2 above was ignored and gave 0.
    data->setToolbarPosition(7);
    data->prepareForSave();
    EXPECT_EQ(settings->objectForKey(AppData::kAppDataKey)["toolbarPosition"].integerValue(), 1);
}

TEST_F(AppDataTest, PostFitOptionSetsItsThreeFlags) {
    auto data = launch();
    struct Case {
        int option;
        bool postFit, toPreview, widths;
        const char* text;
    };
    // The order of the cases matters because one AppData goes through them all. Option 9 is
    // unknown and changes no flag, so it shows the flags left by option 2, while its text falls
    // back to "noPostFit".
    for (Case c : {Case{0, false, true, false, "noPostFit"}, {1, true, false, true, "fitRawData"},
                   {2, true, true, false, "fitPreviewPoints"}, {9, true, true, false, "noPostFit"}}) {
        data->setStrokePostFitOption(c.option);
        EXPECT_EQ(data->isStrokePostFit(), c.postFit) << c.option;
        EXPECT_EQ(data->isPostFitToPreviewPath(), c.toPreview) << c.option;
        EXPECT_EQ(data->fitStrokeWidthsToBezier(), c.widths) << c.option;
        EXPECT_EQ(data->strokePostFitToString(), c.text) << c.option;
    }
    EXPECT_EQ(AppData::strokePostFitFromString("fitPreviewPoints"), 2);
    EXPECT_EQ(AppData::strokePostFitFromString("other"), 0);
}

TEST_F(AppDataTest, SlotsAreChosenByValueAndACopyIsNoSlot) {
    auto data = launch();
    auto copy = std::make_shared<StrokeSettingsData>();
    copy->copySettingsFrom(data->brush4Settings());
    // The copy has the same field values as slot 4 but is a different object, so no slot matches
    // and the tool falls back to brush 1.
    data->setActiveBrushSettings(copy);
    EXPECT_EQ(data->activeBrushTool(), kBrush1);

    auto before = data->brush1Settings();
    // The eraser has no slot, so this call must leave the records as they were.
    data->setSettingsForBrush(copy, kEraser);
    EXPECT_EQ(data->brush1Settings(), before);
    // A freshly built string has another address than kBrush4, so this passes only if the slot is
    // found by comparing text.
    data->setSettingsForBrush(copy, std::string("brush4"));
    EXPECT_EQ(data->settingsForBrush("brush4"), copy);
    // The copy was made active above while it belonged to no slot. Now that it sits in slot 4, the
    // same active record is recognised as brush 4.
    EXPECT_EQ(data->activeBrushTool(), kBrush4);
    EXPECT_EQ(data->settingsForBrush(kPaintBucket), nullptr);
    EXPECT_TRUE(AppData::isBrushTool(std::string("brush3")));
    EXPECT_FALSE(AppData::isBrushTool(kEraser));
    EXPECT_EQ(AppData::defaultSettingsForBrushToolType("crayon"), nullptr);
    EXPECT_EQ(AppData::defaultSettingsForBrushToolType(std::string("marker"))->brushType(), kBrushToolTypeMarker);
}

TEST_F(AppDataTest, ObservedPropertiesAnnounceTheirChanges) {
    auto data = launch();
    int changes = 0;
    // The path has two steps, so a change counts when the active record's size changes and also
    // when another record becomes active.
    auto observation = ns::observeKeyPath(data, "activeBrushSettings.brushSize", 0, [&](const ns::KeyValueChange&) { ++changes; });
    data->activeBrushSettings()->setBrushSize(12.0f);
    EXPECT_EQ(changes, 1);
    // No size is set here; replacing the record in the middle of the path is itself announced,
    // which brings the count to 2.
    data->setActiveBrushSettings(data->brush2Settings());
    EXPECT_EQ(changes, 2);
    data->brush2Settings()->setBrushSize(13.0f);
    EXPECT_EQ(changes, 3);
    data->brush1Settings()->setBrushSize(14.0f);  // no longer on the path
    EXPECT_EQ(changes, 3);
}

TEST_F(AppDataTest, VersionStateIsLoadedOnceAndSaved) {
    auto data = launch();
    EXPECT_FALSE(data->appVersionState().whatsNewDisplayed());
    // The launch alone must already have written the version state, since nothing has been saved
    // explicitly at this point.
    EXPECT_TRUE(settings->objectForKey("versionState").isDictionary());
    data->appVersionState().setWhatsNewDisplayed(true);
    // The version state has its own key and its own save call; prepareForSave is not needed for
    // the flag to reach the next launch.
    data->saveVersionState();
    auto again = launch();
    EXPECT_TRUE(again->appVersionState().whatsNewDisplayed());
}

}  // namespace
