/*
 * Checks how AppData reads and writes its single preferences through the settings storage. Each
 * test starts from reset user defaults and an AppData that is handed the storage directly, without
 * the launch path. Getters must give a default for an absent key, setters must limit a value and
 * store it in a fixed format, and resumeSettings must bring what is stored into that same form.
 * The checks therefore look at both sides: the number a getter returns and the raw value under the
 * key.
 */
#include <gtest/gtest.h>

#include "app/Classes/model/app_data.h"
#include "platform/foundation/user_defaults.h"

namespace {

class AppDataPreferencesTest : public ::testing::Test {
protected:
    // The reset comes before the storage is fetched, so neither the storage nor the AppData built
    // on it starts with values from an earlier test.
    void SetUp() override {
        ns::UserDefaults::resetStandardUserDefaults();
        settings = ModelSettingsStorage::standardSettingsStorage();
        data = std::make_shared<AppData>();
        data->setSettings(settings);
    }
    void TearDown() override { ns::UserDefaults::resetStandardUserDefaults(); }

    // The fallback text differs from every expected text below, so a value that yields no text
    // fails the comparison visibly.
    std::string storedText(const std::string& key) { return settings->objectForKey(key).stringValue("<none>"); }

    std::shared_ptr<ModelSettingsStorage> settings;
    std::shared_ptr<AppData> data;
};

TEST_F(AppDataPreferencesTest, EmptyDefaultsGiveTheTableDefaults) {
    EXPECT_TRUE(data->smoothDrawing());
    EXPECT_FLOAT_EQ(data->minVelocity(), 0.0f);
    EXPECT_FLOAT_EQ(data->maxVelocity(), 2.2f);
    EXPECT_FLOAT_EQ(data->minVelocityWidth(), 10.0f);
    EXPECT_FLOAT_EQ(data->velocityFilterLevel(), 0.6f);
    EXPECT_TRUE(data->dynamicStrokeSmoothing());
    EXPECT_TRUE(data->strokeExtendsToFinalPoint());
    EXPECT_TRUE(data->criticallyDamped());
    EXPECT_FLOAT_EQ(data->strokeSmoothingMass(), 0.3f);
    EXPECT_FLOAT_EQ(data->widthSmoothingMass(), 4.0f);
    EXPECT_FLOAT_EQ(data->dynamicMassFactor(), 50.0f);
    EXPECT_FLOAT_EQ(data->dynamicMassLimit(), 20.0f);
    EXPECT_TRUE(data->fastStroking());
    EXPECT_FALSE(data->isBrushStyleMenuEnabled());
    EXPECT_TRUE(data->isPressureFilteringEnabled());
    EXPECT_FLOAT_EQ(data->stylusFilterLevel(), 0.4f);
    EXPECT_FALSE(data->connectToDistantStyli());
    EXPECT_FALSE(data->isStylusPressureIndicatorEnabled());
    EXPECT_FALSE(data->enableNonProductionStyli());
    EXPECT_FALSE(data->hideWhatsNewInformationButton());
    EXPECT_EQ(data->documentStorageVersion(), 0);
}

TEST_F(AppDataPreferencesTest, ResumeSettingsStoresEveryDefaultInItsFormat) {
    data->resumeSettings();
    // No setter has run, so these are the defaults as text: the stroke mass with two decimals, the
    // mass factor as a whole number, the others with one decimal.
    EXPECT_EQ(storedText("prefStrokeSmoothingMass"), "0.30");
    EXPECT_EQ(storedText("prefDynamicMassFactor"), "50");
    EXPECT_EQ(storedText("prefMaxVelocity"), "2.2");
    EXPECT_EQ(storedText("prefMinVelocity"), "0.0");
    EXPECT_EQ(storedText("prefWidthSmoothingMass"), "4.0");
    EXPECT_EQ(storedText("prefVelocityFilterLevel"), "0.6");
    EXPECT_EQ(storedText("prefStylusFilterLevel"), "0.4");
    ns::Value width = settings->objectForKey("prefMinVelocityWidth");
    // The type is checked as well as the number, because this width is stored as an integer and
    // not as formatted text.
    EXPECT_TRUE(width.isInteger());
    EXPECT_EQ(width.integerValue(), 10);
    for (const char* key : {"prefSmoothDrawing", "prefDynamicStrokeSmoothing", "prefConnectToDistantStyli"})
        EXPECT_TRUE(settings->hasKey(key)) << key;
    EXPECT_TRUE(settings->objectForKey("prefSmoothDrawing").boolValue());
    // The fallback is true on purpose: a key without a readable flag would give true and fail, so
    // false here proves that false was stored.
    EXPECT_FALSE(settings->objectForKey("prefConnectToDistantStyli").boolValue(true));
    // Never-written preferences stay absent.
    EXPECT_FALSE(settings->hasKey("prefDynamicMassLimit"));
    EXPECT_FALSE(settings->hasKey("prefStrokeExtendsToFinalPoint"));
}

TEST_F(AppDataPreferencesTest, WritesAreLimitedAndFormatted) {
    struct WidthCase {
        float in;
        std::int64_t stored;
    };
    // The range is 0 to 100 and fractions are cut, not rounded: 37.9 gives 37 and 99.99 gives 99,
    // while -5 gives 0 and 250 gives 100. The getter then returns the stored whole number, not the
    // value passed in.
    for (WidthCase c : {WidthCase{37.9f, 37}, {-5.0f, 0}, {250.0f, 100}, {99.99f, 99}, {100.0f, 100}}) {
        data->setMinVelocityWidth(c.in);
        EXPECT_EQ(settings->objectForKey("prefMinVelocityWidth").integerValue(), c.stored) << c.in;
        EXPECT_FLOAT_EQ(data->minVelocityWidth(), static_cast<float>(c.stored));
    }
    struct TextCase {
        void (AppData::*setter)(float);
        const char* key;
        float in;
        const char* text;
    };
    // Limiting comes before formatting, so 1.7 is stored as "1.0". Decimals are rounded: 4.26
    // gives "4.3", and 0.55f, which lies just above 0.55, gives "0.6". The mass factor is padded
    // to two characters, hence " 7", but three digits are kept whole.
    const TextCase cases[] = {
        {&AppData::setVelocityFilterLevel, "prefVelocityFilterLevel", 1.7f, "1.0"},
        {&AppData::setVelocityFilterLevel, "prefVelocityFilterLevel", -0.2f, "0.0"},
        {&AppData::setStylusFilterLevel, "prefStylusFilterLevel", 0.55f, "0.6"},
        {&AppData::setStylusFilterLevel, "prefStylusFilterLevel", 2.0f, "1.0"},
        {&AppData::setDynamicMassFactor, "prefDynamicMassFactor", 7.0f, " 7"},
        {&AppData::setDynamicMassFactor, "prefDynamicMassFactor", 150.4f, "150"},
        {&AppData::setStrokeSmoothingMass, "prefStrokeSmoothingMass", 0.333f, "0.33"},
        {&AppData::setWidthSmoothingMass, "prefWidthSmoothingMass", 4.26f, "4.3"},
        {&AppData::setMaxVelocity, "prefMaxVelocity", 3.14f, "3.1"},
    };
    for (const TextCase& c : cases) {
        (data.get()->*c.setter)(c.in);
        EXPECT_EQ(storedText(c.key), c.text) << c.key << " " << c.in;
    }
    // The stored text now begins with a space, and the getter must still read 7 from it.
    data->setDynamicMassFactor(7.0f);
    EXPECT_FLOAT_EQ(data->dynamicMassFactor(), 7.0f);
}

TEST_F(AppDataPreferencesTest, ValuesStoredOutsideAreReadUntilResumeBringsThemToTheLimits) {
    // Writing straight to the storage bypasses the limit in setStylusFilterLevel. The getter
    // passes the 3 on unchanged; resumeSettings is what turns it into "1.0".
    settings->setFloatForKey(3.0f, "prefStylusFilterLevel");
    EXPECT_FLOAT_EQ(data->stylusFilterLevel(), 3.0f);
    data->resumeSettings();
    EXPECT_EQ(storedText("prefStylusFilterLevel"), "1.0");
    EXPECT_FLOAT_EQ(data->stylusFilterLevel(), 1.0f);
}

TEST_F(AppDataPreferencesTest, BookkeepingValuesRoundTrip) {
    data->setDocumentStorageVersion(2);
    data->setHideWhatsNewInformationButton(true);
    // A second AppData on the same storage shows that the values come from there and not from
    // fields of the first object.
    auto other = std::make_shared<AppData>();
    other->setSettings(settings);
    EXPECT_EQ(other->documentStorageVersion(), 2);
    EXPECT_TRUE(other->hideWhatsNewInformationButton());
}

}  // namespace
